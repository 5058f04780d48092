// Fuzzes the four text routines, OUTTEXT, CIRCTEXT, SINTEXT and XOUTTEXT, with a fuzzed font,
// a fuzzed text and numbers at any 16-bit value. Each call ends with its result or a clear
// run-time error of the statements it uses, within the work limit of each DRAW, with no
// sanitizer report.
//
// Input: byte 0 the routine (bits 0-1: OUTTEXT, CIRCTEXT, SINTEXT, XOUTTEXT) and the mode
// (bit 2: 13, else 12); bytes 1..14 seven 16-bit numbers, low byte first: x, y, size, colour,
// then the angle, divisor or effect, the largest turn; then the text, up to a byte 0xFF (at
// most kMaxText bytes); the rest is the font file (none: GLYPHTABLE stays empty).
#include <stdlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz/fuzz_support.h"
#include "vecfont/toolbox/vecfont.h"

namespace {

namespace fs = std::filesystem;

// The work limit of one DRAW here: more than a shipped glyph needs at size 255, so that
// every size is drawn, and small enough that a long text of fills stays quick.
constexpr uint64_t kFuzzWorkLimit = uint64_t{1} << 13;
constexpr size_t kMaxText = 1024;  // beyond the longest text whose CIRCTEXT turns fail (709)
constexpr size_t kHeader = 15;

const fs::path& folder() {
  return vecfont::fuzzing::scratchFolder("text");
}

bool textError(int number) {
  return vecfont::fuzzing::isDrawingError(number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  std::array<int16_t, 7> v{};
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = static_cast<int16_t>(data[1 + 2 * i] | data[2 + 2 * i] << 8);
  std::string_view rest(reinterpret_cast<const char*>(data) + kHeader, size - kHeader);
  const size_t end = rest.find('\xff');
  std::string_view text = rest.substr(0, end);
  if (text.size() > kMaxText) return 0;
  std::string_view fontBytes = end == std::string_view::npos ? "" : rest.substr(end + 1);

  vecfont::MachineConfig config;
  config.directory = folder();
  config.workLimit = kFuzzWorkLimit;
  vecfont::Machine m(config);
  vecfont::Toolbox tb(m);
  if (!fontBytes.empty()) {
    {
      std::ofstream out(folder() / "FONT.VEC", std::ios::binary | std::ios::trunc);
      out.write(fontBytes.data(), static_cast<std::streamsize>(fontBytes.size()));
      if (!out) std::abort();
    }
    try {
      vecfont::LOADFONT(tb, "FONT.VEC");
    } catch (const vecfont::BasicError& error) {
      // A trap that goes on draws with the lines loaded before the error.
      if (error.number() != vecfont::kSubscriptOutOfRange &&
          error.number() != vecfont::kOutOfStringSpace)
        std::abort();
    }
  }
  m.screen(data[0] & 4 ? 13 : 12);
  try {
    switch (data[0] & 3) {
      case 0: vecfont::OUTTEXT(tb, text, v[0], v[1], v[2], v[3], v[4]); break;
      case 1: vecfont::CIRCTEXT(tb, text, v[0], v[1], v[2], v[3]); break;
      case 2: vecfont::SINTEXT(tb, text, v[0], v[1], v[2], v[3], v[4], v[5]); break;
      default: vecfont::XOUTTEXT(tb, text, v[0], v[1], v[2], v[3], v[4], v[5]); break;
    }
  } catch (const vecfont::BasicError& error) {
    if (!textError(error.number())) std::abort();
  }
  const vecfont::Screen& s = m.screenBuffer();
  if (s.pixels.size() != static_cast<size_t>(s.width) * s.height) std::abort();
  return 0;
}
