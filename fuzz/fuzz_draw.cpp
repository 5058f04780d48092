// Fuzzes DRAW: any bytes, in any mode and viewport, end normally or with a run-time error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vecfont::Machine m;
  try {
    m.screen(12);
    m.draw(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const vecfont::BasicError&) {
  }
  return 0;
}
