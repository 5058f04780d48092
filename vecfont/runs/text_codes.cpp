// Texts to glyph codes.
#include "vecfont/runs/text_codes.h"

#include <cstdint>
#include <cstdio>

#include "vecfont/toolbox/cp437text.h"

namespace vecfont::runs {

GlyphCodes glyphCodes(std::string_view text) {
  // U+FFFD typed as such is a character like any other; a byte that is not UTF-8 is not.
  if (const std::optional<size_t> at = malformedUtf8(text))
    return {std::string(text), {}, true, *at};
  Cp437Text converted = toCp437(text);
  return {std::move(converted.bytes), std::move(converted.unmapped), false};
}

std::string unmappedWarning(const GlyphCodes& codes) {
  if (codes.raw) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02x",
                  static_cast<unsigned>(static_cast<uint8_t>(codes.bytes[codes.malformedAt])));
    return "the text is not valid UTF-8 from byte " + std::to_string(codes.malformedAt) + " (" +
           byte + "); its bytes are taken as codes";
  }
  if (codes.unmapped.empty()) return {};
  std::string names;
  for (const char32_t codePoint : codes.unmapped)
    names += (names.empty() ? "" : ", ") + describeCodePoint(codePoint);
  return "code page 437 has no " + names + "; drawn as '?'";
}

}  // namespace vecfont::runs
