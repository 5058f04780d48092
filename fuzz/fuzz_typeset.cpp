// Fuzzes the typesetter with fuzzed glyph macros and a fuzzed text and style. Every call ends
// with a drawing whose points are finite and lie on its page, or a clear GlyphError or
// TypesetError, with no sanitizer report.
//
// Input: byte 0 flags (bit 0 justify, bits 1-2 the alignment), byte 1 the width in mm (0: no
// wrapping), byte 2 the letter spacing in tenths of a mm less 12.8, byte 3 the angle in
// degrees times 3; then lines: the first line is the text, each further line the macro of
// the next code from 'A' (bytes 0x0A end lines).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vecfont/typeset/typeset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vecfont::typeset;
  if (size < 4) return 0;
  Style style;
  style.justify = data[0] & 1;
  style.align = static_cast<Align>((data[0] >> 1) % 3);
  style.width = data[1];
  style.letterSpacing = (static_cast<int>(data[2]) - 128) / 10.0;
  style.angle = data[3] * 3.0;
  style.unit = 0.5;
  style.margin = 1;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
  size_t end = rest.find('\n');
  const std::string_view text = rest.substr(0, end);
  Font font;
  font.setGlyph(U' ', "BR3");
  font.setGlyph(U'?', "R2D2");
  char32_t code = U'A';
  while (end != std::string_view::npos) {
    const size_t next = rest.find('\n', end + 1);
    font.setGlyph(code++,
                  rest.substr(end + 1, next == std::string_view::npos ? next : next - end - 1));
    end = next;
  }
  try {
    const Typeset set = typesetText(font, text, style);
    for (const vecfont::Polyline& line : set.drawing.lines)
      for (const vecfont::PagePoint& p : line.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < -1e-6 ||
            p.x > set.drawing.width + 1e-6 || p.y < -1e-6 || p.y > set.drawing.height + 1e-6)
          std::abort();
  } catch (const TypesetError&) {
  }
  return 0;
}
