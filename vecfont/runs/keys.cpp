// Key scripts.
#include "vecfont/runs/keys.h"

#include "vecfont/runs/text_codes.h"
#include "vecfont/toolbox/cp437text.h"

namespace vecfont::runs {

namespace {

// Turns a key script into key bytes: the whole text goes through glyphCodes first, then one pass
// copies plain bytes and decodes the backslash escapes. A character without a code or a bad escape
// ends the parse through refuse, which fills the optional message and yields nullopt.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> refuse(std::string* problem, std::string why) {
  if (problem) *problem = std::move(why);
  return std::nullopt;
}

constexpr const char* kEscapes = "a backslash must start \\e, \\r, \\n, \\t, \\\\ or \\xHH";

}  // namespace

std::optional<std::string> parseKeys(std::string_view script, std::string* problem) {
  // The characters first, as every text is taken; the escapes are plain ASCII and keep their
  // places, since every character is one key.
  const GlyphCodes codes = glyphCodes(script);
  // Without this stop, the '?' put in the character's place would count as a key.
  if (!codes.unmapped.empty())
    return refuse(problem, "code page 437 has no " + describeCodePoint(codes.unmapped.front()));
  const std::string& text = codes.bytes;
  std::string keys;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      keys.push_back(text[i]);
      continue;
    }
    // A backslash at the very end gives NUL here, which no case matches, so it is refused.
    const char escape = i + 1 < text.size() ? text[++i] : '\0';
    char key = 0;
    switch (escape) {
      case 'e': key = '\x1b'; break;
      case 'r': key = '\r'; break;
      case 'n': key = '\n'; break;
      case 't': key = '\t'; break;
      case '\\': key = '\\'; break;
      case 'x': {
        // A script ending in \x4 leaves low at -1 and is refused; \x41 gives 4 * 16 + 1 = 65.
        const int high = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0) return refuse(problem, kEscapes);
        key = static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default: return refuse(problem, kEscapes);
    }
    keys.push_back(key);
  }
  return keys;
}

}  // namespace vecfont::runs
