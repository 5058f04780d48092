// SCREEN, CLS, VIEW, PSET and POINT: mode rules, palettes, viewport and rounding.
#include <gtest/gtest.h>

#include "vecfont/services/machine.h"

namespace vecfont {
namespace {

// SCREEN puts the pen at the centre of the new picture: 640 / 2 = 320 and 480 / 2 = 240 in mode
// 12, 160 and 100 in mode 13.
TEST(Screen, ModesSizesAndStartState) {
  Machine m;
  EXPECT_EQ(m.screenMode(), 0);
  m.screen(12);
  EXPECT_EQ(m.screenBuffer().width, 640);
  EXPECT_EQ(m.screenBuffer().height, 480);
  EXPECT_EQ(m.screenBuffer().colours, 16);
  EXPECT_EQ(m.point(0), 320.0f);
  EXPECT_EQ(m.point(1), 240.0f);
  m.screen(13);
  EXPECT_EQ(m.screenBuffer().width, 320);
  EXPECT_EQ(m.screenBuffer().height, 200);
  EXPECT_EQ(m.screenBuffer().colours, 256);
  EXPECT_EQ(m.point(0), 160.0f);
  EXPECT_EQ(m.point(1), 100.0f);
  // The pen's fraction is state apart from the position: point(0) still reads a whole 160 while
  // penFracX is 128.
  EXPECT_EQ(m.graphics().penFracX, 128);
  // The text screen has no picture, so its buffer reports width 0.
  m.screen(0);
  EXPECT_EQ(m.screenBuffer().width, 0);
}

TEST(Screen, SameModeAgainChangesNothing) {
  Machine m;
  m.screen(12);
  m.view(10, 10, 100, 100, 3, 4);
  m.draw("S8 TA45 C5 BM7,9");
  // Gives scale, turn, colour and pen values that a reset would change, so one that slipped in
  // would show below.
  GraphicsState before = m.graphics();
  // State and pixels are copied by value; references would follow the machine and the comparisons
  // would prove nothing.
  Pixels picture = m.screenBuffer().pixels;
  m.screen(12);
  EXPECT_EQ(m.screenBuffer().pixels, picture);
  EXPECT_EQ(m.graphics().penX, before.penX);
  EXPECT_EQ(m.graphics().scale, 8);
  EXPECT_EQ(m.graphics().turnDegrees, 45);
  EXPECT_EQ(m.graphics().colour, 5);
  EXPECT_TRUE(m.graphics().viewport.set);
}

TEST(Screen, RealChangeClearsAndResets) {
  Machine m;
  m.screen(13);
  m.view(10, 10, 100, 100, 3, 4);
  m.draw("S8 TA45 C5 BM7,9");
  m.screen(12);
  const GraphicsState& g = m.graphics();
  EXPECT_EQ(g.scale, 0);
  EXPECT_FALSE(g.turnSet);
  EXPECT_FALSE(g.viewport.set);
  // An unset viewport still holds usable bounds: the whole screen, with an inclusive right edge of
  // 640 - 1 = 639.
  EXPECT_EQ(g.viewport.right, 639);
  EXPECT_EQ(g.penX, 320);
  EXPECT_EQ(g.penY, 240);
  for (uint8_t p : m.screenBuffer().pixels) ASSERT_EQ(p, 0);
}

// Every new picture starts black, also where its buffer takes the place of one just painted
// all over, of the same size or another.
TEST(Screen, ANewPictureIsBlackAfterAPaintedOne) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> pictures;  // mode, or 0 and a canvas of side n
  };
  const std::vector<Case> cases = {
      {"12, 13, 12", {{12, 0}, {13, 0}, {12, 0}}},
      {"13, 12, 13", {{13, 0}, {12, 0}, {13, 0}}},
      {"canvas, canvas of the same size", {{0, 700}, {0, 700}}},
      {"canvas, 12, a smaller canvas", {{0, 900}, {12, 0}, {0, 300}}},
      {"12, a larger canvas", {{12, 0}, {0, 1000}}},
  };
  for (const Case& c : cases) {
    Machine m;
    for (const auto& [mode, side] : c.pictures) {
      // Mode 0 serves here as the mark for a canvas, so these cases cannot ask for the text screen
      // itself.
      if (mode)
        m.screen(mode);
      else
        m.canvas(side, side);
      // The check comes before the painting. Each picture is then filled with colour 7, so
      // anything the next one kept of the old buffer would be a nonzero pixel.
      for (uint8_t p : m.screenBuffer().pixels) ASSERT_EQ(p, 0) << c.what;
      const Screen& s = m.screenBuffer();
      m.line(0, 0, s.width - 1, s.height - 1, 7, LineStyle::FilledBox);
      // The last byte shows that the fill reached the end of the buffer; a partly painted one
      // would make the next check weaker.
      ASSERT_EQ(m.screenBuffer().pixels.back(), 7) << c.what;
    }
  }
}

