// How a text a user typed becomes the glyph codes the routines draw: the one rule every front
// end follows (the tool's arguments, the workshop's text field, key scripts).
//
//   vecfont::runs::GlyphCodes codes = vecfont::runs::glyphCodes("Größe €");
//   // codes.bytes == "Gr\x94\xE1e ?", codes.unmapped == {U+20AC}
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vecfont::runs {

struct GlyphCodes {
  std::string bytes;               // one code a character (CP437 bytes)
  std::vector<char32_t> unmapped;  // characters CP437 lacks, drawn as '?', each once in order
  bool raw = false;                // the text was not UTF-8: taken byte for byte
  size_t malformedAt = 0;          // raw: the offset of the first byte that is not UTF-8
};

// A UTF-8 text is converted to code page 437, each character it lacks drawn as '?'; a text
// that is not UTF-8 at all is taken byte for byte, as the machine's own strings are.
GlyphCodes glyphCodes(std::string_view text);

// "code page 437 has no '€' (U+20AC), 'ř' (U+0159); drawn as '?'", or empty when every
// character maps; for a text that is not UTF-8, where it stops being so.
std::string unmappedWarning(const GlyphCodes& codes);

}  // namespace vecfont::runs
