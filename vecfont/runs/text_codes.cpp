// Texts to glyph codes.
#include "vecfont/runs/text_codes.h"

#include "vecfont/toolbox/cp437text.h"

namespace vecfont::runs {

GlyphCodes glyphCodes(std::string_view text) {
  Cp437Text converted = toCp437(text);
  for (const char32_t codePoint : converted.unmapped)
    if (codePoint == 0xFFFD) return {std::string(text), {}, true};
  return {std::move(converted.bytes), std::move(converted.unmapped), false};
}

std::string unmappedWarning(const GlyphCodes& codes) {
  if (codes.unmapped.empty()) return {};
  std::string names;
  for (const char32_t codePoint : codes.unmapped)
    names += (names.empty() ? "" : ", ") + describeCodePoint(codePoint);
  return "code page 437 has no " + names + "; drawn as '?'";
}

}  // namespace vecfont::runs
