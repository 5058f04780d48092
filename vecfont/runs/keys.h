// Key scripts as a command line or a page's address gives them: every character is one key
// (its CP437 byte), and the escapes \e (Escape, 27), \r (13), \n (10), \t (9), \\ (a backslash)
// and \xHH (two hex digits) stand for one key each.
//
//   std::string problem;
//   std::optional<std::string> keys = vecfont::runs::parseKeys("  \\e", &problem);
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vecfont::runs {

// The keys of `script` as bytes. A UTF-8 script's characters become their CP437 bytes ("ä" is
// 132); a script that is not UTF-8 is taken byte for byte. Nothing for a backslash that starts
// none of the escapes, or a character CP437 lacks; then `problem`, if given, says which.
std::optional<std::string> parseKeys(std::string_view script, std::string* problem = nullptr);

}  // namespace vecfont::runs
