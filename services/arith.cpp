// Conversions, 16-bit sums and the random number generator.
#include "services/arith.h"

#include <cmath>

namespace vecfont {

int16_t toInteger(double value) { return static_cast<int16_t>(std::nearbyint(value)); }
float basicInt(float x) { return std::floor(x); }
float basicSin(float x) { return std::sin(x); }
float basicCos(float x) { return std::cos(x); }
int16_t add16(int32_t a, int32_t b) { return static_cast<int16_t>(a + b); }
void Random::randomize(double) {}
float Random::rnd() { return 0; }

}  // namespace vecfont
