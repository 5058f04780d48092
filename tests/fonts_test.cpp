// The three fonts of the demonstration: the committed .VEC files are exactly what
// `vecfont compile` makes of their sources, and every glyph keeps the rules that the text
// routines rely on (relative moves only, no settings, the pen ends at the next character's
// origin, the drawing stays in the cell), checked by drawing it with the machine.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "vecfont/services/machine.h"

#include "test_support.h"

namespace vecfont {
namespace {

namespace fs = std::filesystem;

struct ShippedFont {
  const char* vec;
  const char* source;
  int advance;                                // every glyph's advance in x, glyph units
  int height;                                 // the lowest row a glyph may reach
  std::vector<std::pair<int, int>> required;  // codes that must have a visible glyph
};

// Blank advances: the space and code 255 move the pen and draw nothing.
bool blank(int code) {
  return code == 32 || code == 255;
}

const std::vector<ShippedFont>& fonts() {
  static const std::vector<ShippedFont> shipped{
      {"ASCII.VEC", "ascii.glyphs", 6, 10, {{1, 255}}},
      {"SMALL.VEC", "small.glyphs", 4, 6, {{32, 126}, {128, 165}, {225, 225}}},
      {"OUTLINE.VEC", "outline.glyphs", 7, 11, {{32, 126}, {128, 165}, {225, 225}}},
  };
  return shipped;
}

fs::path fontsDir() {
  return fs::path(VECFONT_SOURCE_DIR) / "fonts";
}

using ::vecfont::testing::slurp;
using ::vecfont::testing::TempDir;
using ToolRun = ::vecfont::testing::ProgramRun;

// Runs `vecfont compile` with the given (already quoted) arguments.
ToolRun compile(const std::string& arguments, const fs::path& dir) {
  return testing::runTool("compile " + arguments + "", dir);
}

// The 256 lines of a .VEC file, each of which must end with CR LF.
std::vector<std::string> vecLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find("\r\n", pos);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the last line has no CR LF";
      end = bytes.size();
    }
    lines.push_back(bytes.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

std::vector<std::string> loadFont(const ShippedFont& font) {
  return vecLines(slurp(fontsDir() / font.vec));
}

bool required(const ShippedFont& font, int code) {
  for (auto [lo, hi] : font.required)
    if (code >= lo && code <= hi) return true;
  return false;
}

TEST(Fonts, CommittedFilesAreWhatTheirSourcesCompileTo) {
  TempDir dir;
  for (const auto& font : fonts()) {
    SCOPED_TRACE(font.vec);
    fs::path out = dir.path() / font.vec;
    ToolRun run = compile("'" + (fontsDir() / font.source).string() + "' -o '" + out.string() + "'",
                          dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(slurp(out), slurp(fontsDir() / font.vec))
        << "recompile with: vecfont compile fonts/" << font.source << " -o fonts/" << font.vec;
  }
}

TEST(Fonts, FilesHave256LinesAndAnEmptyCodeZero) {
  for (const auto& font : fonts()) {
    SCOPED_TRACE(font.vec);
    std::string bytes = slurp(fontsDir() / font.vec);
    auto lines = vecLines(bytes);
    ASSERT_EQ(lines.size(), 256u);
    EXPECT_EQ(lines[0], "");
    for (size_t code = 0; code < lines.size(); ++code)
      EXPECT_EQ(lines[code].find_first_of("\r\n"), std::string::npos) << "code " << code;
  }
}

// Whether a glyph is nothing but relative moves, each optionally after B or N: U D L R E F G
// H with a count, or M with a signed x and a y. No scale, colour, turn angle, absolute M,
// fill, sub-macro or blank.
bool onlyRelativeMoves(const std::string& glyph) {
  size_t i = 0;
  auto digits = [&] {
    size_t start = i;
    while (i < glyph.size() && glyph[i] >= '0' && glyph[i] <= '9') ++i;
    return i > start;
  };
  while (i < glyph.size()) {
    if (glyph[i] == 'B' || glyph[i] == 'N') ++i;
    if (i >= glyph.size()) return false;
    char c = glyph[i++];
    if (std::string_view("UDLREFGH").find(c) != std::string_view::npos) {
      if (!digits()) return false;
    } else if (c == 'M') {
      if (i >= glyph.size() || (glyph[i] != '+' && glyph[i] != '-')) return false;
      ++i;
      if (!digits() || i >= glyph.size() || glyph[i++] != ',') return false;
      if (i < glyph.size() && glyph[i] == '-') ++i;
      if (!digits()) return false;
    } else {
      return false;
    }
  }
  return true;
}

TEST(Fonts, GlyphsUseOnlyRelativeMoves) {
  for (const char* bad : {"S8R4", "C4R4", "TA90R4", "A1R4", "M10,10", "BBR4", "R4 D4", "P1,2", "R"})
    EXPECT_FALSE(onlyRelativeMoves(bad)) << bad;
  EXPECT_TRUE(onlyRelativeMoves("BM+1,-2NR4M-3,2F1BR6"));
  for (const auto& font : fonts()) {
    SCOPED_TRACE(font.vec);
    auto lines = loadFont(font);
    for (size_t code = 0; code < lines.size(); ++code)
      EXPECT_TRUE(onlyRelativeMoves(lines[code])) << "code " << code << ": " << lines[code];
  }
}

struct Drawn {
  int endX = 0, endY = 0;              // pen after the glyph, relative to its start
  bool any = false;                    // a pixel was set
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels set, relative to the start, inclusive
};

constexpr int kStartX = 200, kStartY = 200;

// Draws one glyph the way OUTTEXT does: pen set, then scale, colour and turn, then the glyph.
Drawn drawGlyph(Machine& m, const std::string& glyph, int size, int angle) {
  m.cls();
  m.pset(kStartX, kStartY, 0);
  m.draw("S" + std::to_string(size) + "C15TA" + std::to_string(angle));
  m.draw(glyph);
  Drawn d;
  d.endX = m.graphics().penX - kStartX;
  d.endY = m.graphics().penY - kStartY;
  const Screen& s = m.screenBuffer();
  for (int y = kStartY - 100; y <= kStartY + 100; ++y)
    for (int x = kStartX - 100; x <= kStartX + 100; ++x) {
      if (s.at(x, y) == 0) continue;
      int rx = x - kStartX, ry = y - kStartY;
      if (!d.any) d.x0 = d.x1 = rx, d.y0 = d.y1 = ry;
      d.any = true;
      d.x0 = std::min(d.x0, rx), d.x1 = std::max(d.x1, rx);
      d.y0 = std::min(d.y0, ry), d.y1 = std::max(d.y1, ry);
    }
  return d;
}

TEST(Fonts, GlyphsEndAtTheNextOriginAndStayInTheirCell) {
  Machine m;
  m.screen(12);
  for (const auto& font : fonts()) {
    SCOPED_TRACE(font.vec);
    auto lines = loadFont(font);
    ASSERT_EQ(lines.size(), 256u);
    for (int code = 1; code < 256; ++code) {
      const std::string& glyph = lines[code];
      if (glyph.empty()) {
        EXPECT_FALSE(required(font, code)) << "code " << code << " has no glyph";
        continue;
      }
      SCOPED_TRACE("code " + std::to_string(code) + ": " + glyph);
      // Size 4: one unit is one pixel, the cell's top left corner is the origin.
      Drawn d = drawGlyph(m, glyph, 4, 0);
      EXPECT_EQ(d.endX, font.advance);
      EXPECT_EQ(d.endY, 0);
      EXPECT_EQ(d.any, !blank(code));
      if (d.any) {
        EXPECT_GE(d.x0, 0);
        EXPECT_LE(d.x1, font.advance);
        EXPECT_GE(d.y0, 0);
        EXPECT_LE(d.y1, font.height);
      }
      // Size 8 turned upright: the advance doubles and runs up the screen.
      Drawn up = drawGlyph(m, glyph, 8, 90);
      EXPECT_EQ(up.endX, 0);
      EXPECT_EQ(up.endY, -2 * font.advance);
    }
  }
}

TEST(Fonts, CompileReportsSourceErrorsWithFileAndLine) {
  struct Case {
    const char* source;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"advance 6\nheight 10\nglyph 'A' 0,0 4,8\nglyph 'A' 0,0\n", 4, "defined twice"},
      {"advance 6\nheight 10\n\nglyph 66 0,0 0,11\n", 4, "outside the cell"},
      {"advance 6\nglyph 'x' 0,0 7,0\n", 2, "outside the cell"},
      {"advance 6\nglyph 300 0,0\n", 2, "no character code"},
      {"advance 6\nglyph 'a' = 'b'\n", 2, "before it is defined"},
      {"advance 6\nglyph 'a' = nothing\n", 2, "neither a part"},
      {"advance 6\nglyph 'a' 0,0 ; ; 1,1\n", 2, "empty stroke"},
      {"advance 6\nglyph 'a' 0,0 1\n", 2, "no point"},
      {"advance 6\nglyph 'a' rows 2 X.o\n", 2, "'X' and '.'"},
      {"advance 6\nkerning 2\n", 2, "unknown keyword"},
      {"glyph 'a' 0,0\n", 1, "no advance"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    fs::path src = dir.path() / "bad.glyphs";
    std::ofstream(src, std::ios::binary) << c.source;
    fs::path out = dir.path() / "bad.vec";
    ToolRun run = compile("'" + src.string() + "' -o '" + out.string() + "'", dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind(src.string() + ":" + std::to_string(c.line) + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out));
  }
  ToolRun missing = compile("'" + (dir.path() / "none.glyphs").string() + "' -o x.vec", dir.path());
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_NE(missing.err.find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace vecfont
