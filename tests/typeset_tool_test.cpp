// `vecfont text` as a typesetter: sizes in real units, smooth PNGs whose capitals are as high as
// asked, SVGs in millimetres on the exact points, PDF and plotter files from the same call,
// texts from files, standard input and batches, and the warnings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "png_read.h"
#include "test_support.h"
#include "vecfont/fontkit/readfont.h"
#include "vecfont/typeset/typeset.h"

namespace vecfont {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

testing::ProgramRun text(const TempDir& dir, const std::string& args) {
  return testing::runTool("text " + args, dir.path());
}

// The rows of a picture whose coverage by ink, over the columns [left, right), is at least
// half a pixel: the first and the last.
std::pair<int, int> inkRows(const pngtest::RgbaPicture& p, int left, int right) {
  int top = -1, bottom = -1;
  for (int y = 0; y < p.height; ++y) {
    int most = 0;
    for (int x = left; x < right; ++x) most = std::max<int>(most, p.alpha(x, y));
    if (most >= 128) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  return {top, bottom};
}

TEST(TypesetTool, CapitalsAreAsHighAsAskedInSmoothPixels) {
  TempDir dir("tstool");
  // "Z" starts the sentence; its columns hold no other letter.
  const std::string sentence = "'Zwölf Boxkämpfer jagen Viktor quer über den großen Sylter Deich'";
  for (const char* font : {"futural", "ascii", "rowmand"}) {
    for (const char* height : {"48px", "0.5in", "20px"}) {
      const testing::ProgramRun run = text(dir, std::string("--font ") + font + " --height " +
                                                    height + " --margin 0 -o s.png " + sentence);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(run.err, "");
      const pngtest::RgbaPicture p = pngtest::readPngRgba(dir.path() / "s.png");
      ASSERT_GT(p.width, 0);
      const int expected = std::string(height) == "0.5in" ? 48 : std::atoi(height);
      const auto [top, bottom] = inkRows(p, 0, expected / 2);
      EXPECT_EQ(bottom - top + 1, expected) << font << " at " << height;
      std::set<int> alphas;
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) alphas.insert(p.alpha(x, y));
      EXPECT_GT(alphas.size(), 10u) << "anti-aliased";
      // Round caps at a margin of 0 may touch a corner: the background is what is clear.
      EXPECT_EQ(*alphas.begin(), 0) << "transparent";
    }
  }
  // --dpi scales the pixels, not the length.
  ASSERT_EQ(text(dir, "--font futural --height 0.25in --dpi 192 --margin 0 -o d.png Zug").exitCode,
            0);
  const pngtest::RgbaPicture d = pngtest::readPngRgba(dir.path() / "d.png");
  const auto [top, bottom] = inkRows(d, 0, 24);
  EXPECT_EQ(bottom - top + 1, 48);
}

// Every number of the SVG's paths, in order.
std::vector<double> pathNumbers(const std::string& svg) {
  // Found by hand: the regex engine recurses once a character, too deep for a long path.
  std::vector<double> out;
  const std::string open = "<path d=\"";
  for (size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at)) {
    at += open.size();
    const size_t end = svg.find('"', at);
    const std::string d = svg.substr(at, end - at);
    for (size_t k = 0; k < d.size();) {
      const char c = d[k];
      if ((c >= '0' && c <= '9') || c == '-') {
        char* stop = nullptr;
        out.push_back(std::strtod(d.c_str() + k, &stop));
        k = static_cast<size_t>(stop - d.c_str());
      } else {
        ++k;
      }
    }
    at = end;
  }
  return out;
}

