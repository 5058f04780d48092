// Fuzzes DRAW: any bytes, in any mode, viewport and pen, end normally or with a run-time
// error; no crash, hang or undefined behaviour (the target runs under ASan and UBSan); and the
// compiled replay of a macro gives exactly what the plain scan gives, pixels and stroke log.
//
// Input: byte 0 the mode (bit 0: 13 else 12) and whether a viewport is set (bit 1), bytes 1..4
// the viewport corners, 5..8 the pen, 9..10 an integer variable, then the macro; a byte 0xFF
// in the macro ends it and the rest becomes a string variable. Both variables are bound before
// the macro runs (handles 1 and 2), so "=\x02\x01\x00" and "X\x03\x02\x00" name them. The
// macro runs twice, the second time from its compiled form where it has one.
//
// Every input runs on the whole screen (or the viewport it sets), fills included, under a work
// limit: a DRAW that does more work than kFuzzWorkLimit stops with error 256, at the same byte
// in the scan and in the replay. The limit keeps an input full of fills or X repetitions
// within the fuzzer's time limit under the sanitizers; it is a few whole-screen fills, so the
// fills themselves are fuzzed at every size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "fuzz/fuzz_support.h"
#include "vecfont/services/machine.h"
#include "vecfont/services/strokes.h"

namespace {

// The work limit of one DRAW here: pixels written plus macro bytes scanned.
constexpr uint64_t kFuzzWorkLimit = uint64_t{1} << 20;

// Whether every pixel holds an attribute of the mode. Kept out of the coverage counters: it
// runs over every pixel of every input.
__attribute__((no_sanitize("coverage"))) bool attributesValid(const vecfont::Screen& s) {
  uint8_t bits = 0;
  for (uint8_t p : s.pixels) bits |= p;
  return bits < s.colours;
}

__attribute__((no_sanitize("coverage"))) bool samePixels(const vecfont::Screen& a,
                                                         const vecfont::Screen& b) {
  return a.pixels == b.pixels;
}

bool sameState(const vecfont::GraphicsState& a, const vecfont::GraphicsState& b) {
  return a.penX == b.penX && a.penY == b.penY && a.penFracX == b.penFracX &&
         a.penFracY == b.penFracY && a.scale == b.scale && a.turnSet == b.turnSet &&
         a.turnDegrees == b.turnDegrees && a.blind == b.blind && a.noUpdate == b.noUpdate &&
         a.colour == b.colour && a.viewport == b.viewport && a.turnXX == b.turnXX &&
         a.turnXY == b.turnXY && a.turnYX == b.turnYX && a.turnYY == b.turnYY;
}

// Runs the input on one machine; returns the error numbers of the two DRAWs (0: none) and
// the positions they gave.
struct Outcome {
  int first = 0, second = 0;
  int firstAt = -1, secondAt = -1;
};

Outcome run(vecfont::Machine& m, const uint8_t* data, size_t size) {
  const bool mode13 = data[0] & 1;
  const int width = mode13 ? 320 : 640, height = mode13 ? 200 : 480;
  int16_t integer = static_cast<int16_t>(data[9] | data[10] << 8);
  std::string text;
  auto integerRef = m.varptr(integer);
  auto textRef = m.varptr(text);
  std::string_view rest(reinterpret_cast<const char*>(data) + 11, size - 11);
  std::string_view macro = rest.substr(0, rest.find('\xff'));
  if (macro.size() < rest.size()) text = rest.substr(macro.size() + 1);

  m.screen(mode13 ? 13 : 12);
  if (data[0] & 2) {
    m.view(data[1] * width / 256, data[2] * height / 256, data[3] * width / 256,
           data[4] * height / 256, data[0] >> 4, data[0] >> 2 & 3 ? 14 : -1);
  }
  m.pset(static_cast<int8_t>(data[5]) * 4 + data[6] % 4, static_cast<int8_t>(data[7]) * 4, data[8]);
  Outcome outcome;
  for (auto [error, at] : {std::pair{&outcome.first, &outcome.firstAt},
                           std::pair{&outcome.second, &outcome.secondAt}}) {
    try {
      m.draw(macro);
    } catch (const vecfont::BasicError& e) {
      *error = e.number();
      *at = e.position();
      if (*at < 0 || static_cast<size_t>(*at) > macro.size()) std::abort();
      if (!vecfont::fuzzing::isDrawingError(*error)) std::abort();
    }
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 11) return 0;
  // Both keep the geometry too, which must come out the same.
  vecfont::StrokeLog compiledStrokes, plainStrokes;
  vecfont::MachineConfig compiledConfig;
  compiledConfig.workLimit = kFuzzWorkLimit;
  vecfont::MachineConfig plainConfig = compiledConfig;
  plainConfig.compiledMacros = false;
  compiledConfig.strokeLog = &compiledStrokes;
  plainConfig.strokeLog = &plainStrokes;
  vecfont::Machine compiled(compiledConfig), plain(plainConfig);
  const Outcome a = run(compiled, data, size), b = run(plain, data, size);
  if (a.first != b.first || a.second != b.second) std::abort();
  if (a.firstAt != b.firstAt || a.secondAt != b.secondAt) std::abort();
  if (!sameState(compiled.graphics(), plain.graphics())) std::abort();
  if (!samePixels(compiled.screenBuffer(), plain.screenBuffer())) std::abort();
  if (compiledStrokes.points() != plainStrokes.points() ||
      compiledStrokes.runs() != plainStrokes.runs() ||
      compiledStrokes.items().size() != plainStrokes.items().size())
    std::abort();
  const vecfont::Screen& s = compiled.screenBuffer();
  if (s.pixels.size() != static_cast<size_t>(s.width) * s.height) std::abort();
  if (!attributesValid(s)) std::abort();
  return 0;
}
