// Measuring text: the advance and ink box agree with what the routine draws, at any size and
// angle and with every effect, and measuring touches no screen.
#include <gtest/gtest.h>

#include "tests/toolbox_fixture.h"
#include "vecfont/fontkit/readfont.h"
#include "vecfont/toolbox/measure.h"

namespace vecfont {
namespace {

// Loads ASCII.VEC from the source tree, so the tests do not depend on the working directory. The
// measurements are compared either with pixels and pen positions of a real drawing made with this
// font, or with advances worked out by hand.
GlyphTable standardFont() {
  return readFont(std::filesystem::path(VECFONT_SOURCE_DIR) / "fonts/ASCII.VEC");
}

// The box of every pixel that is not 0, or nothing.
std::optional<ClipRect> inkOf(const Screen& s) {
  // Stays empty until the first set pixel, which starts a box of one pixel that later ones widen.
  // All four edges are inclusive.
  std::optional<ClipRect> box;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      if (!s.at(x, y)) continue;
      if (!box) box = ClipRect{x, y, x, y};
      box = ClipRect{std::min(box->left, x), std::min(box->top, y), std::max(box->right, x),
                     std::max(box->bottom, y)};
    }
  return box;
}

TEST(Measure, AgreesWithWhatTheRoutineDraws) {
  const GlyphTable font = standardFont();
  using R = TextRoutine;
  struct Case {
    const char* text;
    TextStyle style;
  };
  const Case cases[] = {
      {"Hello", {.size = 4}},
      {"Hello", {.size = 16, .angle = 30}},
      {"gjpq|", {.size = 11, .angle = -135}},
      {"Wave text", {.routine = R::Sintext, .size = 8, .divisor = 3, .largestTurn = 40}},
      {"round and round", {.routine = R::Circtext, .size = 8}},
      {"bold", {.routine = R::Xouttext, .size = 16, .effect = 1}},
      {"shadow", {.routine = R::Xouttext, .size = 8, .angle = 45, .effect = 2}},
      {"rounded", {.routine = R::Xouttext, .size = 16, .effect = 3}},
      {"colours", {.routine = R::Xouttext, .size = 6, .angle = 90, .effect = 4}},
  };
  for (const Case& c : cases) {
    // The start lies well inside the 800 by 600 canvas, because ink cut off at an edge would
    // shrink the drawn box and make it disagree with the measured one.
    const int x = 300, y = 200;
    const TextMeasure m = measureText(font, c.text, c.style, x, y);
    // A fresh machine for each case keeps the ink of earlier texts out of the box.
    Machine machine;
    Toolbox tb(machine);
    tb.GLYPHTABLE = font;
    machine.canvas(800, 600);
    drawText(tb, c.text, x, y, c.style);
    // After drawing, point(0) and point(1) give the pen's position. Taking away the start leaves
    // the advance, and the ink box is made relative to the start in the same way below.
    EXPECT_EQ(m.advanceX, static_cast<int>(machine.point(0)) - x) << c.text;
    EXPECT_EQ(m.advanceY, static_cast<int>(machine.point(1)) - y) << c.text;
    const std::optional<ClipRect> ink = inkOf(machine.screenBuffer());
    // Stops the test before ink is dereferenced if nothing was drawn, and also demands that the
    // measurement reports ink.
    ASSERT_TRUE(ink && m.hasInk) << c.text;
    EXPECT_EQ(m.ink, (ClipRect{ink->left - x, ink->top - y, ink->right - x, ink->bottom - y}))
        << c.text;
  }
}

TEST(Measure, BlankTextHasAnAdvanceAndNoInk) {
  const TextMeasure m = measureText(standardFont(), "   ", TextStyle{.size = 8});
  EXPECT_FALSE(m.hasInk);
  EXPECT_EQ(m.advanceX, 36);  // 3 x 6 units x 8/4
  EXPECT_EQ(m.advanceY, 0);
}

TEST(Measure, TouchesNoScreen) {
  testing::FixtureMachine f;  // mode 12 with the fixture font
  f.m.pset(10, 10, 4);
  // Pixels and graphics state are copied after the pset, so the comparison starts from a screen
  // that already holds something.
  const Pixels before = f.m.screenBuffer().pixels;
  const GraphicsState g = f.m.graphics();
  const TextMeasure m = measureText(f.tb.GLYPHTABLE, "VAV", TextStyle{.size = 8, .angle = 90});
  // At 90 degrees the text runs straight up, so the whole advance is in y, and it is negative
  // because y grows downwards on the screen.
  EXPECT_EQ(m.advanceX, 0);
  EXPECT_EQ(m.advanceY, -32);  // (4 + 8 + 4) x 8/4 upwards
  EXPECT_EQ(f.m.screenBuffer().pixels, before);
  EXPECT_EQ(f.m.graphics().penX, g.penX);
  EXPECT_EQ(f.m.graphics().colour, g.colour);
  EXPECT_EQ(f.m.graphics().scale, g.scale);
}

// 5 is BASIC's Illegal function call. The first two calls are refused for a size and an angle out
// of range; the last uses the default style, so there the refusal hangs on the character and the
// fixture font.
TEST(Measure, ErrorsAsTheRoutineRaisesThem) {
  const GlyphTable font = standardFont();
  EXPECT_EQ(testing::errorOf([&] { measureText(font, "A", TextStyle{.size = 300}); }), 5);
  EXPECT_EQ(testing::errorOf([&] { measureText(font, "A", TextStyle{.angle = 400}); }), 5);
  testing::FixtureMachine f;
  EXPECT_EQ(testing::errorOf([&] { measureText(f.tb.GLYPHTABLE, "!", TextStyle{}); }), 5);
}

}  // namespace
}  // namespace vecfont