TEST(TypesetTool, AJustifiedCentredParagraphInMillimetresOnTheExactPoints) {
  TempDir dir("tstool");
  const std::string paragraph =
      "Franz jagt im komplett verwahrlosten Taxi quer durch Bayern, und zwölf Boxkämpfer jagen "
      "Viktor quer über den großen Sylter Deich.";
  const std::string args =
      "--font futural --height 4mm --width 80mm --justify --align centre "
      "--margin 1mm -o p.svg '" +
      paragraph + "'";
  const testing::ProgramRun run = text(dir, args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string svg = testing::slurp(dir.path() / "p.svg");
  // 80 mm and the margins, and the round caps of the letters at the edges (half the pen of
  // 0.4 mm, a tenth of the height).
  static const std::regex size(
      "width=\"([0-9.]+)mm\" height=\"([0-9.]+)mm\" viewBox=\"0 0 ([0-9.]+) ");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(svg, m, size)) << svg.substr(0, 300);
  EXPECT_GE(std::stod(m[1]), 82);
  EXPECT_LE(std::stod(m[1]), 82.4);
  EXPECT_EQ(m[1], m[3]);
  EXPECT_EQ(svg.find("crispEdges"), std::string::npos);
  // The same as the library sets, to the last bit: the page's points are the font's points
  // scaled and moved, with nothing rounded on the way.
  // A bare name on the command line is the exact library font.
  typeset::Font font = typeset::Font::of(readFont(findFont("futural", FontPreference::exact)));
  typeset::Style style;
  style.penWidth = 0.4;
  style.unit = typeset::unitForCapHeight(font, 4, 0.4);
  style.width = 80;
  style.justify = true;
  style.align = typeset::Align::Centre;
  style.margin = 1;
  const typeset::Typeset set = typeset::typesetText(font, paragraph, style);
  std::vector<double> expected;
  for (const Polyline& line : set.drawing.lines)
    for (const PagePoint& p : line.points) expected.push_back(p.x), expected.push_back(p.y);
  EXPECT_EQ(pathNumbers(svg), expected);
  EXPECT_GE(set.lines, 4);
  // Within a glyph's polyline the steps are whole glyph units; every line's points lie on
  // the rows of the font's grid.
  const double unit = style.unit;
  for (const Polyline& line : set.drawing.lines)
    for (size_t k = 1; k < line.points.size(); ++k) {
      const double dx = (line.points[k].x - line.points[0].x) / unit,
                   dy = (line.points[k].y - line.points[0].y) / unit;
      ASSERT_NEAR(dx, std::round(dx), 1e-9);
      ASSERT_NEAR(dy, std::round(dy), 1e-9);
    }
  // Readers read it.
  if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --noout '" + (dir.path() / "p.svg").string() + "'").c_str()),
              0);
  }
  if (std::system("rsvg-convert --version >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("rsvg-convert -o '" + (dir.path() / "p.png").string() + "' '" +
                           (dir.path() / "p.svg").string() + "'")
                              .c_str()),
              0);
  }
  // The same call writes PDF and plotter files.
  const std::string pdfArgs = std::regex_replace(args, std::regex("p\\.svg"), "p.pdf");
  ASSERT_EQ(text(dir, pdfArgs).exitCode, 0);
  if (std::system("pdftoppm -v >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("pdftoppm -r 50 -png -singlefile '" + (dir.path() / "p.pdf").string() +
                           "' '" + (dir.path() / "page").string() + "'")
                              .c_str()),
              0);
  }
  for (const char* file : {"p.hpgl", "p.gcode"}) {
    const testing::ProgramRun plot =
        text(dir, std::regex_replace(args, std::regex("p\\.svg"), file) + " --verbose");
    EXPECT_EQ(plot.exitCode, 0) << plot.err;
    EXPECT_NE(plot.err.find(std::string(file) + ": "), std::string::npos) << plot.err;
    EXPECT_NE(plot.err.find("pen 1: #000000"), std::string::npos) << plot.err;
    const std::string body = testing::slurp(dir.path() / file);
    EXPECT_NE(body.find(std::string(file) == "p.hpgl" ? "PD" : "G1 "), std::string::npos);
  }
}

