// The sheet of every glyph of a font on a canvas of the font's size: cap heights that can be
// read whatever the font's units, every glyph with its code point, canvases kept within bounds;
// and the screen sheets of the .VEC fonts, which stay as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "vecfont/fontkit/glyphcheck.h"
#include "vecfont/fontkit/registry.h"
#include "vecfont/services/screen.h"

#include "png_read.h"
#include "test_support.h"

namespace vecfont::fontkit {
namespace {

namespace fs = std::filesystem;
using ::vecfont::testing::runTool;
using ::vecfont::testing::TempDir;

fs::path sourceFile(const std::string& relative) {
  return fs::path(VECFONT_SOURCE_DIR) / relative;
}

std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

struct Cell {
  int x, y;
};

Cell cellOf(const GlyphSheet& sheet, std::size_t k) {
  return {sheet.left + static_cast<int>(k) % sheet.columns * sheet.pitchX,
          sheet.top + static_cast<int>(k) / sheet.columns * sheet.pitchY};
}

std::size_t indexOf(const GlyphSheet& sheet, const std::string& label) {
  for (std::size_t k = 0; k < sheet.glyphs.size(); ++k)
    if (sheet.glyphs[k].label == label) return k;
  ADD_FAILURE() << label << " is not on the sheet";
  return 0;
}

// The rows of a cell that hold a pixel of colour `colour`, top to bottom: [first, last], or
// nothing.
std::optional<std::array<int, 2>> inkRows(const auto& pixelIs, const GlyphSheet& sheet,
                                          std::size_t k) {
  const Cell cell = cellOf(sheet, k);
  std::optional<std::array<int, 2>> rows;
  for (int y = cell.y; y < cell.y + sheet.pitchY; ++y)
    for (int x = cell.x; x < cell.x + sheet.pitchX; ++x)
      if (pixelIs(x, y)) {
        rows = rows ? std::array<int, 2>{(*rows)[0], y} : std::array<int, 2>{y, y};
        break;
      }
  return rows;
}

// Fonts of small and of large units alike: the capitals come out at least 32 pixels high, every
// glyph of the font (beyond code page 437 and private codes too) is on the sheet with ink in
// its own cell, and each cell is labelled with its code point.
TEST(GlyphSheet, EveryGlyphLegibleWhateverTheUnits) {
  struct Case {
    const char* font;
    const char* capital;              // the letter its cap height is measured on
    std::vector<std::string> labels;  // some of those the sheet must show
  } cases[] = {
      {"fonts/hershey/futural.glyphs", "U+0058", {"U+0041", "U+00C4", "U+20A7", "U+E05F"}},
      {"fonts/hershey/greek.glyphs", "U+03A7", {"U+03A8", "U+03C9"}},
      {"fonts/hershey/cyrillic.glyphs", "U+0425", {"U+0416", "U+044F"}},
      {"fonts/ascii.glyphs", "U+0058", {"U+0041", "U+2591"}},  // 6 units of cap height
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    const LoadedFont font = loadFont(sourceFile(c.font));
    const GlyphSheet sheet = glyphSheet(font, std::nullopt);
    ASSERT_TRUE(sheet.note.empty()) << sheet.note;
    ASSERT_EQ(sheet.glyphs.size(), font.glyphs.size());
    ASSERT_EQ(sheet.shown, font.glyphs.size());
    ASSERT_TRUE(sheet.capHeight);
    EXPECT_GE(sheet.capPixels().value_or(0), kSheetCapPixels);
    EXPECT_TRUE(sheet.ok());

    Machine machine;
    drawGlyphSheet(machine, sheet);
    const Screen& screen = machine.screenBuffer();
    ASSERT_EQ(screen.mode, kCanvasMode);
    ASSERT_EQ(screen.width, sheet.width);
    ASSERT_EQ(screen.height, sheet.height);
    const auto white = [&](int x, int y) {
      return x < screen.width && y < screen.height && screen.at(x, y) == 15;
    };
    // The capital measured on the picture itself.
    const auto x = inkRows(white, sheet, indexOf(sheet, c.capital));
    ASSERT_TRUE(x);
    EXPECT_GE((*x)[1] - (*x)[0], kSheetCapPixels);
    for (std::size_t k = 0; k < sheet.glyphs.size(); ++k) {
      SCOPED_TRACE(sheet.glyphs[k].label);
      EXPECT_EQ(sheet.glyphs[k].macro, font.glyphs.at(static_cast<char32_t>(std::stoul(
                                           sheet.glyphs[k].label.substr(2), nullptr, 16))));
      if (!sheet.checks[k].bbox) continue;  // a space: its marker only
      EXPECT_TRUE(inkRows(white, sheet, k));
    }
    for (const std::string& label : c.labels) indexOf(sheet, label);
  }
}

// The label over a cell is its code point in the sheet's small letters: "U+E05F" has U, +, E,
// 0, 5 and F at 4 pixels apart.
TEST(GlyphSheet, LabelsEachCellWithItsCodePoint) {
  struct Case {
    char32_t code;
    const char* label;
  } labels[] = {{0x41, "U+0041"}, {0xE05F, "U+E05F"}, {0x3A8, "U+03A8"}, {0x1F600, "U+1F600"}};
  for (const Case& c : labels) EXPECT_EQ(codePointLabel(c.code), c.label);

  GlyphSheet sheet =
      glyphSheet("labels", {{"U+0041", "R4D4L4U4BR6"}, {"U+E05F", "R4BR6"}}, std::nullopt, 8);
  Machine machine;
  drawGlyphSheet(machine, sheet);
  const Screen& screen = machine.screenBuffer();
  const Cell cell = cellOf(sheet, 1);
  // Each row of the six characters, pixel by pixel: '#' the label's grey, '.' the background.
  const char* rows[] = {
      "#.#.....###.###.###.###", "#.#..#..#...#.#.#...#..", "#.#.###.##..#.#.###.##.",
      "#.#..#..#...#.#...#.#..", "###.....###.###.###.#..",
  };
  for (int r = 0; r < 5; ++r)
    for (int col = 0; rows[r][col]; ++col)
      EXPECT_EQ(screen.at(cell.x + col, cell.y + r), rows[r][col] == '#' ? 7 : 0)
          << "row " << r << " column " << col;
  // And the glyph under it, from the cell's origin.
  const Cell box = cellOf(sheet, 0);
  EXPECT_EQ(screen.at(box.x + sheet.originX + 8, box.y + sheet.originY + 8), 15);
  EXPECT_GT(box.y + sheet.originY, cell.y + 5);
}

// Glyphs far too large for any canvas: the size is lowered, then the rows beyond the largest
// canvas are left out, and the note says which; the picture stays within bounds and draws.
TEST(GlyphSheet, AFontTooLargeForACanvasIsCutAndSaysSo) {
  struct Case {
    const char* glyph;
    int count;
    bool cut;  // even size 1 leaves glyphs out
  } cases[] = {
      {"R9D9L9U9BR12", 40, false},  // sound, small
      {"R900D900L900U900BR910", 40, false},
      {"R4D9000U9000BR9000", 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glyph);
    std::vector<SheetGlyph> glyphs;
    for (int k = 0; k < c.count; ++k) glyphs.push_back({codePointLabel(0x100 + k), c.glyph});
    const GlyphSheet sheet = glyphSheet("large", glyphs, std::nullopt, 64);
    EXPECT_LE(sheet.width, kCanvasMaxSide);
    EXPECT_LE(sheet.height, kCanvasMaxSide);
    EXPECT_LE(static_cast<long>(sheet.width) * sheet.height, kCanvasMaxPixels);
    EXPECT_EQ(sheet.shown < glyphs.size(), c.cut);
    if (c.cut) {
      EXPECT_NE(sheet.note.find(glyphs[sheet.shown].label), std::string::npos) << sheet.note;
    }
    EXPECT_EQ(sheet.size < 64, !sheet.note.empty()) << sheet.note;
    Machine machine;
    ASSERT_NO_THROW(drawGlyphSheet(machine, sheet));
  }
}

// A glyph that breaks the glyph rules or raises an error is marked, and the sheet is not ok.
TEST(GlyphSheet, FaultyGlyphsAreMarkedRed) {
  const GlyphSheet sheet =
      glyphSheet("faults", {{"U+0041", "R4D4L4U4BR6"}, {"U+0042", "R4Q"}, {"U+0043", "S8R4"}},
                 std::nullopt, 8);
  EXPECT_FALSE(sheet.ok());
  Machine machine;
  drawGlyphSheet(machine, sheet);
  const Screen& screen = machine.screenBuffer();
  for (std::size_t k = 0; k < 3; ++k) {
    const Cell cell = cellOf(sheet, k);
    EXPECT_EQ(screen.at(cell.x, cell.y), k == 0 ? 7 : 12) << k;  // the U of the label
  }
}

// The tool: a library font's sheet as a PNG whose capitals are 32 pixels or more, with every
// glyph; the same sheet as SVG is lines; --mode belongs to the .VEC screens.
TEST(GlyphSheetCommand, WritesTheCanvasOfTheFont) {
  TempDir dir;
  const fs::path font = sourceFile("fonts/hershey/futural.glyphs");
  const fs::path png = dir.path() / "futural.png", svg = dir.path() / "futural.svg";
  const auto run = runTool("sheet " + quoted(font) + " -o " + quoted(png));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("cap height"), std::string::npos) << run.out;

