// Conversions, 16-bit sums and the random number generator.
#include "vecfont/services/arith.h"

#include <cmath>
#include <cstring>

#include "vecfont/services/errors.h"

namespace vecfont {

// Rounds explicitly rather than through the floating-point rounding mode, which a host
// program may have changed.
int16_t toInteger(double value) {
  // Beyond one past the range no rounding brings a value back into it (NaN fails here too).
  if (!(value > -32769.0 && value < 32768.0)) raiseError(kOverflow);
  // The floor from the conversion, which truncates whatever the rounding mode; the rest is then
  // exact, as the floor lies within a unit of the value. Without branches on the value: which
  // way it rounds is as good as random to a branch predictor.
  auto whole = static_cast<int32_t>(value);
  whole -= static_cast<int32_t>(whole > value);
  const double rest = value - whole;
  whole += static_cast<int32_t>(rest > 0.5) | (static_cast<int32_t>(rest == 0.5) & whole & 1);
  if (whole < -32768 || whole > 32767) raiseError(kOverflow);
  return static_cast<int16_t>(whole);
}

float basicInt(float x) {
  return std::floor(x);
}
float basicSin(float x) {
  return std::sin(x);
}
float basicCos(float x) {
  return std::cos(x);
}

int16_t add16(int32_t a, int32_t b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum < -32768 || sum > 32767) raiseError(kOverflow);
  return static_cast<int16_t>(sum);
}

void Random::randomize(double seed) {
  uint64_t bits;
  std::memcpy(&bits, &seed, sizeof bits);
  const auto mixed = static_cast<uint32_t>(((bits >> 48) ^ (bits >> 32)) & 0xFFFF);
  state_ = (state_ & 0xFF) | (mixed << 8);
}

float Random::rnd() {
  // Unsigned products wrap modulo 2^32, which keeps the low 24 bits exact.
  state_ = (state_ * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
  return static_cast<float>(state_) / 16777216.0f;
}

}  // namespace vecfont