TEST(Screen, UnavailableModeIsError5AndChangesNothing) {
  MachineConfig config;
  config.modes = {12};
  Machine m(config);
  m.screen(12);
  m.pset(5, 5, 9);
  // 13 is a mode the default machine accepts; it is refused here because config.modes lists only
  // 12.
  for (int mode : {13, 1, 7, 9, -1}) {
    try {
      m.screen(mode);
      // Reached only if SCREEN did not throw. The explicit catch is there because EXPECT_THROW
      // checks the type but not the error number.
      ADD_FAILURE() << mode;
    } catch (const BasicError& e) {
      EXPECT_EQ(e.number(), 5);
    }
  }
  EXPECT_EQ(m.screenMode(), 12);
  EXPECT_EQ(m.screenBuffer().at(5, 5), 9);
  // With no graphics modes configured, SCREEN 0 must still work, while 12 now fails.
  config.modes = {};
  Machine text(config);
  text.screen(0);  // always there
  EXPECT_THROW(text.screen(12), BasicError);
}

TEST(Screen, GraphicsStatementsOnTheTextScreenAreError5) {
  Machine m;
  auto expect5 = [](auto&& statement) {
    try {
      statement();
      ADD_FAILURE();
    } catch (const BasicError& e) {
      EXPECT_EQ(e.number(), 5);
    }
  };
  expect5([&] { m.pset(1, 1, 1); });
  // The two overloads differ in meaning: two coordinates read a pixel's colour, a single number
  // reads a pen coordinate. Both need a graphics screen.
  expect5([&] { m.point(1.0, 1.0); });
  expect5([&] { m.point(0); });
  expect5([&] { m.line(0, 0, 1, 1, 1); });
  expect5([&] { m.view(0, 0, 1, 1, 1, 1); });
  expect5([&] { m.view(); });
  // Even an empty macro is refused, so the screen check does not depend on there being anything to
  // draw.
  expect5([&] { m.draw(""); });
  m.cls();  // clears the text screen
}

