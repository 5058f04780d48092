// The font checks' report as text for people and as JSON.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vecfont/fontkit/glyphcheck_checks.h"

namespace vecfont::fontkit {

// The report as one JSON document (UTF-8, strings escaped), ending in a line end.
std::string reportJson(const FontReport& report);
// The report for people: one line per non-empty glyph, then the summary.
std::string reportText(const FontReport& report);
// A sorted list of codes as ranges: "0-32, 127, 129-255".
std::string codeRanges(const std::vector<int>& codes);

// JSON string literal of arbitrary bytes: quotes, backslashes and control bytes escaped, valid
// UTF-8 kept, each malformed sequence replaced by one U+FFFD as decodeUtf8 reads it.
std::string jsonString(std::string_view bytes);

}  // namespace vecfont::fontkit
