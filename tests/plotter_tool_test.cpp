// Plotter files from the command line, read by real readers: every G-code file runs on a
// freshly reset GRBL, every HPGL file draws in hp2xx without a warning, a text placed on a page
// lands at the same place in SVG, HPGL and G-code, and bad values are usage errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "plotter_readers.h"
#include "png_read.h"
#include "test_support.h"

namespace vecfont {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

testing::ProgramRun tool(const TempDir& dir, const std::string& args) {
  return testing::runTool(args, dir.path());
}

// The commands that write plotter files, each with what it draws.
const std::vector<std::string>& commands() {
  static const std::vector<std::string> list = {
      "draw --mode 13 'C14 TA30 S12 U8 R4 D8 BM+4,0 P 2,14'",
      "draw 'C14 BM320,240 R20 BM330,240 C0 R10 C13 BM600,400 R100 D100'",
      "render xouttext 'Größe' 100 100 12 14 20 2",
      "sheet '" VECFONT_SOURCE_DIR "/fonts/SMALL.VEC'",
      "text --size 12 'Dr. Jana Müller'",
  };
  return list;
}

TEST(PlotterTool, EveryGcodeFileRunsOnAFreshGrbl) {
  TempDir dir("plot-gcode");
  const std::vector<std::pair<std::string, bool>> options = {
      {"", false},
      {"--laser", true},
      {"--laser=300 --page A4 --landscape --page-at 2cm,1in", true},
      {"--pen-up 'G0 Z5' --pen-down 'G1 Z-1' --preamble G54 --preamble 'G0 Z10' "
       "--postamble 'G0 Z30' --no-optimise",
       false},
  };
  for (const std::string& command : commands())
    for (const auto& [option, laser] : options) {
      SCOPED_TRACE(command + " " + option);
      const testing::ProgramRun run = tool(dir, command + " " + option + " -o a.gcode");
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const testing::GrblRun grbl = testing::runGrbl(testing::slurp(dir.path() / "a.gcode"), laser);
      EXPECT_EQ(grbl.error, "");
      EXPECT_TRUE(grbl.endsPenUp);
      EXPECT_EQ(grbl.end.x, 0);
      EXPECT_EQ(grbl.end.y, 0);
      EXPECT_FALSE(grbl.drawn.empty());
    }
}

TEST(PlotterTool, EveryHpglFileDrawsInHp2xxWithoutAWarning) {
  if (!testing::haveHp2xx()) GTEST_SKIP() << "hp2xx is not installed";
  TempDir dir("plot-hpgl");
  for (const std::string& command : commands())
    for (const char* option : {"", "--page A3", "--pens 2", "--raster"}) {
      SCOPED_TRACE(command + " " + option);
      const testing::ProgramRun run = tool(dir, command + " " + option + " -o a.hpgl");
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const testing::Hp2xxRun read =
          testing::runHp2xx(testing::slurp(dir.path() / "a.hpgl"), dir.path());
      EXPECT_TRUE(read.clean()) << read.log;
    }
}

// The numbers of an SVG path's d attributes, as x, y pairs.
std::vector<std::pair<double, double>> svgPoints(const std::string& svg) {
  std::vector<std::pair<double, double>> out;
  const std::regex path("<path d=\"([^\"]*)\""), number("-?[0-9.]+");
  for (auto p = std::sregex_iterator(svg.begin(), svg.end(), path); p != std::sregex_iterator();
       ++p) {
    const std::string d = (*p)[1];
    std::vector<double> values;
    for (auto n = std::sregex_iterator(d.begin(), d.end(), number); n != std::sregex_iterator();
         ++n)
      values.push_back(std::stod(n->str()));
    for (size_t i = 0; i + 1 < values.size(); i += 2) out.emplace_back(values[i], values[i + 1]);
  }
  return out;
}

TEST(PlotterTool, APlacedTextLandsAtTheSamePlaceInEveryFormat) {
  TempDir dir("plot-place");
  const std::string placed = "text --size 16 --page A4 --at 20mm,30mm Hello";
  // SVG: page coordinates, millimetres from the top left.
  testing::ProgramRun run = tool(dir, placed + " -o a.svg");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string svg = testing::slurp(dir.path() / "a.svg");
  EXPECT_NE(svg.find("width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\""),
            std::string::npos);
  const auto points = svgPoints(svg);
  ASSERT_FALSE(points.empty()) << svg;
  double left = 1e9, top = 1e9;
  for (const auto& [x, y] : points) left = std::min(left, x), top = std::min(top, y);
  EXPECT_NEAR(left, 20, 1e-9);
  EXPECT_NEAR(top, 30, 1e-9);
  // G-code: machine coordinates, from the bottom left, y up: the top is 297 - 30 mm up.
  run = tool(dir, placed + " -o a.gcode");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const testing::GrblRun grbl = testing::runGrbl(testing::slurp(dir.path() / "a.gcode"));
  ASSERT_EQ(grbl.error, "");
  double gLeft = 1e9, gTop = -1e9;
  for (const auto& s : grbl.drawn)
    gLeft = std::min({gLeft, s.a.x, s.b.x}), gTop = std::max({gTop, s.a.y, s.b.y});
  EXPECT_NEAR(gLeft, 20, 0.001);
  EXPECT_NEAR(gTop, 267, 0.001);
  // HPGL: the same in plotter units, 40 a millimetre.
  run = tool(dir, placed + " -o a.hpgl");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string hpgl = testing::slurp(dir.path() / "a.hpgl");
  long hLeft = std::numeric_limits<long>::max(), hTop = std::numeric_limits<long>::min();
  const std::regex pair("([0-9]+),([0-9]+)");
  for (auto p = std::sregex_iterator(hpgl.begin(), hpgl.end(), pair); p != std::sregex_iterator();
       ++p)
    hLeft = std::min(hLeft, std::stol((*p)[1])), hTop = std::max(hTop, std::stol((*p)[2]));
  EXPECT_EQ(hLeft, 20 * 40);
  EXPECT_EQ(hTop, 267 * 40);
  // PDF: drawn by poppler at 10 pixels a millimetre, the ink begins there too, less half the
  // pen's width (as the SVG gives it) for the round caps.
  const size_t widthAt = svg.find("stroke-width=\"");
  ASSERT_NE(widthAt, std::string::npos);
  const double halfPen = std::stod(svg.substr(widthAt + 14)) / 2 * 10;
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftoppm";
  run = tool(dir, placed + " -o a.pdf");
  if (run.exitCode != 0 && run.err.find("Cairo") != std::string::npos) GTEST_SKIP() << run.err;
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string raster = "pdftoppm -r 254 -png -singlefile '" +
                             (dir.path() / "a.pdf").string() + "' '" +
                             (dir.path() / "pdf").string() + "'";
  ASSERT_EQ(std::system(raster.c_str()), 0);
  const pngtest::Picture page = pngtest::readPng(dir.path() / "pdf.png");
  ASSERT_NEAR(page.width, 2100, 1);  // 210 mm, rounded up
  int inkLeft = page.width, inkTop = page.height;
  const uint8_t* paper = page.at(0, 0);
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (std::abs(page.at(x, y)[0] - paper[0]) > 64)
        inkLeft = std::min(inkLeft, x), inkTop = std::min(inkTop, y);
  EXPECT_NEAR(inkLeft, 200 - halfPen, 1.5);
  EXPECT_NEAR(inkTop, 300 - halfPen, 1.5);
}

TEST(PlotterTool, ASheetIsStrokes) {
  TempDir dir("plot-sheet");
  const testing::ProgramRun run =
      tool(dir, "sheet '" VECFONT_SOURCE_DIR "/fonts/ASCII.VEC' --verbose -o a.hpgl");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string hpgl = testing::slurp(dir.path() / "a.hpgl");
  size_t dots = 0, strokes = 0;
  for (size_t at = hpgl.find("PU"); at != std::string::npos; at = hpgl.find("PU", at + 2)) {
    ++strokes;
    if (hpgl.compare(hpgl.find(';', at) + 1, 3, "PD;") == 0) ++dots;
  }
  EXPECT_GT(strokes, 200u);
  EXPECT_LT(dots * 10, strokes) << dots << " dots of " << strokes << " strokes\n" << run.err;
}

TEST(PlotterTool, VerboseGivesTheTravelAgainstTheDrawingOrderAndNearestFirst) {
  TempDir dir("plot-verbose");
  const testing::ProgramRun run = tool(dir, "text --size 12 --verbose -o a.gcode 'Hello World'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::smatch m;
  const std::regex figures(
      "pen-up travel ([0-9.]+) mm \\(([0-9.]+) mm in the order drawn, ([0-9.]+) mm nearest "
      "first\\)");
  ASSERT_TRUE(std::regex_search(run.err, m, figures)) << run.err;
  EXPECT_LE(std::stod(m[1]), std::stod(m[2]));
  EXPECT_LE(std::stod(m[1]), std::stod(m[3]));
}

// One reading of lengths for every option: the same text means the same millimetres, but a
// bare number is mm where a drawing goes on paper (--at) and px for a text's sizes (--margin).
TEST(PlotterTool, LengthsReadAlikeInPlacementAndTextOptions) {
  TempDir dir("plot-lengths");
  const struct {
    const char* length;
    double asAt, asMargin;  // mm
  } cases[] = {
      {"20", 20, 20 * 25.4 / 96},    {"20mm", 20, 20},     {"2cm", 20, 20},
      {"1in", 25.4, 25.4},           {"36pt", 12.7, 12.7}, {"48px", 12.7, 12.7},
      {"7.5", 7.5, 7.5 * 25.4 / 96},
  };
  auto svgOf = [&](const std::string& args) {
    const testing::ProgramRun run = tool(dir, args + " -o a.svg");
    EXPECT_EQ(run.exitCode, 0) << args << ": " << run.err;
    return testing::slurp(dir.path() / "a.svg");
  };
  auto leftTop = [](const std::string& svg) {
    double left = 1e9, top = 1e9;
    for (const auto& [x, y] : svgPoints(svg)) left = std::min(left, x), top = std::min(top, y);
    return std::make_pair(left, top);
  };
  auto widthOf = [](const std::string& svg) {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(svg, m, std::regex("width=\"([0-9.]+)mm\"")));
    return m.empty() ? 0.0 : std::stod(m[1]);
  };
  const double bare = widthOf(svgOf("text --size 16 --margin 0mm Hello"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string at = c.length;
    const auto [left, top] =
        leftTop(svgOf("text --size 16 --page A4 --at " + at + "," + at + " Hello"));
    EXPECT_NEAR(left, c.asAt, 1e-6);
    EXPECT_NEAR(top, c.asAt, 1e-6);
    EXPECT_NEAR(widthOf(svgOf("text --size 16 --margin " + at + " Hello")) - bare, 2 * c.asMargin,
                1e-3);
  }
}

TEST(PlotterTool, BadValuesAreUsageErrorsNamingTheOption) {
  TempDir dir("plot-bad");
  struct Case {
    std::string args;
    const char* option;
    const char* echoed;  // the value as typed, in the message
  };
  const Case cases[] = {
      {"--page A7", "--page", "'A7'"},
      {"--page nanxnan", "--page", "'nan'"},
      {"--page 100x1e999mm", "--page", "'1e999mm'"},
      {"--page 0x100", "--page", "'0'"},
      {"--at 1e999mm,3mm", "--at", "'1e999mm'"},
      {"--at 20mm", "--at", "'20mm'"},
      {"--at inf,0", "--at", "'inf'"},
      {"--pens 0", "--pens", "'0'"},
      {"--pens 1000", "--pens", "'1000'"},
      {"--laser=abc", "--laser", "'abc'"},
      {"--laser=-5", "--laser", "'-5'"},
      {"--pen-up ''", "--pen-up", "''"},
      {"--pen-down '(only a comment)'", "--pen-down", "'(only a comment)'"},
      {"--preamble 'G1 X" + std::string(77, '1') + "'", "--preamble", "characters long"},
      {"--postamble \"$(printf 'G0\\tX1')\"", "--postamble", "'G0\\x09X1'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const testing::ProgramRun run = tool(dir, "text " + c.args + " -o b.gcode x");
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find(c.option), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.echoed), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(fs::exists(dir.path() / "b.gcode"));
  }
  // An HPGL page beyond 16 bits is an error that names the size.
  const testing::ProgramRun run = tool(dir, "text --page 900x600mm -o b.hpgl x");
  EXPECT_EQ(run.exitCode, 4) << run.err;  // a file that cannot be written
  EXPECT_NE(run.err.find("900 x 600 mm"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir.path() / "b.hpgl"));
}

// Fills of a comb: each fill a run a tooth gap a row, some 70,000 rows, 80 fills. The stroke
// log keeps a bounded number of runs; with --raster the rows are counted before any stroke is
// made, and past the bound the file is refused, exit code 4, with nothing written. An SVG of
// the screen, which would lack fills, is refused too.
TEST(PlotterTool, ARasterOfTooManyRowsIsRefusedBeforeItIsMade) {
  TempDir dir("plotter");
  std::string comb = "'C15";
  for (int k = 0; k < 150; ++k) comb += "D460R2U460R2";
  comb += "'";
  std::string fills = " 'BM1,12";
  for (int k = 0; k < 40; ++k) fills += "P1,15P2,15";
  fills += "'";
  const std::string macros = comb + fills + fills;
  struct Case {
    const char* file;
    const char* said;
  };
  for (const Case& c :
       {Case{"comb.hpgl", "rows of strokes, more than a plotter file may hold (4194304)"},
        Case{"comb.gcode", "rows of strokes, more than a plotter file may hold (4194304)"},
        Case{"comb.svg", "more than an SVG of the screen holds"}}) {
    SCOPED_TRACE(c.file);
    const std::string raster = fs::path(c.file).extension() == ".svg" ? "" : "--raster ";
    const testing::ProgramRun run =
        tool(dir, "draw --at 0,10 " + raster + "-o " + c.file + " " + macros);
    EXPECT_EQ(run.exitCode, 4) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.path() / c.file));
  }
  // Without --raster the same picture is its lines.
  const testing::ProgramRun run = tool(dir, "draw --at 0,10 -o comb.hpgl " + macros);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir.path() / "comb.hpgl"));
}

}  // namespace
}  // namespace vecfont