  const GlyphSheet sheet = glyphSheet(loadFont(font), std::nullopt);
  const pngtest::Picture picture = pngtest::readPng(png);
  ASSERT_EQ(picture.width, sheet.width);
  ASSERT_EQ(picture.height, sheet.height);
  EXPECT_GT(picture.width * picture.height, 640 * 480);
  const auto white = [&](int x, int y) {
    if (x >= picture.width || y >= picture.height) return false;
    const uint8_t* p = picture.at(x, y);
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
  };
  const auto x = inkRows(white, sheet, indexOf(sheet, "U+0058"));
  ASSERT_TRUE(x);
  EXPECT_GE((*x)[1] - (*x)[0], kSheetCapPixels);
  for (std::size_t k = 0; k < sheet.glyphs.size(); ++k) {
    if (sheet.checks[k].bbox) {
      EXPECT_TRUE(inkRows(white, sheet, k)) << sheet.glyphs[k].label;
    }
  }

  // By name too: the library's futural, not the .VEC of the same name, when named by path.
  const auto svgRun = runTool("sheet " + quoted(font) + " -o " + quoted(svg));
  ASSERT_EQ(svgRun.exitCode, 0) << svgRun.err;
  EXPECT_EQ(testing::xmlProblems({svg}), "");
  const std::string document = testing::slurp(svg);
  EXPECT_NE(document.find("<path stroke=\"#ffffff\""), std::string::npos);

