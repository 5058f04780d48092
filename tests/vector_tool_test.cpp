// The vector formats on the command line: `-o FILE.svg|.hpgl|.gcode` and their options.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "svg_compare.h"
#include "test_support.h"

namespace vecfont {
namespace {

using testing::TempDir;
using ToolRun = testing::ProgramRun;
using namespace svgtest;

// Runs `vecfont ARGS` (quoted for the shell) in `dir`.
ToolRun tool(const TempDir& dir, const std::string& args) {
  return testing::runTool(args, dir.path());
}

// The width and height of an SVG's viewBox: the screen pixels it shows.
std::pair<int, int> svgSize(const std::string& svg) {
  const size_t box = svg.find("viewBox=\"");
  if (box == std::string::npos) return {-1, -1};
  std::istringstream in(svg.substr(box + 9));
  int x, y, w, h;
  if (!(in >> x >> y >> w >> h)) return {-1, -1};
  return {w, h};
}

// The width and height attributes of an SVG's root, as written.
std::pair<std::string, std::string> svgPaper(const std::string& svg) {
  const size_t w = svg.find("width=\""), h = svg.find("height=\"");
  if (w == std::string::npos || h == std::string::npos) return {};
  return {svg.substr(w + 7, svg.find('"', w + 7) - w - 7),
          svg.substr(h + 8, svg.find('"', h + 8) - h - 8)};
}

TEST(VectorTool, TextInEveryShippedFontAndFormat) {
  TempDir dir("vector-text");
  struct Format {
    const char* extension;
    const char* start;
    const char* end;
  };
  const std::vector<Format> formats = {{"svg", "<?xml", "</svg>\n"},
                                       {"hpgl", "IN;\nSP1;\n", "PU;SP0;\n"},
                                       {"gcode", "(vecfont", "M2\n"}};
  std::vector<std::string> fonts;
  for (const auto& entry : fs::directory_iterator(VECFONT_SOURCE_DIR "/fonts"))
    if (entry.path().extension() == ".VEC") fonts.push_back(entry.path().string());
  ASSERT_GE(fonts.size(), 3u);
  for (const std::string& font : fonts) {
    for (const Format& f : formats) {
      SCOPED_TRACE(font + " " + f.extension);
      const std::string file = std::string("hello.") + f.extension;
      const ToolRun run =
          tool(dir, "text --font '" + font + "' --size 16 -o " + file + " 'Hello, Größe'");
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const std::string text = testing::slurp(dir.path() / file);
      EXPECT_EQ(text.rfind(f.start, 0), 0u) << text.substr(0, 40);
      ASSERT_GE(text.size(), std::string(f.end).size());
      EXPECT_EQ(text.substr(text.size() - std::string(f.end).size()), f.end);
    }
  }
}

// The SVG of a text's pixel picture has the size of its PNG, cropped alike, and shows the same
// pixels: the SVG is cropped to the ink its stroke log tells, the PNG to its pixels; a glyph
// that fills, or draws in the paper's colour, has the SVG cropped to pixels too.
TEST(VectorTool, TextSvgIsCroppedLikeThePng) {
  TempDir dir("vector-crop");
  const auto writeFont = [&](const char* name, const char* glyphA) {
    std::string font;
    for (int code = 0; code < 65; ++code) font += "BR4\r\n";
    std::ofstream(dir.path() / name, std::ios::binary) << font << glyphA << "\r\n";
  };
  writeFont("FILLS.VEC", "U8 R4 D8 L4 BE1 P2,15 BF1 BR6");
  writeFont("ERASES.VEC", "U8 R4 D8 C255 L4 BR6");  // the canvas's paper is 255
  const std::vector<std::string> cases = {
      "--size 20 --angle 25 --background 0 Wellen",
      "--size 12 --effect 3 --background 1 --colour 14 --margin 5 rund",
      "--font outline --size 32 --angle -40 --background 0 --align centre Zwei Zeilen",
      "--font futural --size 24 --angle 10 --background 0 'Größe und Weite'",
      "--font scripts --size 40 --background 0 --colour 12 Schrift",
      "--size 16 --effect 1 --background 0 --margin 0 Bold",
      "--size 16 --effect 2 --angle 90 --background 0 Schatten",
      "--font gothicger --size 64 --effect 3 --angle 180 --background 0 --margin 0 Gotisch",
      "--size 4 --background 0 --margin 0 \"$(printf 'i\\nj\\n.')\"",
      "--font FILLS.VEC --size 16 --background 0 --margin 0 AAA",
      "--font ERASES.VEC --size 16 --background 0 --margin 0 AA",
  };
  for (const std::string& args : cases) {
    SCOPED_TRACE(args);
    ASSERT_EQ(tool(dir, "text --pixels -o t.png " + args).exitCode, 0);
    ASSERT_EQ(tool(dir, "text --pixels -o t.svg " + args).exitCode, 0);
    const Picture png = readPng(dir.path() / "t.png");
    const std::string svg = testing::slurp(dir.path() / "t.svg");
    EXPECT_EQ(svgSize(svg), std::make_pair(png.width, png.height));
    // On paper at a quarter of a millimetre a pixel, as the plotter files.
    const auto [width, height] = svgPaper(svg);
    EXPECT_NEAR(std::stod(width), png.width * 0.25, 1e-4) << width;
    EXPECT_NEAR(std::stod(height), png.height * 0.25, 1e-4) << height;
    EXPECT_EQ(width.substr(width.size() - 2), "mm");
    if (!haveRsvg()) continue;
    const Picture drawn = rasterise(svg, png.width, png.height, dir.path(), "raster");
    ASSERT_FALSE(drawn.rgb.empty());
    EXPECT_EQ(disagreement(png, drawn), "");
  }
}

TEST(VectorTool, PlotterOptionsAndTheTravelReport) {
  TempDir dir("vector-plot");
  ToolRun run = tool(dir, "text --pixels --size 16 --scale 0.5 --verbose -o a.hpgl Plot");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("a.hpgl: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("pen-up travel"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("pen 1: #000000"), std::string::npos) << run.err;  // black ink

  run = tool(dir,
             "text --pixels --size 16 --feed 300 --pen-up 'M5' --pen-down 'M3 S30' -o a.gcode "
             "Plot");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string gcode = testing::slurp(dir.path() / "a.gcode");
  EXPECT_NE(gcode.find("\nM3 S30\nG1 "), std::string::npos);
  EXPECT_NE(gcode.find("\nF300\n"), std::string::npos);
  EXPECT_NE(gcode.find("\nM5\n"), std::string::npos);

  // Bad values are command-line errors naming the option.
  for (const char* bad : {"--scale 0", "--scale abc", "--feed 0",
                          "--pen-up \"$(printf 'G0\\nM2')\"", "--pen-down \"$(printf '\\033')\""}) {
    run = tool(dir, std::string("text ") + bad + " -o b.gcode x");
    EXPECT_EQ(run.exitCode, 2) << bad << "\n" << run.err;
    EXPECT_FALSE(run.err.empty()) << bad;
    EXPECT_FALSE(fs::exists(dir.path() / "b.gcode")) << bad;
  }
}

// draw, render and sheet write the vector formats too, the SVG lit like the PNG.
TEST(VectorTool, DrawRenderAndSheetWriteEveryFormat) {
  TempDir dir("vector-commands");
  const std::vector<std::string> commands = {
      "draw --mode 13 'C14 TA30 S12 U8 R4 D8 BM+4,0 P 2,14'",
      "render xouttext 'Größe' 100 100 12 14 20 2",
      "sheet '" VECFONT_SOURCE_DIR "/fonts/SMALL.VEC'",
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    ASSERT_EQ(tool(dir, command + " -o a.png").exitCode, 0);
    for (const char* extension : {"svg", "hpgl", "gcode"}) {
      const ToolRun run = tool(dir, command + " -o a." + extension);
      EXPECT_EQ(run.exitCode, 0) << extension << "\n" << run.err;
      EXPECT_GT(fs::file_size(dir.path() / (std::string("a.") + extension)), 20u) << extension;
    }
    if (!haveRsvg()) continue;
    const Picture png = readPng(dir.path() / "a.png");
    const Picture drawn = rasterise(testing::slurp(dir.path() / "a.svg"), png.width, png.height,
                                    dir.path(), "raster");
    ASSERT_FALSE(drawn.rgb.empty());
    EXPECT_EQ(disagreement(png, drawn), "");
  }
}

// `draw` writes its vector files from the stroke log alone when no PNG is asked for and no macro
// fills; with a PNG beside them it draws the pixels too. The files are the same to the byte.
TEST(VectorTool, DrawWritesTheSameVectorFilesWithoutPixels) {
  TempDir dir("vector-without-pixels");
  const std::vector<std::string> commands = {
      "draw 'C14 TA30 S12 U8 R4 D8 BM+4,0 E9'",
      "draw --at 600,20 --colour 9 'R200 D100 L400' 'BM-50,-50 F900'",
      "draw --mode 13 'S40 TA-20 R9 U9 L9 D9' 'NR5 BR2 G4'",
  };
  for (const std::string& command : commands)
    for (const char* extension : {"svg", "hpgl", "gcode"}) {
      SCOPED_TRACE(command + " ." + extension);
      const std::string vector = std::string("v.") + extension,
                        both = std::string("b.") + extension;
      const ToolRun alone = tool(dir, command + " -o " + vector);
      const ToolRun withPng = tool(dir, command + " -o " + both + " --png b.png");
      ASSERT_EQ(alone.exitCode, 0) << alone.err;
      ASSERT_EQ(withPng.exitCode, 0) << withPng.err;
      EXPECT_EQ(alone.out, withPng.out);
      EXPECT_EQ(testing::slurp(dir.path() / vector), testing::slurp(dir.path() / both));
    }
  // With no file at all, only the pen: the same.
  for (const std::string& command : commands) {
    const ToolRun alone = tool(dir, command), withPng = tool(dir, command + " --png b.png");
    EXPECT_EQ(alone.exitCode, 0) << command << "\n" << alone.err;
    EXPECT_EQ(alone.out, withPng.out) << command;
  }
}

// `render` too keeps no pixels when it writes only vector files, unless a glyph of the text
// fills: its files are the same to the byte as with a PNG beside them (a PDF but for its date).
TEST(VectorTool, RenderWritesTheSameVectorFilesWithoutPixels) {
  TempDir dir("render-without-pixels");
  std::string font;
  for (int code = 0; code < 65; ++code) font += "BR4\r\n";
  font += "C14 U8 R4 D8 L4 BE1 P2,14 BF1 BR6\r\n";  // 'A' fills its box
  std::ofstream(dir.path() / "FILLS.VEC", std::ios::binary) << font;
  const std::vector<std::string> commands = {
      "render outtext 'Größe' 100 100 12 14 0",
      "render --font outline outtext 'turned' 300 200 16 11 -30",
      "render --mode 13 --font small circtext 'all around' 160 100 8 13",
      "render sintext 'a wave' 10 240 12 10 3 60",
      "render --seed 3 xouttext 'copies' 20 400 16 9 15 4",
      "render xouttext 'too large' 20 400 300 9 0 1",
      "render --font FILLS.VEC xouttext 'AA' 100 100 8 15 20 2",
  };
  const auto undated = [](std::string file) {
    if (const size_t date = file.find("/CreationDate"); date != std::string::npos)
      file.erase(date, file.find('\n', date) - date);
    return file;
  };
  for (const std::string& command : commands)
    for (const char* extension : {"svg", "pdf", "hpgl", "gcode"}) {
      SCOPED_TRACE(command + " ." + extension);
      const std::string vector = std::string("v.") + extension,
                        both = std::string("b.") + extension;
      const ToolRun alone = tool(dir, command + " -o " + vector);
      const ToolRun withPng = tool(dir, command + " -o " + both + " --png b.png");
      EXPECT_EQ(alone.exitCode, withPng.exitCode) << alone.err;
      EXPECT_EQ(alone.out, withPng.out);
      EXPECT_EQ(alone.err, withPng.err);
      EXPECT_EQ(undated(testing::slurp(dir.path() / vector)),
                undated(testing::slurp(dir.path() / both)));
    }
}

}  // namespace
}  // namespace vecfont