TEST(Screen, Palettes) {
  const auto& p16 = palette16();
  EXPECT_EQ(p16[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(p16[1], (Rgb{0, 0, 170}));
  EXPECT_EQ(p16[6], (Rgb{170, 85, 0}));
  EXPECT_EQ(p16[7], (Rgb{170, 170, 170}));
  EXPECT_EQ(p16[8], (Rgb{85, 85, 85}));
  EXPECT_EQ(p16[9], (Rgb{85, 85, 255}));
  EXPECT_EQ(p16[14], (Rgb{255, 255, 85}));
  EXPECT_EQ(p16[15], (Rgb{255, 255, 255}));
  const auto& p256 = palette256();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p256[i], p16[i]) << i;
  EXPECT_EQ(p256[16], (Rgb{0, 0, 0}));
  // The numbers noted beside these entries are 6-bit levels, and each result fits level * 255 / 63
  // with the fraction dropped: 5 gives 20.2, so 20, and 16 gives 64.8, so 64. Rounding to nearest
  // would give 65 and fail.
  EXPECT_EQ(p256[17], (Rgb{20, 20, 20}));  // 6-bit 5
  EXPECT_EQ(p256[31], (Rgb{255, 255, 255}));
  EXPECT_EQ(p256[32], (Rgb{0, 0, 255}));
  EXPECT_EQ(p256[33], (Rgb{64, 0, 255}));  // 16
  EXPECT_EQ(p256[40], (Rgb{255, 0, 0}));
  EXPECT_EQ(p256[44], (Rgb{255, 255, 0}));
  EXPECT_EQ(p256[48], (Rgb{0, 255, 0}));
  EXPECT_EQ(p256[55], (Rgb{0, 64, 255}));
  EXPECT_EQ(p256[56], (Rgb{125, 125, 255}));  // 31
  EXPECT_EQ(p256[80], (Rgb{182, 182, 255}));  // 45
  EXPECT_EQ(p256[104], (Rgb{0, 0, 113}));     // 28
  EXPECT_EQ(p256[128], (Rgb{56, 56, 113}));   // 14
  EXPECT_EQ(p256[176], (Rgb{0, 0, 64}));      // 16
  EXPECT_EQ(p256[224], (Rgb{44, 44, 64}));    // 11
  EXPECT_EQ(p256[247], (Rgb{44, 48, 64}));    // 11, 12, 16
  for (int i = 248; i < 256; ++i) EXPECT_EQ(p256[i], (Rgb{0, 0, 0}));
  Machine m;
  m.screen(13);
  EXPECT_EQ(m.screenBuffer().palette, p256);
  m.screen(12);
  EXPECT_EQ(m.screenBuffer().palette, p16);
}

TEST(Screen, ClsClearsTheViewportAndResets) {
  Machine m;
  m.screen(12);
  m.line(0, 0, 639, 479, 4, LineStyle::FilledBox);
  // With -1 for both fill and frame, VIEW paints nothing: the pixels just outside keep colour 4
  // below.
  m.view(100, 100, 199, 149, -1, -1);
  m.draw("S8 TA30 C3");
  m.cls();
  EXPECT_EQ(m.screenBuffer().at(100, 100), 0);
  EXPECT_EQ(m.screenBuffer().at(199, 149), 0);
  EXPECT_EQ(m.screenBuffer().at(99, 100), 4);
  EXPECT_EQ(m.screenBuffer().at(200, 149), 4);
  EXPECT_EQ(m.graphics().scale, 0);
  EXPECT_FALSE(m.graphics().turnSet);
  EXPECT_EQ(m.graphics().colour, 15);
  // The pen returns to the viewport's centre, counted from its own corner: 100 to 199 is 100
  // columns, so 50, and 100 to 149 is 50 rows, so 25.
  EXPECT_EQ(m.point(0), 50.0f);
  EXPECT_EQ(m.point(1), 25.0f);
}

TEST(Screen, ViewFillsFramesAndMovesTheOrigin) {
  Machine m;
  m.screen(12);
  m.view(200, 150, 100, 100, 2, 14);  // corners in any order
  const Screen& s = m.screenBuffer();
  // at() takes screen coordinates whatever the viewport, while point() with two numbers counts
  // from the viewport's corner.
  EXPECT_EQ(s.at(100, 100), 2);
  EXPECT_EQ(s.at(200, 150), 2);
  EXPECT_EQ(s.at(99, 99), 14);
  EXPECT_EQ(s.at(201, 151), 14);
  EXPECT_EQ(s.at(150, 99), 14);
  EXPECT_EQ(s.at(98, 98), 0);
  EXPECT_EQ(m.point(0.0, 0.0), 2);    // origin at the top left corner
  EXPECT_EQ(m.point(-1.0, 0.0), -1);  // the frame lies outside
  // Column 101 is screen column 201, one past the right edge at 200, where the frame is.
  EXPECT_EQ(m.point(101.0, 0.0), -1);
  EXPECT_EQ(m.point(0), 50.0f);
  EXPECT_EQ(m.point(1), 25.0f);
  m.view();
  EXPECT_EQ(m.point(99.0, 99.0), 14);  // the picture stays
  EXPECT_EQ(m.point(0), 320.0f);
  // Column 640 is one past the last, 639, and VIEW throws instead of clipping the corner.
  EXPECT_THROW(m.view(0, 0, 640, 10, 1, 1), BasicError);
  m.view(0, 0, 639, 479, 1, 2);  // the frame lies off the screen: only the fill shows
  EXPECT_EQ(m.point(0.0, 0.0), 1);
  EXPECT_EQ(m.point(639.0, 479.0), 1);
}

TEST(Screen, PsetAndPointRoundHalvesToEven) {
  Machine m;
  m.screen(12);
  // Halves go to the even neighbour: 10.5 becomes 10, but 11.5 becomes 12.
  m.pset(10.5, 11.5, 9);
  EXPECT_EQ(m.screenBuffer().at(10, 12), 9);
  EXPECT_EQ(m.point(0), 10.0f);
  EXPECT_EQ(m.point(1), 12.0f);
  EXPECT_EQ(m.graphics().penFracX, 128);
  EXPECT_EQ(m.point(9.5, 12.4), 9);
  EXPECT_EQ(m.point(10.5, 12.5), 9);
  // 11.5 rounds to 12, so this reads pixel (12, 12), which was never set.
  EXPECT_EQ(m.point(11.5, 12.0), 0);
  EXPECT_EQ(m.graphics().penX, 10);  // POINT leaves the pen
  // The range is checked after rounding: 32767.5 goes to the even 32768, one more than a 16-bit
  // integer holds, and -32768.6 goes to -32769. Both give error 6.
  for (double beyond : {32767.5, -32768.6, 1e9}) {
    try {
      m.pset(beyond, 0, 1);
      ADD_FAILURE() << beyond;
    } catch (const BasicError& e) {
      EXPECT_EQ(e.number(), 6) << beyond;
    }
  }
  EXPECT_EQ(m.graphics().penX, 10);  // nothing changed
  EXPECT_EQ(m.graphics().colour, 9);
  try {
    // Only 0 and 1 are used as pen selectors in these tests; 2 is an illegal function call, not an
    // overflow.
    m.point(2);
    ADD_FAILURE();
  } catch (const BasicError& e) {
    EXPECT_EQ(e.number(), 5);
  }
}

TEST(Screen, PsetColoursBeyondTheModeCountAsTheHighest) {
  Machine m;
  m.screen(12);
  // Colours are clamped, not masked: 16 shows as 15, where keeping the low four bits would give 0.
  // Negative numbers also count as the highest colour.
  struct {
    int given, shown;
  } const cases12[] = {{0, 0}, {15, 15}, {16, 15}, {255, 15}, {-1, 15}, {-200, 15}};
  for (auto c : cases12) {
    m.pset(1, 1, c.given);
    EXPECT_EQ(m.screenBuffer().at(1, 1), c.shown) << c.given;
    EXPECT_EQ(m.graphics().colour, c.shown) << c.given;
  }
  m.screen(13);
  struct {
    int given, shown;
  } const cases13[] = {{200, 200}, {255, 255}, {256, 255}, {-1, 255}};
  for (auto c : cases13) {
    m.pset(1, 1, c.given);
    EXPECT_EQ(m.screenBuffer().at(1, 1), c.shown) << c.given;
  }
}

// A text that starts outside the viewport: POINT -1, PSET with -1 draws nothing and does not
// fail, the pen moves, the glyph's lines are clipped.
TEST(Screen, PenSetOutsideTheViewport) {
  Machine m;
  m.screen(12);
  m.view(100, 100, 299, 199, -1, -1);
  // Viewport column -10 is screen column 90, left of the edge at 100, so there is no colour to
  // read.
  int c = m.point(-10.0, 20.0);
  EXPECT_EQ(c, -1);
  m.pset(-10, 20, c);
  EXPECT_EQ(m.point(0), -10.0f);
  EXPECT_EQ(m.point(1), 20.0f);
  // Viewport row 20 is screen row 120. Inside the viewport a colour of -1 would have drawn 15.
  for (int x = 0; x < 640; ++x) ASSERT_EQ(m.screenBuffer().at(x, 120), 0);
  // The line runs from viewport column -10 to 10, which is screen 90 to 110. Clipping leaves 100
  // to 110, and the pen's start outside does not shift the part that shows.
  m.draw("C4 R20");
  EXPECT_EQ(m.screenBuffer().at(99, 120), 0);
  EXPECT_EQ(m.screenBuffer().at(100, 120), 4);
  EXPECT_EQ(m.screenBuffer().at(110, 120), 4);
  EXPECT_EQ(m.screenBuffer().at(111, 120), 0);
}

TEST(Screen, LineBoxesAndPen) {
  Machine m;
  m.screen(12);
  m.line(10, 10, 20, 15, 3, LineStyle::Box);
  const Screen& s = m.screenBuffer();
  EXPECT_EQ(s.at(10, 10), 3);
  EXPECT_EQ(s.at(20, 15), 3);
  EXPECT_EQ(s.at(15, 10), 3);
  EXPECT_EQ(s.at(20, 12), 3);
  EXPECT_EQ(s.at(15, 12), 0);
  // LINE leaves the pen at its second point, for a box the opposite corner.
  EXPECT_EQ(m.point(0), 20.0f);
  EXPECT_EQ(m.point(1), 15.0f);
  EXPECT_EQ(m.graphics().colour, 15);  // LINE leaves the current colour
  // The corners come in reverse order. Both edges belong to the box, so it covers columns 25 to 30
  // and rows 20 to 30, 6 by 11 pixels; counting over the whole picture also catches strays.
  m.line(30, 30, 25, 20, 5, LineStyle::FilledBox);
  int filled = 0;
  for (uint8_t p : s.pixels) filled += p == 5;
  EXPECT_EQ(filled, 6 * 11);
  // Without a style LINE draws a plain line, both end points included.
  m.line(0, 0, 5, 0, 7);
  for (int x = 0; x <= 5; ++x) EXPECT_EQ(s.at(x, 0), 7);
  EXPECT_EQ(s.at(6, 0), 0);
}

}  // namespace
}  // namespace vecfont
