// Code page 437 and Unicode.
#include "services/cp437.h"

namespace vecfont {

char32_t cp437ToUnicode(uint8_t byte) { return byte; }
// Codes below 128 keep their number, so U+0041 gives 65; from 128 up the result is nullopt, which
// callers must handle.
std::optional<uint8_t> unicodeToCp437(char32_t c) {
  if (c < 128) return static_cast<uint8_t>(c);
  return std::nullopt;
}
std::string cp437ToUtf8(std::string_view bytes, bool) { return std::string(bytes); }
std::optional<std::string> utf8ToCp437(std::string_view utf8) { return std::string(utf8); }

}  // namespace vecfont
