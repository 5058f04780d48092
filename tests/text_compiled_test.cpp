// The text routines drawing a font from its compiled glyph forms against the same routines with
// every glyph scanned by DRAW: every shipped font, upright and turned, at several scales, in
// both graphics modes and a canvas, inside, across and beyond the viewport, with and without a
// work limit. Pixels, pen, graphics state and errors must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "vecfont/toolbox/vecfont.h"

namespace vecfont {
namespace {

std::vector<std::string> shippedFonts() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(VECFONT_SOURCE_DIR "/fonts"))
    if (entry.path().extension() == ".VEC") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every code 0..255, in rows of 32.
std::vector<std::string> allCodes() {
  std::vector<std::string> rows;
  for (int row = 0; row < 8; ++row) {
    std::string text;
    for (int code = row * 32; code < row * 32 + 32; ++code) text += static_cast<char>(code);
    rows.push_back(text);
  }
  return rows;
}

// The same program on two machines: one draws glyphs from their compiled forms, one scans every
// macro.
struct Pair {
  explicit Pair(const MachineConfig& config) : Pair(config, config) {}
  // Each machine with its own configuration (its own logs).
  Pair(const MachineConfig& forA, const MachineConfig& forB)
      : a(withCompiled(forA, true)), b(withCompiled(forB, false)), ta(a), tb(b) {}
  static MachineConfig withCompiled(MachineConfig c, bool on) {
    c.directory = VECFONT_SOURCE_DIR "/fonts";
    c.compiledMacros = on;
    return c;
  }
  template <typename Step>
  void both(Step step) {
    ASSERT_EQ(outcome(a, ta, step), outcome(b, tb, step));
  }
  template <typename Step>
  static std::pair<int, int> outcome(Machine& m, Toolbox& t, Step& step) {
    try {
      step(m, t);
    } catch (const BasicError& e) {
      return {e.number(), e.position()};
    }
    return {0, 0};
  }
  void expectSame(const std::string& what) {
    const GraphicsState &ga = a.graphics(), &gb = b.graphics();
    EXPECT_EQ(ga.penX, gb.penX) << what;
    EXPECT_EQ(ga.penY, gb.penY) << what;
    EXPECT_EQ(ga.penFracX, gb.penFracX) << what;
    EXPECT_EQ(ga.penFracY, gb.penFracY) << what;
    EXPECT_EQ(ga.scale, gb.scale) << what;
    EXPECT_EQ(ga.turnSet, gb.turnSet) << what;
    EXPECT_EQ(ga.turnDegrees, gb.turnDegrees) << what;
    EXPECT_EQ(ga.colour, gb.colour) << what;
    EXPECT_EQ(ga.blind, gb.blind) << what;
    EXPECT_EQ(ga.noUpdate, gb.noUpdate) << what;
    EXPECT_TRUE(a.screenBuffer().pixels == b.screenBuffer().pixels) << what;
  }
  Machine a, b;
  Toolbox ta, tb;
};

struct Case {
  const char* name;
  int mode;  // 12, 13, or 0 for a 900x700 canvas
  int size, angle;
  int x, y;
  bool view = false;  // a viewport that clips the rows
  uint64_t workLimit = 0;
};

const Case kCases[] = {
    {"mode 12 size 4 upright", 12, 4, 0, 10, 20},
    {"mode 12 size 4 turned 30", 12, 4, 30, 40, 300},
    {"mode 12 size 24 upright", 12, 24, 0, 5, 30},
    {"mode 12 size 24 turned -135", 12, 24, -135, 600, 400},
    {"mode 12 size 8 turned 90", 12, 8, 90, 300, 470},
    {"mode 12 size 1 turned 355", 12, 1, 355, 100, 100},
    {"mode 12 size 255 upright", 12, 255, 0, 0, 0},
    {"mode 13 size 4 turned 45", 13, 4, 45, 20, 150},
    {"mode 13 size 12 upright, clipped", 13, 12, 0, -30, 10, true},
    {"mode 12 size 6 turned 200, clipped", 12, 6, 200, 500, 300, true},
    {"canvas size 16 turned -20", 0, 16, -20, 30, 60},
    {"mode 12 beyond 16 bits", 12, 24, 0, 32000, 240},
    {"mode 12 turned beyond 16 bits", 12, 24, 60, 200, -32700},
    {"mode 12 work limit", 12, 24, 15, 20, 100, false, 60},
    {"mode 12 tiny work limit", 12, 4, 0, 20, 100, false, 5},
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class CompiledText : public ::testing::TestWithParam<Case> {};

TEST_P(CompiledText, OuttextSintextAndCirctextMatchTheScanOverEveryShippedFont) {
  const Case& c = GetParam();
  for (const std::string& font : shippedFonts()) {
    Pair p({.workLimit = c.workLimit});
    p.both([&](Machine& m, Toolbox& t) {
      LOADFONT(t, font);
      if (c.mode)
        m.screen(c.mode);
      else
        m.canvas(900, 700);
      if (c.view) m.view(40, 30, 250, 160, -1, 3);
    });
    const std::vector<std::string> rows = allCodes();
    for (size_t r = 0; r < rows.size(); ++r) {
      const std::string what = font + ", " + c.name + ", row " + std::to_string(r);
      const int y = c.y + static_cast<int>(r) * c.size * 3;
      p.both([&](Machine&, Toolbox& t) { OUTTEXT(t, rows[r], c.x, y, c.size, 14, c.angle); });
      p.expectSame("OUTTEXT " + what);
      // Continued at the pen, in another colour.
      p.both([&](Machine&, Toolbox& t) { OUTTEXT(t, rows[r], -1, -1, c.size, 9, c.angle); });
      p.expectSame("OUTTEXT at the pen " + what);
      p.both([&](Machine&, Toolbox& t) { XOUTTEXT(t, rows[r], c.x, y, c.size, 3, c.angle, 3); });
      p.expectSame("XOUTTEXT " + what);
      if (HasFailure()) return;
    }
    p.both(
        [&](Machine&, Toolbox& t) { SINTEXT(t, rows[1] + rows[2], c.x, c.y, c.size, 12, 3, 40); });
    p.expectSame("SINTEXT " + font + ", " + c.name);
    p.both([&](Machine&, Toolbox& t) { CIRCTEXT(t, rows[2] + rows[3], c.x, c.y, c.size, 11); });
    p.expectSame("CIRCTEXT " + font + ", " + c.name);
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, CompiledText, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char* q = info.param.name; *q; ++q)
                             name += std::isalnum(static_cast<unsigned char>(*q)) ? *q : '_';
                           return name;
                         });

// Glyphs that the compiled form leaves to DRAW (colour, scale and turn set inside, fills,
// absolute moves, references, X, errors) and those it takes, side by side in one text, and
// what a glyph that sets scale or turn does to the glyphs after it.
TEST(CompiledText, GlyphsThatSetStateFillOrFailMatchTheScan) {
  std::vector<std::string> glyphs(257);
  glyphs['a'] = "U6R4D6BR2";
  glyphs['b'] = "C5R3U3L3D3BR5";
  glyphs['c'] = "S8R2BR2";
  glyphs['d'] = "TA45R6BR2";
  glyphs['e'] = "R4U4L4D4BE2P3,5BF2BR4";
  glyphs['f'] = "BM300,200R3";
  glyphs['g'] = "R3Q";
  glyphs['h'] = "NU5NR5BR6";
  glyphs['i'] = "R2B";
  glyphs['j'] = "A1R3BR2";
  glyphs['k'] = "";
  glyphs['l'] = "BM+5,-3R4";
  const std::vector<std::string> texts = {"aaaa", "abab", "acaa", "adaa", "aeaa", "afaa",
                                          "aga",  "ahia", "ajaa", "akla", "lhkd"};
  for (int angle : {0, 30, 90}) {
    for (const std::string& text : texts) {
      Pair p({});
      p.both([&](Machine& m, Toolbox& t) {
        t.GLYPHTABLE = GlyphTable::of(glyphs);
        m.screen(12);
      });
      for (int repeat = 0; repeat < 2; ++repeat) {
        p.both([&](Machine&, Toolbox& t) { OUTTEXT(t, text, 100, 100, 8, 10, angle); });
        p.expectSame(text + " at " + std::to_string(angle));
      }
    }
  }
}

// Glyphs written in every form DRAW reads a number and a move in, drawn from their steps (turned,
// at scales that are and are not whole multiples) and from their forms: the steps' own scanner
// takes the plain forms and leaves the rest to the general scan, and both must draw what DRAW
// draws.
TEST(CompiledText, GlyphsInEveryFormOfNumberAndMoveMatchTheScan) {
  const std::vector<std::string> macros = {
      "U5R3D5L3",
      "u5r3d5l3",
      "U R D L",
      "U;R;;D",
      "E2F2G2H2",
      "U 5 R 3",
      "U5 R3;D2",
      "U1 2R3",
      "U12345",
      "U99999",
      "U-3R-2",
      "U+3R--2",
      "U- 3R2",
      "U=R3",
      "BM+6,-8R2",
      "BM-6,+8R2",
      "BM +6 , -8R2",
      "BM+6,8R2",
      "BM+6;,-8R2",
      "BM+6,R2",
      "M+1 2,3R2",
      "NU5NR5BR6",
      "BR3B",
      "BR3N",
      "BNU4R1",
      "U9999D9999R1",
      "U32767U1",
      "R4U4L4D4BE2",
      "R2 ",
      " ",
      "",
      "Q",
      "U5;;",
      "BM+2,-3NBR4U2",
      "D0R0U0",
  };
  for (const std::string& macro : macros) {
    std::vector<std::string> glyphs(257);
    glyphs['a'] = macro;
    glyphs['b'] = "R3U2BR2";
    for (int size : {4, 6, 13}) {
      Pair p({});
      p.both([&](Machine& m, Toolbox& t) {
        t.GLYPHTABLE = GlyphTable::of(glyphs);
        m.screen(12);
      });
      const std::string what = "'" + macro + "' at size " + std::to_string(size);
      p.both([&](Machine&, Toolbox& t) { SINTEXT(t, "abab", 100, 200, size, 12, 3, 40); });
      p.expectSame("SINTEXT " + what);
      for (int angle : {0, 30}) {
        for (int repeat = 0; repeat < 3; ++repeat) {
          p.both([&](Machine&, Toolbox& t) { OUTTEXT(t, "aba", 300, 240, size, 10, angle); });
          p.expectSame("OUTTEXT " + what + " turned " + std::to_string(angle));
        }
      }
      if (HasFailure()) return;
    }
  }
}

// A glyph's first draw from its steps decides from a bound on its box whether every line lies
// inside the viewport: glyphs at every distance from each edge, at scales with and without a
// rest, upright and turned, in a viewport and on the whole screen, against the scan.
TEST(CompiledText, GlyphsAtTheEdgesOfTheViewportMatchTheScan) {
  for (const bool view : {false, true}) {
    for (int size : {3, 4, 7, 40}) {
      Pair p({});
      p.both([&](Machine& m, Toolbox& t) {
        LOADFONT(t, "ASCII.VEC");
        m.screen(12);
        if (view) m.view(100, 80, 300, 200, -1, 2);
      });
      const int right = view ? 200 : 639, bottom = view ? 120 : 479;
      for (int angle : {0, 45, 90, 181, -30}) {
        for (int d = -16; d <= 16; ++d) {
          const std::string what = std::string(view ? "in a viewport" : "on the screen") +
                                   ", size " + std::to_string(size) + ", angle " +
                                   std::to_string(angle) + ", " + std::to_string(d) + " from";
          // Each text once, so that every glyph is drawn from its steps.
          p.both([&](Machine&, Toolbox& t) { SINTEXT(t, "Wg", d, 60, size, 14, 2, angle); });
          p.both(
              [&](Machine&, Toolbox& t) { SINTEXT(t, "Mj", right - d, 60, size, 13, 2, angle); });
          p.both([&](Machine&, Toolbox& t) { CIRCTEXT(t, "Qy", 60, d, size, 12); });
          p.both([&](Machine&, Toolbox& t) { OUTTEXT(t, "@%", 60, bottom - d, size, 11, angle); });
          p.expectSame(what + " the edges");
        }
      }
      if (HasFailure()) return;
    }
  }
}

// The settings the routines make directly fail as the macros they stand for: a size beyond 255,
// a turn beyond 360, the text screen.
TEST(CompiledText, SettingsFailAsTheirMacros) {
  struct Setting {
    int mode, size, angle;
    uint64_t workLimit;
  };
  for (const Setting& s : std::vector<Setting>{{12, 256, 0, 0},
                                               {12, -3, 0, 0},
                                               {12, 4, 361, 0},
                                               {12, 4, -400, 0},
                                               {0, 4, 0, 0},
                                               {12, 4, 0, 4},
                                               {12, 4, 45, 5}}) {
    Pair p({.workLimit = s.workLimit});
    p.both([&](Machine& m, Toolbox& t) {
      LOADFONT(t, "ASCII.VEC");
      m.screen(s.mode);
    });
    p.both([&](Machine&, Toolbox& t) { OUTTEXT(t, "Ab", 10, 10, s.size, 3, s.angle); });
    p.both([&](Machine&, Toolbox& t) { SINTEXT(t, "Ab", 10, 10, s.size, 3, 5, s.angle); });
    p.both([&](Machine&, Toolbox& t) { CIRCTEXT(t, "Ab", 10, 10, s.size, 3); });
    if (s.mode) p.expectSame("size " + std::to_string(s.size));
  }
}

// A write to the table forgets the forms compiled from it: another font loaded into the same
// table, or a table assigned, draws its own glyphs.
TEST(CompiledText, AWriteToTheTableForgetsItsCompiledForms) {
  Pair p({});
  p.both([&](Machine& m, Toolbox& t) {
    m.screen(12);
    LOADFONT(t, "ASCII.VEC");
    OUTTEXT(t, "Hello", 10, 40, 8, 14, 0);
    LOADFONT(t, "GOTHICGER.VEC");
    OUTTEXT(t, "Hello", 10, 120, 8, 14, 0);
    t.GLYPHTABLE = GlyphTable::of({std::string(72, 'U'), "R2"});
    OUTTEXT(t, std::string("\x01\x00\x01", 3), 10, 200, 8, 14, 0);
    GlyphTable copy = t.GLYPHTABLE;
    t.GLYPHTABLE = copy;
    OUTTEXT(t, std::string("\x01\x00\x01", 3), 10, 300, 8, 14, 0);
  });
  p.expectSame("after the writes");
  // The glyphs really were compiled on the first machine.
  EXPECT_GT(p.ta.GLYPHTABLE.compiledGlyphs(), 0u);
  EXPECT_EQ(p.tb.GLYPHTABLE.compiledGlyphs(), 0u);
}

// With a segment log the compiled forms record the very segments the scan records, clipped or
// not, upright and turned.
TEST(CompiledText, SegmentLogsMatchTheScanOverEveryShippedFont) {
  const std::vector<std::string> rows = allCodes();
  for (const std::string& font : shippedFonts()) {
    std::vector<Segment> logA, logB;
    Pair p({.segmentLog = &logA}, {.segmentLog = &logB});
    p.both([&](Machine& m, Toolbox& t) {
      LOADFONT(t, font);
      m.screen(12);
      m.view(20, 20, 400, 300, -1, -1);
      for (int angle : {0, 30, 90}) OUTTEXT(t, rows[2] + rows[3], 0, 40 + angle, 8, 14, angle);
      SINTEXT(t, rows[2], 10, 200, 6, 12, 0, 0);
      CIRCTEXT(t, rows[3], 200, 150, 8, 11);
    });
    p.expectSame(font);
    EXPECT_FALSE(logA.empty()) << font;
    EXPECT_TRUE(logA == logB) << font;
  }
}

}  // namespace
}  // namespace vecfont