  // As PDF: one page of the canvas's size at the screen's 0.25 mm a pixel, the glyphs white
  // lines on the sheet's black.
  const fs::path pdf = dir.path() / "futural.pdf";
  const auto pdfRun = runTool("sheet " + quoted(font) + " -o " + quoted(pdf));
  ASSERT_EQ(pdfRun.exitCode, 0) << pdfRun.err;
  ASSERT_EQ(std::system(("pdftoppm -r 25.4 -png -singlefile " + quoted(pdf) + " " +
                         quoted(dir.path() / "page"))
                            .c_str()),
            0);
  const pngtest::Picture page = pngtest::readPng(dir.path() / "page.png");
  EXPECT_NEAR(page.width, sheet.width / 4.0, 1);  // 1 pixel a millimetre
  EXPECT_NEAR(page.height, sheet.height / 4.0, 1);
  int light = 0, dark = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) (page.at(x, y)[0] > 128 ? light : dark)++;
  EXPECT_GT(light, 0);
  EXPECT_GT(dark, 4 * light);

  const auto mode = runTool("sheet " + quoted(font) + " --mode 13 -o " + quoted(png));
  EXPECT_EQ(mode.exitCode, 2);
  EXPECT_NE(mode.err.find("--mode"), std::string::npos) << mode.err;
}

