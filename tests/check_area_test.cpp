// The font check clears and scans only what each glyph drew: its reports must be those of a
// check that starts every run on a cleared screen and scans all of it, over every shipped font
// and glyphs that fill, fail part-way or draw off the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "vecfont/fontkit/glyphcheck.h"

namespace vecfont::fontkit {
namespace {

// The reference: each run on a fresh screen, the whole screen scanned for ink.
struct Expected {
  std::optional<std::array<int, 2>> advance;
  std::optional<std::array<int, 4>> bbox;
  int error = 0;
};

Expected wholeScreenCheck(const std::string& glyph) {
  Expected e;
  auto run = [&](int mode, int angle, bool measure) {
    Machine m({.workLimit = kToolWorkLimit});
    m.screen(mode);
    GlyphPen pen(m);
    const auto start = mode == 12 ? kCheckStart12 : kCheckStart13;
    try {
      pen.draw(start[0], start[1], glyph, 4, 15, angle);
    } catch (const BasicError& error) {
      e.error = error.number();
      return;
    }
    if (!measure) return;
    e.advance = std::array<int, 2>{m.graphics().penX - start[0], m.graphics().penY - start[1]};
    const Screen& s = m.screenBuffer();
    int x0 = s.width, y0 = s.height, x1 = -1, y1 = -1;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        if (s.at(x, y) != 0) {
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = y;
        }
    if (x1 >= 0)
      e.bbox = std::array<int, 4>{x0 - start[0], y0 - start[1], x1 - start[0], y1 - start[1]};
  };
  run(12, 0, true);
  if (!e.error) run(12, 90, false);
  if (!e.error) run(12, 45, false);
  if (!e.error) run(13, 0, false);
  return e;
}

void expectAsWholeScreen(const FontFile& font) {
  const FontReport report = checkFont(font, std::nullopt, kToolWorkLimit);
  ASSERT_EQ(report.glyphs.size(), font.lines.size()) << font.name;
  for (const GlyphReport& g : report.glyphs) {
    if (g.empty) continue;
    const Expected e = wholeScreenCheck(font.lines[static_cast<size_t>(g.code)]);
    EXPECT_EQ(g.error ? g.error->number : 0, e.error) << font.name << " code " << g.code;
    if (e.error == 0 || g.error) {
      EXPECT_EQ(g.bbox, e.bbox) << font.name << " code " << g.code;
      if (!g.error) {
        EXPECT_EQ(g.advance, e.advance) << font.name << " code " << g.code;
      }
    }
  }
}

TEST(CheckArea, ReportsOfEveryShippedFontAreThoseOfWholeScreenClearsAndScans) {
  for (const auto& entry : std::filesystem::directory_iterator(VECFONT_SOURCE_DIR "/fonts"))
    if (entry.path().extension() == ".VEC") expectAsWholeScreen(readFontFile(entry.path()));
}

TEST(CheckArea, GlyphsThatFillFailOrLeaveTheScreenAreReportedAsWithWholeScreens) {
  FontFile font;
  font.name = "cases";
  font.lines = {
      "R4D4L4U4BF2P3,15BR6",  // a fill inside its lines
      "R4D4L4BF2P3,15",       // a fill that leaks out of an open box: the whole screen
      "R8D8G3Q",              // lines, then an error
      "BM-400,0R50",          // a line off the left edge
      "M700,300R5",           // an absolute move off the right edge
      "U300R3",               // off the top
      "R5",                   // after the leak: nothing of it may remain
      "C0R5BR2C15R1",         // ink in colour 0 does not count
      "NR3ND3E2",             // lines that leave the pen
  };
  expectAsWholeScreen(font);
}

}  // namespace
}  // namespace vecfont::fontkit
