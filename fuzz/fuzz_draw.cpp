// Fuzzes DRAW: any bytes, in any mode, viewport and pen, end normally or with a run-time
// error; no crash, hang or undefined behaviour (the target runs under ASan and UBSan).
//
// Input: byte 0 the mode (bit 0: 13 else 12) and whether a viewport is set (bit 1), bytes 1..4
// the viewport corners, 5..8 the pen, 9..10 an integer variable, then the macro; a byte 0xFF
// in the macro ends it and the rest becomes a string variable. Both variables are bound before
// the macro runs (handles 1 and 2), so "=\x02\x01\x00" and "X\x03\x02\x00" name them.
//
// A DRAW costs at most its commands (X nested 32 deep repeating them) times the cost of one:
// a line is at most the viewport's diagonal, a fill its whole area. So that an input full of
// fills stays within the fuzzer's time limit under the sanitizers, one with more than two P
// commands runs in a viewport of at most 80x50 pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/machine.h"

// Whether every pixel holds an attribute of the mode. Kept out of the coverage counters: it
// runs over every pixel of every input.
__attribute__((no_sanitize("coverage"))) static bool attributesValid(const vecfont::Screen& s) {
  uint8_t bits = 0;
  for (uint8_t p : s.pixels) bits |= p;
  return bits < s.colours;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 11) return 0;
  vecfont::Machine m;
  const bool mode13 = data[0] & 1;
  const int width = mode13 ? 320 : 640, height = mode13 ? 200 : 480;
  int16_t integer = static_cast<int16_t>(data[9] | data[10] << 8);
  std::string text;
  auto integerRef = m.varptr(integer);
  auto textRef = m.varptr(text);
  std::string_view rest(reinterpret_cast<const char*>(data) + 11, size - 11);
  std::string_view macro = rest.substr(0, rest.find('\xff'));
  if (macro.size() < rest.size()) text = rest.substr(macro.size() + 1);
  int fills = 0;
  for (size_t i = 11; i < size; ++i) fills += (data[i] | 0x20) == 'p';
  try {
    m.screen(mode13 ? 13 : 12);
    if (fills > 2) {
      int left = data[1] * (width - 80) / 256, top = data[2] * (height - 50) / 256;
      m.view(left, top, left + data[3] % 80, top + data[4] % 50, data[0] >> 4, 14);
    } else if (data[0] & 2) {
      m.view(data[1] * width / 256, data[2] * height / 256, data[3] * width / 256,
             data[4] * height / 256, data[0] >> 4, data[0] >> 2 & 3 ? 14 : -1);
    }
    m.pset(static_cast<int8_t>(data[5]) * 4 + data[6] % 4, static_cast<int8_t>(data[7]) * 4,
           data[8]);
    m.draw(macro);
  } catch (const vecfont::BasicError& e) {
    int n = e.number();
    if (n != vecfont::kIllegalFunctionCall && n != vecfont::kOverflow &&
        n != vecfont::kTypeMismatch)
      std::abort();
  }
  // The pen and the picture stay consistent whatever happened.
  const vecfont::Screen& s = m.screenBuffer();
  if (s.pixels.size() != static_cast<size_t>(s.width) * s.height) std::abort();
  if (!attributesValid(s)) std::abort();
  return 0;
}
