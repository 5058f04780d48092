// XOUTTEXT: copies, positions and colours of the four effects, the plain drawing of every other
// effect number, and the write-backs. The fixture glyph 'P' sets one pixel at the pen without
// moving it, so each copy shows as one pixel at its start point.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "tests/toolbox_fixture.h"

#include "test_support.h"

namespace vecfont {
namespace {

using testing::FixtureMachine;
using Offset = std::pair<int, int>;
using Picture = std::map<Offset, int>;  // offset from (x, y) -> colour

using ::vecfont::testing::errorOf;

// The pixels around (x, y) that are not 0.
Picture around(FixtureMachine& f, int x, int y) {
  Picture picture;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx)
      if (int c = f.pixel(x + dx, y + dy); c > 0) picture[{dx, dy}] = c;
  return picture;
}

// The offsets of the copies k = 0 to 9 of effects 3 and 4 (SIN(k) and COS(k) times the
// radius, rounded halves to even), for an even y. An odd y moves the first copy.
const std::vector<Offset> kSmallRadius = {{0, 2},  {1, 1}, {1, -1}, {0, -1}, {-1, -1},
                                          {-1, 0}, {0, 1}, {1, 1},  {1, 0},  {1, -1}};
const std::vector<Offset> kLargeRadius = {{0, 2},  {2, 1},  {2, -1}, {0, -2}, {-2, -2},
                                          {-2, 1}, {-1, 2}, {2, 2},  {2, 0},  {1, -2}};

struct RadiusCase {
  int16_t size;
  int16_t y;
  std::vector<Offset> offsets;
};

std::vector<RadiusCase> radiusCases() {
  auto odd = [](std::vector<Offset> offsets, int firstDy) {
    offsets[0].second = firstDy;
    return offsets;
  };
  return {
      {12, 100, kSmallRadius}, {12, 101, odd(kSmallRadius, 1)}, {0, 100, kSmallRadius},
      {13, 100, kLargeRadius}, {13, 101, odd(kLargeRadius, 3)}, {40, 100, kLargeRadius},
  };
}

TEST(XOUTTEXT, RoundedDrawsNineCopiesAroundThePoint) {
  for (const RadiusCase& c : radiusCases()) {
    FixtureMachine f;
    int16_t x = 200, y = c.y, size = c.size, colour = 11;
    XOUTTEXT(f.tb, "P", x, y, size, colour, 0, 3);
    Picture expected;
    for (int k = 0; k <= 8; ++k) expected[c.offsets[static_cast<size_t>(k)]] = 11;
    EXPECT_EQ(around(f, 200, c.y), expected) << "size " << c.size << " y " << c.y;
    // The pen stands where the last copy (k = 8) ended; x and y are unchanged.
    EXPECT_EQ(f.penX(), 200 + c.offsets[8].first);
    EXPECT_EQ(f.penY(), c.y + c.offsets[8].second);
    EXPECT_EQ((std::vector<int>{x, y, size, colour}),
              (std::vector<int>{200, c.y, c.size == 0 ? 4 : c.size, 11}));
  }
}

TEST(XOUTTEXT, RandomColoursDrawTenCopiesEachInTheNextRandomColour) {
  for (const RadiusCase& c : radiusCases()) {
    FixtureMachine f;
    f.m.randomize(10);
    Random reference;
    reference.randomize(10);
    int16_t colour = 99;
    XOUTTEXT(f.tb, "P", 300, c.y, c.size, colour, 0, 4);
    Picture expected;  // later copies lie over earlier ones
    int last = -1;
    for (int k = 0; k <= 9; ++k) {
      last = toInteger(reference.rnd() * 15.0f);
      expected[c.offsets[static_cast<size_t>(k)]] = last;
    }
    std::erase_if(expected, [](const auto& entry) { return entry.second == 0; });
    EXPECT_EQ(around(f, 300, c.y), expected) << "size " << c.size << " y " << c.y;
    EXPECT_EQ(colour, last);  // the tenth random colour; the caller's is never drawn
    EXPECT_EQ(f.m.random().state(), reference.state()) << "exactly ten numbers taken";
    EXPECT_EQ(f.penX(), 300 + c.offsets[9].first);
  }
}

TEST(XOUTTEXT, RandomColoursRepeatAfterTheSameSeed) {
  auto colours = [] {
    FixtureMachine f;
    f.m.randomize(10);
    XOUTTEXT(f.tb, "P", 300, 100, 12, 1, 0, 4);
    return around(f, 300, 100);
  };
  EXPECT_EQ(colours(), colours());
}

TEST(XOUTTEXT, BoldAddsACopyOnePixelToTheRight) {
  FixtureMachine f;
  int16_t x = 50, y = 60, colour = 10;
  XOUTTEXT(f.tb, "P", x, y, 4, colour, 0, 1);
  EXPECT_EQ(around(f, 50, 60), (Picture{{{0, 0}, 10}, {{1, 0}, 10}}));
  EXPECT_EQ(x, 50);
  EXPECT_EQ(colour, 10);
}

TEST(XOUTTEXT, ShadowSwapsThePaletteHalvesAndMovesTheCopy) {
  const std::vector<std::pair<int16_t, int16_t>> cases = {{7, 15}, {12, 4}, {0, 8},
                                                          {8, 0},  {15, 7}, {1, 9}};
  for (auto [colourIn, shadow] : cases) {
    FixtureMachine f;
    int16_t x = 100, y = 200, colour = colourIn;
    XOUTTEXT(f.tb, "P", x, y, 4, colour, 0, 2);
    Picture expected{{{2, 2}, shadow}};
    if (colourIn != 0) expected[{0, 0}] = colourIn;
    if (shadow == 0) expected.erase({2, 2});
    EXPECT_EQ(around(f, 100, 200), expected) << colourIn;
    EXPECT_EQ((std::vector<int>{x, y, colour}), (std::vector<int>{102, 202, shadow}));
  }
}

TEST(XOUTTEXT, CopiesThatLandOnMinusOneContinueOnlyWhereMeantTo) {
  {
    // Bold from x -2: the second copy starts at x -1, i.e. at the end of the first copy.
    FixtureMachine f;
    int16_t x = -2;
    XOUTTEXT(f.tb, "A", x, 30, 4, 15, 0, 1);
    EXPECT_EQ(f.penX(), -2 + 8 + 8);
    EXPECT_EQ(x, -2);
  }
  {
    // Shadow from x -3: likewise, and the caller's x receives the pen's x of that moment.
    FixtureMachine f;
    int16_t x = -3, y = 30;
    XOUTTEXT(f.tb, "A", x, y, 4, 15, 0, 2);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 32);
    EXPECT_EQ(f.penX(), 13);
  }
  for (int16_t effect : {3, 4}) {
    // From x 0 the copies k = 4 and 5 compute x -1 and are drawn at 0, not continued from
    // the end of the copy before (which would put them at x 8).
    FixtureMachine f;
    f.m.randomize(3);
    XOUTTEXT(f.tb, "PA", 0, 100, 4, 14, 0, effect);
    for (int y = 95; y <= 105; ++y) EXPECT_EQ(f.pixel(8, y), 0) << "effect " << effect;
    if (effect == 3) {
      EXPECT_EQ(f.pixel(0, 99), 14);
      EXPECT_EQ(f.pixel(0, 100), 14);
    }
  }
}

