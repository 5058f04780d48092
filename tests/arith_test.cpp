// Conversions to 16-bit integers, sums, INT/SIN/COS and the random number generator.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vecfont/services/arith.h"
#include "vecfont/services/errors.h"

#include "test_support.h"

namespace vecfont {
namespace {

using ::vecfont::testing::errorOf;

TEST(ToInteger, RoundsToNearestHalvesToEven) {
  struct Case {
    double in;
    int16_t out;
  };
  const Case cases[] = {
      {0.5, 0},           {1.5, 2},         {2.5, 2},     {-0.5, 0},
      {-1.5, -2},         {-2.5, -2},       {0.49999, 0}, {0.50001, 1},
      {-0.50001, -1},     {2.4, 2},         {-2.6, -3},   {32767.4, 32767},
      {-32768.5, -32768}, {32766.5, 32766}, {7.0, 7},     {1e-300, 0},
      {-1e-300, 0},       {-0.75, -1},      {-7.0, -7},   {-32768.4, -32768},
      {-3.5, -4},         {-4.5, -4},       {-3.49, -3},  {32767.49999, 32767},
  };
  for (const Case& c : cases) EXPECT_EQ(toInteger(c.in), c.out) << c.in;
}

TEST(ToInteger, OutsideTheRangeIsOverflow) {
  for (double v :
       {32767.5, 32768.0, -32768.51, -32769.0, 1e10, std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(errorOf([&] { toInteger(v); }), kOverflow) << v;
}

TEST(Add16, SumsWithinRangeElseOverflow) {
  EXPECT_EQ(add16(32766, 1), 32767);
  EXPECT_EQ(add16(-32767, -1), -32768);
  EXPECT_EQ(errorOf([] { add16(32767, 1); }), kOverflow);
  EXPECT_EQ(errorOf([] { add16(-32768, -1); }), kOverflow);
}

TEST(BasicFunctions, IntFloorsAndSinCosAreSingles) {
  EXPECT_EQ(basicInt(2.7f), 2.0f);
  EXPECT_EQ(basicInt(-2.1f), -3.0f);
  EXPECT_EQ(basicInt(-3.0f), -3.0f);
  EXPECT_EQ(basicSin(1.0f), std::sin(1.0f));
  EXPECT_EQ(basicCos(1.0f), std::cos(1.0f));
  EXPECT_NEAR(basicSin(3.14159265f / 2), 1.0f, 1e-6f);
}

TEST(Random, StartsAtItsStateAndRandomizeTenSetsTheMiddleBits) {
  Random random;
  EXPECT_EQ(random.state(), 0x50000u);
  random.randomize(10);
  EXPECT_EQ(random.state(), 0x402400u);
  // The first states, worked out by hand from s := (s * 0x43FD43FD + 0xC39EC3) mod 2^24.
  for (uint32_t expected : {0x9332C3u, 0x3CD27Au, 0x878F55u}) {
    EXPECT_EQ(random.rnd(), static_cast<float>(expected) / 16777216.0f);
    EXPECT_EQ(random.state(), expected);
  }
}

TEST(Random, RandomizeKeepsTheLowByteAndMixesTheUpperWords) {
  Random random;
  random.rnd();  // some state with a low byte of its own
  const uint32_t low = random.state() & 0xFF;
  random.randomize(-1.5);  // 0xBFF8000000000000: 0xBFF8 ^ 0x0000
  EXPECT_EQ(random.state(), 0xBFF800u | low);
  random.randomize(1.0 / 3.0);  // 0x3FD5555555555555: 0x3FD5 ^ 0x5555
  EXPECT_EQ(random.state(), ((0x3FD5u ^ 0x5555u) << 8) | low);
}

// The whole chain the demonstration's random colours take: RANDOMIZE 10, RND * 15 as a single,
// stored into an integer.
TEST(Random, ColoursAfterRandomizeTen) {
  Random random;
  random.randomize(10);
  for (int i = 0; i < 10; ++i) random.rnd();
  std::vector<int> colours;
  for (int i = 0; i < 10; ++i) colours.push_back(toInteger(random.rnd() * 15.0f));
  EXPECT_EQ(colours, (std::vector<int>{9, 10, 11, 6, 8, 3, 10, 14, 6, 14}));
}

TEST(Random, ValuesStayBelowOne) {
  Random random;
  for (int i = 0; i < 100000; ++i) {
    const float r = random.rnd();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
  }
}

}  // namespace
}  // namespace vecfont
