// UTF-8 to code page 437 with a record of what it could not map.
#include "vecfont/toolbox/cp437text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "vecfont/services/cp437.h"

namespace vecfont {

namespace {

// Stands in for a malformed sequence, so once decoded a genuine U+FFFD and broken input look
// alike; shownText tests the optional itself to keep them apart.
constexpr char32_t kReplacement = 0xFFFD;

// Characters that print nothing yet change how the text around them is shown or read.
bool hidesOrReorders(char32_t cp) {
  // The mask test matches the last two code points of every plane: 0x1FFFF & 0xFFFE is 0xFFFE, as
  // it is for 0xFFFE itself.
  return (cp >= 0x80 && cp < 0xA0) || cp == 0xAD || cp == 0x061C || cp == 0x180E ||
         (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
         (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB) ||
         (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE ||
         (cp >= 0xE0000 && cp <= 0xE007F);
}

}  // namespace

std::optional<size_t> malformedUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    // The decoder moves i even when it fails, hence the saved start.
    if (!decodeUtf8(text, i)) return start;
  }
  return std::nullopt;
}

std::string shownText(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  // The longest escape, a backslash, U and eight digits, takes 11 bytes with its terminator.
  char escape[16];
  for (size_t i = 0; i < bytes.size();) {
    const size_t start = i;
    const std::optional<char32_t> read = decodeUtf8(bytes, i);
    const char32_t cp = read.value_or(kReplacement);
    if (!read || cp < 0x20 || cp == 0x7F) {
      // A malformed sequence may span several bytes, and each gets its own escape: E2 82 before
      // '<' gives \xe2\x82 and then the '<'.
      for (size_t k = start; k < i; ++k) {
        // Without the cast to uint8_t, a signed char of 0xE2 would print as ffffffe2.
        std::snprintf(escape, sizeof escape, "\\x%02x",
                      static_cast<unsigned>(static_cast<uint8_t>(bytes[k])));
        shown += escape;
      }
    } else if (hidesOrReorders(cp)) {
      std::snprintf(escape, sizeof escape, cp > 0xFFFF ? "\\U%08X" : "\\u%04X",
                    static_cast<unsigned>(cp));
      shown += escape;
    } else {
      shown.append(bytes.substr(start, i - start));
    }
  }
  return shown;
}

Cp437Text toCp437(std::string_view utf8) {
  Cp437Text result;
  result.bytes.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = decodeUtf8(utf8, i).value_or(kReplacement);
    const std::optional<uint8_t> byte = cp == kReplacement ? std::nullopt : unicodeToCp437(cp);
    if (byte) {
      result.bytes.push_back(static_cast<char>(*byte));
      continue;
    }
    result.bytes.push_back('?');
    // Searching the list before adding keeps each character once and in order of first appearance;
    // "€→€" with neither mapped would give two entries and three '?'.
    if (std::find(result.unmapped.begin(), result.unmapped.end(), cp) == result.unmapped.end())
      result.unmapped.push_back(cp);
  }
  return result;
}

char32_t decodeUtf8At(std::string_view utf8, size_t& i) {
  return decodeUtf8(utf8, i).value_or(kReplacement);
}

std::string describeCodePoint(char32_t codePoint) {
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(codePoint));
  // The range and surrogate tests ensure that appendUtf8 below only receives code points that
  // UTF-8 can encode.
  const bool visible = codePoint >= 0x20 && codePoint != 0x7F && !hidesOrReorders(codePoint) &&
                       codePoint != kReplacement && codePoint <= 0x10FFFF &&
                       !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
  if (!visible) return number;
  std::string text = "'";
  appendUtf8(text, codePoint);
  text.append("' (").append(number).append(")");
  return text;
}

}  // namespace vecfont