TEST(XOUTTEXT, OtherEffectNumbersDrawPlainlyAsOUTTEXT) {
  for (int16_t effect : {0, 5, 255}) {
    FixtureMachine plain, effectful;
    plain.m.pset(40, 50, 0);
    effectful.m.pset(40, 50, 0);
    int16_t x1 = -1, y1 = -1, size1 = 0, x2 = -1, y2 = -1, size2 = 0;
    OUTTEXT(plain.tb, "VAV", x1, y1, size1, 12, 30);
    XOUTTEXT(effectful.tb, "VAV", x2, y2, size2, 12, 30, effect);
    EXPECT_EQ(effectful.m.screenBuffer().pixels, plain.m.screenBuffer().pixels) << effect;
    EXPECT_EQ((std::vector<int>{x2, y2, size2}), (std::vector<int>{x1, y1, size1}));
    EXPECT_EQ(effectful.penX(), plain.penX());
  }
}

TEST(XOUTTEXT, EffectNumbersOutside0To255AreRefusedBeforeDrawing) {
  for (int16_t effect : {-1, 256, -32768, 32767}) {
    FixtureMachine f;
    f.m.pset(70, 80, 0);
    int16_t x = -1, y = -1, size = 0;
    EXPECT_EQ(errorOf([&] { XOUTTEXT(f.tb, "VVV", x, y, size, 15, 0, effect); }),
              kIllegalFunctionCall);
    EXPECT_EQ(x, 70);  // the continuation write-backs come first
    EXPECT_EQ(y, 80);
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(around(f, 70, 80).empty());
  }
}

TEST(XOUTTEXT, SixteenBitAdditionsOverflow) {
  struct Case {
    int16_t x, colour, effect;
  };
  for (const Case& c : std::vector<Case>{{32767, 1, 1}, {32766, 1, 2}, {10, -32768, 2}}) {
    FixtureMachine f;
    EXPECT_EQ(errorOf([&] { XOUTTEXT(f.tb, "", c.x, 10, 4, c.colour, 0, c.effect); }), kOverflow)
        << c.x << " " << c.colour << " " << c.effect;
  }
}

}  // namespace
}  // namespace vecfont
