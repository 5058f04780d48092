// `vecfont sheet`: the grid layout for a font's measured cells, what lands in a cell, and the
// picture the command writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vecfont/fontkit/glyphcheck.h"

#include "test_support.h"

namespace vecfont::fontkit {
namespace {

namespace fs = std::filesystem;

fs::path fixture(const std::string& name) {
  return fs::path(VECFONT_SOURCE_DIR) / "tests/fixtures/check" / name;
}

using ::vecfont::testing::TempDir;

// A report of 256 sound glyphs that all measure `bbox` and advance `advance`.
FontReport uniformReport(std::array<int, 4> bbox, int advance) {
  FontReport report;
  for (int code = 0; code < 256; ++code) {
    GlyphReport g;
    g.code = code;
    g.empty = false;
    g.advance = std::array<int, 2>{advance, 0};
    g.bbox = bbox;
    report.glyphs.push_back(g);
  }
  return report;
}

void expectInside(const SheetLayout& layout, int width, int height) {
  EXPECT_TRUE(layout.fits);
  EXPECT_GE(layout.left, 0);
  EXPECT_LE(layout.left + 32 * layout.pitchX, width);
  EXPECT_LE(layout.top + 8 * layout.pitchY, height);
}

TEST(SheetLayout, PicksTheLargestMultipleOfFourThatFits) {
  // Glyphs like the standard font's: up to 7 units wide, 9 high, advance 6.
  FontReport ascii = uniformReport({0, 0, 6, 8}, 6);
  SheetLayout large = sheetLayout(ascii, {12, std::nullopt});
  EXPECT_EQ(large.size, 8);
  EXPECT_TRUE(large.cellLabels);
  EXPECT_GE(large.pitchX, 12 + 1);  // the advance at size 8 and a gap
  EXPECT_EQ(large.note, "");
  expectInside(large, 640, 480);

  // 320 pixels leave no room for a three-digit label per cell: columns and rows are labelled.
  SheetLayout small = sheetLayout(ascii, {13, std::nullopt});
  EXPECT_EQ(small.size, 4);
  EXPECT_FALSE(small.cellLabels);
  expectInside(small, 320, 200);

  // Glyphs that reach above and left of their start get room there.
  SheetLayout above = sheetLayout(uniformReport({-2, -9, 4, 0}, 6), {12, 4});
  EXPECT_GE(above.originX, 2);
  EXPECT_GE(above.originY, 9);
  expectInside(above, 640, 480);
}

TEST(SheetLayout, LowersASizeThatDoesNotFitAndSaysSo) {
  FontReport ascii = uniformReport({0, 0, 6, 8}, 6);
  EXPECT_EQ(sheetLayout(ascii, {12, 8}).size, 8);
  EXPECT_EQ(sheetLayout(ascii, {12, 6}).size, 6);  // any size that fits is kept

  SheetLayout lowered = sheetLayout(ascii, {12, 16});
  EXPECT_EQ(lowered.size, 8);
  EXPECT_NE(lowered.note.find("size 16"), std::string::npos) << lowered.note;
  expectInside(lowered, 640, 480);

  SheetLayout huge = sheetLayout(uniformReport({0, 0, 400, 400}, 401), {12, 4});
  EXPECT_FALSE(huge.fits);
  EXPECT_EQ(huge.size, 1);
  EXPECT_NE(huge.note, "");
  EXPECT_LE(huge.left + 32 * huge.pitchX, 640);
}

TEST(SheetLayout, FaultyGlyphsDoNotSizeTheCells) {
  FontReport report = uniformReport({0, 0, 6, 8}, 6);
  report.glyphs[77].bbox = std::array<int, 4>{-300, -200, 300, 200};  // an absolute move
  report.glyphs[77].breaks = {"M"};
  EXPECT_EQ(sheetLayout(report, {12, std::nullopt}).size, 8);
}

TEST(DrawSheet, EachCellShowsMarkerGlyphAndLabel) {
  FontFile font;
  font.name = "cells.VEC";
  font.lines.resize(67);
  font.lines[65] = "R4D7L4U7BR6";  // a box, advance 6
  font.lines[66] = "R4Q";          // an error after its first stroke
  FontReport report = checkFont(font);
  SheetLayout layout = sheetLayout(report, {12, 8});
  ASSERT_EQ(layout.size, 8);
  ASSERT_TRUE(layout.cellLabels);

  Machine machine;
  drawSheet(machine, font, report, layout, 12);
  const Screen& screen = machine.screenBuffer();
  ASSERT_EQ(screen.width, 640);
  ASSERT_EQ(screen.height, 480);
  auto cell = [&](int code) {
    return std::array<int, 2>{layout.left + code % 32 * layout.pitchX,
                              layout.top + code / 32 * layout.pitchY};
  };
  auto [cx, cy] = cell(65);
  int x = cx + layout.originX, y = cy + layout.originY;
  EXPECT_EQ(screen.at(x + 4, y), 15);       // the box's top edge, doubled
  EXPECT_EQ(screen.at(x + 8, y + 14), 15);  // its bottom right corner
  EXPECT_EQ(screen.at(x + 4, y + 7), 0);    // inside the box
  const int marker = cy + layout.markerY;
  EXPECT_GT(marker, y + 14);  // the advance marker, under the glyphs
  EXPECT_EQ(screen.at(x, marker), 8);
  EXPECT_EQ(screen.at(x + 11, marker), 8);
  EXPECT_EQ(screen.at(x + 12, marker), 0);  // and no further
  EXPECT_EQ(screen.at(cx, cy), 7);          // top left of the label's "6"

  auto [ex, ey] = cell(66);
  EXPECT_EQ(screen.at(ex, ey), 12);                                        // a faulty glyph's label
  EXPECT_EQ(screen.at(ex + layout.originX + 4, ey + layout.originY), 15);  // drawn up to the error

  auto [zx, zy] = cell(0);
  EXPECT_EQ(screen.at(zx + layout.originX, zy + layout.markerY), 8);  // an empty code: a dot
  auto [nx, ny] = cell(200);                                          // beyond the file
  EXPECT_EQ(screen.at(nx + layout.originX, ny + layout.markerY), 0);
}

// Glyphs that the check accepts but whose pen or strokes reach far beyond their cell: each
// still draws (nothing raised out of drawSheet), its ink stays inside its own cell, and a
// glyph that fails only at the sheet's larger size shows at size 4.
TEST(DrawSheet, SoundGlyphsFarFromTheirCellDrawClipped) {
  struct Case {
    const char* glyph;
    bool faulty;
    bool inked;  // some of its ink lies within its cell
  } cases[] = {
      {"BR12000", false, false},                     // the advance alone leaves every screen
      {"R4BR12000", false, true},                    // a stroke, then far away
      {"BL9999BL2001R4BR9999BR2005", false, false},  // ink far left of its cell only
      {"BL9999BL9999BL9999BR9999BR9999BR9999R4", false, true},  // in range at size 4 only
      {"R3D3L3U3BM0,0M639,479", true, true},  // a faulty line across the whole screen
      {"R3D3L3U3BM639,0P15,15", true, true},  // a faulty fill of the whole screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glyph);
    FontFile font;
    font.name = "far.VEC";
    font.lines.assign(66, "R2D2L2U2BR4");  // small sound glyphs: the cells stay small
    font.lines[65] = c.glyph;
    FontReport report = checkFont(font);
    ASSERT_EQ(report.glyphs[65].faulty(), c.faulty);
    // The cells of the small glyphs (a far advance would shrink them all to size 1).
    FontFile small = font;
    small.lines[65] = "";
    SheetLayout layout = sheetLayout(checkFont(small), {12, 8});
    ASSERT_EQ(layout.size, 8);

    Machine machine;
    ASSERT_NO_THROW(drawSheet(machine, font, report, layout, 12));
    // The same sheet with the glyph left out: nothing outside its cell may differ.
    Machine reference;
    drawSheet(reference, small, report, layout, 12);
    const Screen& screen = machine.screenBuffer();
    const int cellX = layout.left + 65 % 32 * layout.pitchX;
    const int cellY = layout.top + 65 / 32 * layout.pitchY;
    bool inked = false;
    for (int y = 0; y < screen.height; ++y)
      for (int x = 0; x < screen.width; ++x) {
        const bool inCell =
            x >= cellX && x < cellX + layout.pitchX && y >= cellY && y < cellY + layout.pitchY;
        if (inCell) {
          inked = inked || screen.at(x, y) == 15;
        } else {
          ASSERT_EQ(screen.at(x, y), reference.screenBuffer().at(x, y)) << x << "," << y;
        }
      }
    EXPECT_EQ(inked, c.inked);
  }
}

struct PngSize {
  int width = 0, height = 0;
};

PngSize pngSize(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  if (!in || std::string(reinterpret_cast<char*>(header) + 1, 3) != "PNG") return {};
  auto be32 = [&](int at) {
    return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
  };
  return {be32(16), be32(20)};
}

int runTool(const std::string& arguments) {
  std::string command =
      std::string(VECFONT_BINARY_DIR) + "/bin/vecfont " + arguments + " >/dev/null 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

TEST(SheetCommand, WritesThePictureOfTheMode) {
  TempDir dir;
  fs::path png12 = dir.path() / "clean.png", png13 = dir.path() / "small.png";
  EXPECT_EQ(runTool("sheet " + quoted(fixture("clean.VEC")) + " --png " + quoted(png12)), 0);
  PngSize size12 = pngSize(png12);
  EXPECT_EQ(size12.width, 640);
  EXPECT_EQ(size12.height, 480);

  EXPECT_EQ(runTool("sheet " + quoted(fixture("clean.VEC")) + " --mode 13 --size 4 --png " +
                    quoted(png13)),
            0);
  PngSize size13 = pngSize(png13);
  EXPECT_EQ(size13.width, 320);
  EXPECT_EQ(size13.height, 200);

  // Faulty glyphs: the picture is still written, the exit code says so.
  fs::path mixed = dir.path() / "mixed.png";
  EXPECT_EQ(runTool("sheet " + quoted(fixture("mixed.VEC")) + " --png " + quoted(mixed)), 1);
  EXPECT_EQ(pngSize(mixed).width, 640);

  // Glyphs the check finds sound, however far they reach: a picture and exit 0, no abort.
  for (const char* glyph :
       {"BR12000", "BL9999BL9999BL9999BR9999BR9999BR9999R4", "BR9999BR9999BR9999"}) {
    fs::path far = dir.path() / "far.VEC", farPng = dir.path() / "far.png";
    std::ofstream(far, std::ios::binary) << glyph << "\r\n";
    EXPECT_EQ(runTool("sheet " + quoted(far) + " --png " + quoted(farPng)), 0) << glyph;
    EXPECT_EQ(pngSize(farPng).width, 640) << glyph;
    fs::remove(farPng);
  }

  fs::path none = dir.path() / "none.png";
  EXPECT_EQ(runTool("sheet " + quoted(dir.path() / "GONE.VEC") + " --png " + quoted(none)), 3);
  EXPECT_FALSE(fs::exists(none));
  EXPECT_NE(runTool("sheet " + quoted(fixture("clean.VEC")) + " --mode 0 --png " + quoted(none)),
            0);
}

}  // namespace
}  // namespace vecfont::fontkit

namespace vecfont::fontkit {
namespace {

// The stroked subpaths of an SVG by colour: each "M x y L x y ..." as its points.
std::map<std::string, std::vector<std::vector<std::pair<double, double>>>> strokedPaths(
    const std::string& svg) {
  std::map<std::string, std::vector<std::vector<std::pair<double, double>>>> paths;
  // A plain scan: the documents are large, and each element is one line of the writer's.
  const std::string head = "<path stroke=\"";
  for (size_t at = svg.find(head); at != std::string::npos; at = svg.find(head, at + 1)) {
    const size_t end = svg.find('>', at);
    const std::string element = svg.substr(at, end - at);
    const std::string colour = element.substr(head.size(), 7);
    const size_t dAt = element.find(" d=\"");
    if (dAt == std::string::npos) continue;
    const std::string path = element.substr(dAt + 4, element.find('"', dAt + 4) - dAt - 4);
    std::string d;
    for (const char c : path)
      d += c == 'L' ? std::string(" ") : c == 'M' ? std::string(" M") : std::string(1, c);
    std::istringstream words(d);
    for (std::string word; words >> word;) {
      if (word[0] == 'M') {
        paths[colour].emplace_back();
        word.erase(0, 1);
      }
      std::string y;
      words >> y;
      paths[colour].back().emplace_back(std::stod(word), std::stod(y));
    }
  }
  return paths;
}

// The sheet's vector picture keeps the geometry: each glyph of a clean font is its lines (a
// box one closed polyline), and the labels are lines too, never a heap of dots.
TEST(SheetCommand, ASheetsSvgHoldsTheGlyphsAsPolylinesNotDots) {
  TempDir dir;
  const fs::path svg = dir.path() / "clean.svg";
  ASSERT_EQ(runTool("sheet " + quoted(fixture("clean.VEC")) + " -o " + quoted(svg)), 0);
  const auto paths = strokedPaths(testing::slurp(svg));
  const auto isDot = [](const std::vector<std::pair<double, double>>& points) {
    for (const auto& p : points)
      if (p != points.front()) return false;
    return true;
  };
  struct Case {
    const char* colour;
    size_t polylines;  // 0: any number
    std::vector<size_t> points;
  } cases[] = {
      {"#ffffff", 3, {5, 2, 2}},  // the glyphs: R4D7L4U7 (a box), R4, NE4
      {"#aaaaaa", 0, {}},         // the labels of the codes the file holds
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(paths.count(c.colour)) << c.colour;
    const auto& found = paths.at(c.colour);
    if (c.polylines) {
      ASSERT_EQ(found.size(), c.polylines) << c.colour;
    }
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_FALSE(isDot(found[i])) << c.colour << " path " << i;
      if (i < c.points.size()) {
        EXPECT_EQ(found[i].size(), c.points[i]) << c.colour << " " << i;
      }
    }
  }
}

}  // namespace
}  // namespace vecfont::fontkit