// Fonts of fine units (an SVG font's em, a LibreCAD font's 100 units to its own) are drawn at a
// fraction of their units: capitals of 32 pixels or a little more, not hundreds.
TEST(GlyphSheetCommand, FineUnitsAreDrawnAtAReadableScale) {
  struct Case {
    const char* file;
    const char* text;
  } cases[] = {
      {"fine.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><font horiz-adv-x=\"700\">"
       "<font-face font-family=\"fine\" units-per-em=\"1000\" ascent=\"800\" descent=\"-200\" "
       "cap-height=\"700\"/><glyph unicode=\"X\" horiz-adv-x=\"700\" "
       "d=\"M0 0L600 700M600 0L0 700\"/><glyph unicode=\"&#x3a8;\" horiz-adv-x=\"700\" "
       "d=\"M300 0L300 700M0 700L0 400L600 400L600 700\"/></font></defs></svg>\n"},
      {"fine.lff",
       "# Format:            LibreCAD Font 1\n# Name:              fine\n"
       "# LetterSpacing:     3\n# WordSpacing:       6.75\n\n"
       "[0058] X\n0,0;6,9\n0,9;6,0\n\n[03A8] \xce\xa8\n3,0;3,9\n0,9;0,5;6,5;6,9\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path font = dir.path() / c.file, png = dir.path() / "fine.png";
    std::ofstream(font, std::ios::binary) << c.text;
    const auto run = runTool("sheet " + quoted(font) + " -o " + quoted(png));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const pngtest::Picture picture = pngtest::readPng(png);
    // The white ink of the grid, between the title and the summary: X and Psi.
    int top = picture.height, bottom = -1;
    for (int y = 0; y < picture.height - 72; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const uint8_t* p = picture.at(x, y);
        if (p[0] == 255 && p[1] == 255 && p[2] == 255 && y > 16) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    EXPECT_GE(bottom - top, kSheetCapPixels);
    EXPECT_LE(bottom - top, 2 * kSheetCapPixels);
    EXPECT_NE(run.out.find("cap height 3"), std::string::npos) << run.out;  // 32 to 39 px
  }
}

// A .VEC whose glyphs the screen could show only small (capitals of 100 units: size 1, 25
// pixels) goes on a canvas with its capitals 32 pixels or more, each glyph labelled with its
// code; asked for a screen or a size, it stays on the screen.
TEST(GlyphSheetCommand, ALargeVecFontGetsACanvas) {
  TempDir dir;
  const fs::path font = dir.path() / "TALL.VEC", png = dir.path() / "tall.png";
  {
    std::ofstream out(font, std::ios::binary);
    for (int code = 0; code < 91; ++code) out << (code >= 65 ? "R40D100L40U100BR48" : "") << "\r\n";
  }
  const auto run = runTool("sheet " + quoted(font) + " -o " + quoted(png));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const pngtest::Picture picture = pngtest::readPng(png);
  EXPECT_FALSE(picture.width == 640 && picture.height == 480);  // not the screen
  int top = picture.height, bottom = -1;
  for (int y = 16; y < picture.height - 72; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.at(x, y)[0] == 255 && picture.at(x, y)[1] == 255) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        break;
      }
  // 26 boxes, 16 a row: two rows, each box's ink at least 32 pixels high.
  EXPECT_GE(bottom - top, 2 * kSheetCapPixels);
  EXPECT_NE(run.out.find("26 glyphs labelled"), std::string::npos) << run.out;

  for (const char* asked : {"--mode 12", "--size 1"}) {
    const auto screen = runTool("sheet " + quoted(font) + " " + asked + " -o " + quoted(png));
    ASSERT_EQ(screen.exitCode, 0) << asked << screen.err;
    EXPECT_EQ(pngtest::readPng(png).width, 640) << asked;
  }
}

// The screen sheets of the BASIC fonts stay as they were, to the byte.
TEST(GlyphSheetCommand, ScreenSheetsOfTheVecFontsAreUnchanged) {
  struct Case {
    const char* font;
    const char* mode;
    const char* golden;
  } cases[] = {
      {"fonts/ASCII.VEC", "12", "tests/golden/sheet-ASCII-12.png"},
      {"fonts/SMALL.VEC", "13", "tests/golden/sheet-SMALL-13.png"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    const fs::path png = dir.path() / "sheet.png";
    const auto run =
        runTool("sheet " + quoted(sourceFile(c.font)) + " --mode " + c.mode + " -o " + quoted(png));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(testing::slurp(png) == testing::slurp(sourceFile(c.golden)));
  }
}

}  // namespace
}  // namespace vecfont::fontkit
