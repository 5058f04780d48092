// OUTTEXT, CIRCTEXT and SINTEXT on the fixture font steps.VEC, whose glyphs are blind moves of
// known advances, so that pen positions, settings and write-backs are exact numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolbox_fixture.h"

#include "test_support.h"

namespace vecfont {
namespace {

using testing::FixtureMachine;

using ::vecfont::testing::errorOf;

TEST(OUTTEXT, PenAdvancesByTheGlyphsScaledBySize) {
  struct Case {
    const char* text;
    int16_t size;
    int endX;
  };
  // A 8, B 3, blank 4, E empty: an empty glyph neither draws nor advances.
  for (const Case& c : std::vector<Case>{{"AB", 4, 111},
                                         {"AB", 8, 122},
                                         {"A B", 4, 115},
                                         {"AEB", 4, 111},
                                         {"", 4, 100},
                                         {"EEE", 12, 100}}) {
    FixtureMachine f;
    OUTTEXT(f.tb, c.text, 100, 50, c.size, 9, 0);
    EXPECT_EQ(f.penX(), c.endX) << c.text << " at size " << c.size;
    EXPECT_EQ(f.penY(), 50) << c.text;
  }
}

TEST(OUTTEXT, LeavesScaleColourAndTurnAngleSet) {
  FixtureMachine f;
  OUTTEXT(f.tb, "", 30, 40, 8, 13, 45);  // an empty text still makes the three settings
  EXPECT_EQ(f.penX(), 30);
  EXPECT_EQ(f.penY(), 40);
  EXPECT_EQ(f.m.graphics().scale, 8);
  EXPECT_EQ(f.m.graphics().colour, 13);
  EXPECT_TRUE(f.m.graphics().turnSet);
  EXPECT_EQ(f.m.graphics().turnDegrees, 45);
  // A DRAW of the caller's own inherits them: a line of 10 units at 45 degrees, scaled by 2.
  f.m.draw("R10");
  EXPECT_NEAR(f.penX(), 30 + 14, 1);
  EXPECT_NEAR(f.penY(), 40 - 14, 1);
  EXPECT_EQ(f.pixel(37, 33), 13);
}

TEST(OUTTEXT, DrawsInTheColourAndDoesNotTouchTheStartPixel) {
  FixtureMachine f;
  f.m.pset(57, 70, 5);
  OUTTEXT(f.tb, "BV", 57, 70, 4, 12, 0);  // V: a stroke from x 60 to 64
  EXPECT_EQ(f.pixel(57, 70), 5);          // setting the pen changes no pixel
  for (int x = 60; x <= 64; ++x) EXPECT_EQ(f.pixel(x, 70), 12) << x;
  EXPECT_EQ(f.pixel(65, 70), 0);
  EXPECT_EQ(f.penX(), 64);
}

TEST(OUTTEXT, ContinuationRuleAndWriteBacks) {
  FixtureMachine f;
  int16_t x = 100, y = 50, size = 0, colour = 9, angle = 0;
  OUTTEXT(f.tb, "AB", x, y, size, colour, angle);
  EXPECT_EQ(size, 4);  // 0 means 4, written back
  EXPECT_EQ(f.penX(), 111);

  // Both -1: the second text continues the first; the caller's variables get the pen.
  int16_t x2 = -1, y2 = -1, size2 = 4;
  OUTTEXT(f.tb, "A", x2, y2, size2, colour, angle);
  EXPECT_EQ(x2, 111);
  EXPECT_EQ(y2, 50);
  EXPECT_EQ(f.penX(), 119);

  // Only x -1: the text starts at the pen's x and at the given y.
  int16_t x3 = -1, y3 = 40;
  OUTTEXT(f.tb, "B", x3, y3, size2, colour, angle);
  EXPECT_EQ(x3, 119);
  EXPECT_EQ(y3, 40);
  EXPECT_EQ(f.penX(), 122);
  EXPECT_EQ(f.penY(), 40);
  // Text, colour and angle are never written.
  EXPECT_EQ(colour, 9);
  EXPECT_EQ(angle, 0);
}

TEST(OUTTEXT, AngleTurnsTheTextCounterClockwise) {
  FixtureMachine f;
  OUTTEXT(f.tb, "AB", 200, 200, 8, 15, 90);  // 22 pixels upwards
  EXPECT_EQ(f.penX(), 200);
  EXPECT_EQ(f.penY(), 178);
  OUTTEXT(f.tb, "AB", 200, 200, 4, 15, 180);  // right to left
  EXPECT_EQ(f.penX(), 189);
  EXPECT_EQ(f.penY(), 200);
}

TEST(OUTTEXT, StartOutsideTheViewportIsClippedNotRefused) {
  FixtureMachine f;
  f.m.view(100, 100, 199, 199, 0, -1);
  OUTTEXT(f.tb, "VVV", -10, 20, 4, 14, 0);  // strokes from -10 to 2 in viewport coordinates
  EXPECT_EQ(f.penX(), 2);
  EXPECT_EQ(f.pixel(0, 20), 14);
  EXPECT_EQ(f.pixel(2, 20), 14);
  EXPECT_EQ(f.m.screenBuffer().at(99, 120), 0);  // nothing left of the viewport
}

TEST(OUTTEXT, RefusalsOfTheGraphicsServices) {
  {
    FixtureMachine f;
    EXPECT_EQ(errorOf([&] { OUTTEXT(f.tb, "A", 10, 10, 256, 15, 0); }), kIllegalFunctionCall);
    EXPECT_EQ(errorOf([&] { OUTTEXT(f.tb, "A", 10, 10, -4, 15, 0); }), kIllegalFunctionCall);
    EXPECT_EQ(errorOf([&] { OUTTEXT(f.tb, "A", 10, 10, 4, 15, 361); }), kIllegalFunctionCall);
  }
  {
    // The invalid glyph '!' is refused when drawn; what was drawn before it stays.
    FixtureMachine f;
    EXPECT_EQ(errorOf([&] { OUTTEXT(f.tb, "V!V", 10, 10, 4, 11, 0); }), kIllegalFunctionCall);
    EXPECT_EQ(f.pixel(14, 10), 11);
    EXPECT_EQ(f.pixel(16, 10), 0);
  }
  {
    FixtureMachine f;
    f.m.screen(0);
    EXPECT_EQ(errorOf([&] { OUTTEXT(f.tb, "A", 10, 10, 4, 15, 0); }), kIllegalFunctionCall);
  }
}

TEST(ToolboxArguments, VariablesAreWrittenBackConstantsAndExpressionsAreCopies) {
  FixtureMachine f;
  f.m.pset(33, 44, 0);
  // Constants and expressions: every routine compiles with them, and the copies absorb the
  // write-backs.
  const int16_t fixed = -1;
  int16_t base = -1;
  OUTTEXT(f.tb, "A", -1, fixed, 0, 15, 0);
  CIRCTEXT(f.tb, "A", base + 0, -1, 0, 15);
  SINTEXT(f.tb, "A", -1, -1, 0, 15, 0, 0);
  XOUTTEXT(f.tb, "A", -1, -1, 0, 15, 0, 2);
  EXPECT_EQ(fixed, -1);
  EXPECT_EQ(base, -1);

  // Variables: the same calls write back.
  int16_t x = -1, y = -1, size = 0, colour = 15, angle = 0, divisor = 0, largest = 0, effect = 2;
  f.m.pset(33, 44, 0);
  OUTTEXT(f.tb, "A", x, y, size, colour, angle);
  EXPECT_EQ((std::vector<int>{x, y, size}), (std::vector<int>{33, 44, 4}));
  x = y = -1, size = 0;
  CIRCTEXT(f.tb, "A", x, y, size, colour);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(x, 41);
  x = y = -1, size = 0;
  SINTEXT(f.tb, "A", x, y, size, colour, divisor, largest);
  EXPECT_EQ((std::vector<int>{size, divisor, largest}), (std::vector<int>{4, 5, 50}));
  x = 100, y = 200, size = 0;
  XOUTTEXT(f.tb, "A", x, y, size, colour, angle, effect);
  EXPECT_EQ((std::vector<int>{x, y, size, colour}), (std::vector<int>{102, 202, 4, 7}));
}

// A constant that does not fit 16 bits is error 6 before the routine draws anything, as BASIC
// refuses to store it; the ends of the range pass.
TEST(ToolboxArguments, ConstantsOutside16BitsOverflow) {
  const std::vector<std::pair<int, int>> cases = {
      {32767, 0},         {-32768, 0},        {32768, kOverflow},     {-32769, kOverflow},
      {65636, kOverflow}, {65535, kOverflow}, {INT32_MAX, kOverflow}, {INT32_MIN, kOverflow},
  };
  for (const auto& [value, error] : cases) {
    FixtureMachine f;
    f.m.pset(10, 10, 0);
    EXPECT_EQ(errorOf([&] { OUTTEXT(f.tb, "", value, 10, 4, 15, 0); }), error) << value;
    EXPECT_EQ(errorOf([&] { XOUTTEXT(f.tb, "", 10, 10, 4, 15, 0, value); }),
              error ? error : kIllegalFunctionCall)
        << value;  // a fitting effect outside 0..255 is error 5
  }
}

// The turn of glyph i: a text whose i-th character is the invalid glyph '!' stops right after
// that glyph's turn-angle command, so the turn angle in force is the turn of glyph i.
int circTurnOf(int i, int n) {
  FixtureMachine f;
  std::string text(static_cast<size_t>(n), 'E');
  text[static_cast<size_t>(i - 1)] = '!';
  EXPECT_EQ(errorOf([&] { CIRCTEXT(f.tb, text, 100, 100, 4, 15); }), kIllegalFunctionCall);
  return f.m.graphics().turnDegrees;
}

TEST(CIRCTEXT, TurnsGrowBy355OverTheLengthRoundedHalvesToEven) {
  struct Case {
    int n;
    std::vector<std::pair<int, int>> turns;  // glyph i, its turn
  };
  const std::vector<Case> cases = {
      {1, {{1, 355}}},
      {3, {{1, 118}, {2, 236}, {3, 354}}},
      {2, {{1, 178}, {2, 356}}},                        // 177.5 -> 178, 355.5 -> 356
      {10, {{1, 36}, {2, 72}, {5, 180}, {10, 360}}},    // 35.5 -> 36, 71.5 -> 72 ...
      {142, {{1, 2}, {2, 4}, {100, 200}, {142, 284}}},  // 2.5 -> 2, 4.5 -> 4 ...
      {710, {{1, 0}, {355, 0}, {710, 0}}},              // 0.5 -> 0 every time
      {31, {{1, 11}, {31, 341}}},
      {800, {{1, 0}, {800, 0}}},
  };
  for (const Case& c : cases)
    for (auto [i, turn] : c.turns) EXPECT_EQ(circTurnOf(i, c.n), turn) << "n " << c.n << " i " << i;
}

TEST(CIRCTEXT, NineteenGlyphsFailAtTheNineteenthTurn) {
  FixtureMachine f;
  int16_t x = 100, y = 300, size = 0;
  const std::string text(19, 'V');
  EXPECT_EQ(errorOf([&] { CIRCTEXT(f.tb, text, x, y, size, 15); }), kIllegalFunctionCall);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(f.m.graphics().turnDegrees, 18 * 19);  // the 18th glyph's turn stays in force
  EXPECT_EQ(f.pixel(100, 300), 15);                // the first glyph was drawn
  EXPECT_NE(f.penX() * 1000 + f.penY(), 100 * 1000 + 300);
}

TEST(CIRCTEXT, EmptyTextSetsScaleAndColourButNoTurn) {
  FixtureMachine f;
  f.m.draw("TA45");
  int16_t x = -1, y = -1, size = 0;
  CIRCTEXT(f.tb, "", x, y, size, 6);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(x, 320);  // the pen, centred by the mode change
  EXPECT_EQ(y, 240);
  EXPECT_EQ(f.m.graphics().scale, 4);
  EXPECT_EQ(f.m.graphics().colour, 6);
  EXPECT_EQ(f.m.graphics().turnDegrees, 45);
}

// The turn of glyph i does not depend on the length, so a text of i glyphs ends at turn i.
std::vector<int> sinTurns(int16_t divisor, int16_t largest, int count) {
  std::vector<int> turns;
  for (int i = 1; i <= count; ++i) {
    FixtureMachine f;
    SINTEXT(f.tb, std::string(static_cast<size_t>(i), 'E'), 100, 100, 4, 15, divisor, largest);
    turns.push_back(f.m.graphics().turnDegrees);
  }
  return turns;
}

TEST(SINTEXT, TurnsFollowTheSineOfTheGlyphNumber) {
  struct Case {
    int16_t divisor, largest;
    std::vector<int> turns;
  };
  const std::vector<Case> cases = {
      {5, 50, {10, 19, 28, 36, 42, 47, 49, 50}},
      {0, 0, {10, 19, 28, 36, 42, 47, 49, 50}},  // the defaults 5 and 50
      {4, 27, {7, 13, 18, 23, 26, 27, 27, 25}},
      {5, 40, {8, 16, 23, 29, 34, 37, 39, 40}},
      {-5, 50, {-10, -19, -28, -36, -42, -47, -49, -50}},  // mirrored: starts descending
      {5, -50, {-10, -19, -28, -36, -42, -47, -49, -50}},
      {-5, -50, {10, 19, 28, 36, 42, 47, 49, 50}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sinTurns(c.divisor, c.largest, 8), c.turns)
        << "divisor " << c.divisor << " largest " << c.largest;
}

TEST(SINTEXT, DefaultsAreWrittenBackEvenForAnEmptyText) {
  FixtureMachine f;
  f.m.draw("TA30");
  int16_t size = 0, divisor = 0, largest = 0;
  SINTEXT(f.tb, "", 10, 10, size, 15, divisor, largest);
  EXPECT_EQ((std::vector<int>{size, divisor, largest}), (std::vector<int>{4, 5, 50}));
  EXPECT_EQ(f.m.graphics().turnDegrees, 30);  // no turn command for an empty text
}

TEST(SINTEXT, ALargestTurnBeyond360IsRefusedWhereTheWaveReachesIt) {
  FixtureMachine f;
  // SIN(1) * 400 = 337 is accepted, SIN(2) * 400 = 364 is not.
  EXPECT_EQ(errorOf([&] { SINTEXT(f.tb, "VV", 10, 10, 4, 15, 1, 400); }), kIllegalFunctionCall);
  EXPECT_EQ(f.m.graphics().turnDegrees, 337);
}

}  // namespace
}  // namespace vecfont
