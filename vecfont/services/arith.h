// The BASIC run time's arithmetic: 16-bit integers, single-precision reals, conversions,
// and the random number generator.
#pragma once

#include <cstdint>

namespace vecfont {

// A real stored into a 16-bit integer: nearest, halves to even (0.5 -> 0, 2.5 -> 2,
// -2.5 -> -2). Outside -32768..32767 (and NaN): error 6 "Overflow".
int16_t toInteger(double value);

// INT: the largest whole number not above x, as a single.
float basicInt(float x);

// SIN and COS of a single, in radians, computed in single precision.
float basicSin(float x);
float basicCos(float x);

// 16-bit integer sum a + b; a result outside -32768..32767 is error 6 "Overflow".
int16_t add16(int32_t a, int32_t b);

// RND and RANDOMIZE: a 24-bit linear congruential generator.
class Random {
 public:
  static constexpr uint32_t kStartState = 0x50000;

  // RANDOMIZE n: bits 8..23 of the state become the exclusive or of the two upper 16-bit
  // words of n as an IEEE double; the low byte of the state is kept.
  void randomize(double seed);
  // RND: the next number in [0, 1).
  float rnd();
  uint32_t state() const noexcept { return state_; }

 private:
  uint32_t state_ = kStartState;
};

}  // namespace vecfont