TEST(TypesetTool, TextFromStandardInputAFileAndLongTextsWithoutACanvasLimit) {
  TempDir dir("tstool");
  const std::string tool = VECFONT_BINARY_DIR "/bin/vecfont";
  const std::string piped =
      "cd '" + dir.path().string() + "' && echo Hallo | '" + tool + "' text --file - -o x.svg";
  ASSERT_EQ(std::system(piped.c_str()), 0);
  const std::string svg = testing::slurp(dir.path() / "x.svg");
  EXPECT_NE(svg.find("<path"), std::string::npos);
  // Hallo from the command line: the same picture (the file's last line end starts no line).
  ASSERT_EQ(text(dir, "-o y.svg Hallo").exitCode, 0);
  EXPECT_EQ(testing::slurp(dir.path() / "y.svg"), svg);
  // 100,000 characters, wrapped: no canvas in the way.
  std::string words;
  while (words.size() < 100000) words += "Wellen und Wind ";
  std::ofstream(dir.path() / "long.txt") << words;
  const testing::ProgramRun run =
      text(dir, "--file long.txt --font futural --height 3mm --width 180mm -o long.svg");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_GT(fs::file_size(dir.path() / "long.svg"), 1000000u);
  if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --noout '" + (dir.path() / "long.svg").string() + "'").c_str()),
              0);
  }
  // A file that cannot be read: exit 3, named.
  const testing::ProgramRun missing = text(dir, "--file nothing.txt -o z.svg");
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_NE(missing.err.find("--file: cannot read 'nothing.txt': No such file"), std::string::npos)
      << missing.err;
  EXPECT_FALSE(fs::exists(dir.path() / "z.svg"));
}

TEST(TypesetTool, ABatchOfLabelsInOneProcessWithSafeNames) {
  TempDir dir("tstool");
  {
    std::ofstream names(dir.path() / "names.txt");
    for (int i = 1; i <= 1000; ++i) names << "Label " << i << "\n";
  }
  const testing::ProgramRun run = text(dir, "--batch names.txt --font futural -o 'out/l-{n}.svg'");
  // The folder must exist: writeFile makes no folders.
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_NE(run.err.find("cannot write out/l-1.svg"), std::string::npos) << run.err;
  fs::create_directory(dir.path() / "out");
  ASSERT_EQ(text(dir, "--batch names.txt --font futural -o 'out/l-{n}.svg'").exitCode, 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "out"), {}), 1000);
  EXPECT_EQ(
      testing::slurp(dir.path() / "out/l-7.svg"),
      (text(dir, "--font futural -o one.svg 'Label 7'"), testing::slurp(dir.path() / "one.svg")));

  // {text}: the line as a file name that stays in the folder.
  std::ofstream(dir.path() / "odd.txt") << "../up\n\na/b c\n.hidden\nGröße\r\n"
                                        << std::string(200, 'x') << "\n";
  fs::create_directory(dir.path() / "odd");
  ASSERT_EQ(text(dir, "--batch odd.txt -o 'odd/{n}-{text}.svg'").exitCode, 0);
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path() / "odd"))
    names.insert(e.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"1-_._up.svg", "3-a_b_c.svg", "4-_hidden.svg",
                                          "5-Größe.svg", "6-" + std::string(80, 'x') + ".svg"}));
}

TEST(TypesetTool, FallbacksAndOneWarningOfWhatIsMissing) {
  TempDir dir("tstool");
  const testing::ProgramRun plain = text(dir, "-o a.svg '„Grüße“ – ‚so‘ … ok'");
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.err, "") << "ASCII.VEC has „ “ – ‚ ‘ … only as plain forms";
  const testing::ProgramRun missing = text(dir, "-o b.svg '5 € und 3 € ☃'");
  EXPECT_EQ(missing.exitCode, 0);
  EXPECT_EQ(missing.err,
            "vecfont text: warning: the font has no glyph for '€' (U+20AC), '☃' (U+2603); drawn "
            "as '?'\n");
  // A width narrower than a letter is refused, saying so.
  const testing::ProgramRun narrow = text(dir, "--width 1px -o c.svg Wort");
  EXPECT_EQ(narrow.exitCode, 1);
  EXPECT_NE(narrow.err.find("narrower than one of its characters"), std::string::npos)
      << narrow.err;
  EXPECT_FALSE(fs::exists(dir.path() / "c.svg"));
}

}  // namespace
}  // namespace vecfont
