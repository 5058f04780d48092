// Lengths with units, as the command line and the library's callers write them: "12mm",
// "1.5cm", "0.5in", "12pt", "48px" (1/96 inch, as in SVG and CSS). What a bare number means is
// the caller's: px for text sizes, mm where a drawing is placed on paper.
//
//   std::string error;
//   std::optional<double> mm = vecfont::typeset::parseLength("48px", error);  // 12.7
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vecfont::typeset {

inline constexpr double kMmPerInch = 25.4;
inline constexpr double kMmPerPx = kMmPerInch / 96;  // a CSS pixel
inline constexpr double kMmPerPt = kMmPerInch / 72;  // a PostScript point

// The length `text` stands for, in millimetres: a decimal number (sign, digits, at most one
// point; no exponent) and an optional unit mm, cm, in, pt or px, with no blank anywhere; a
// number without a unit counts `bareUnit` millimetres a unit. Anything else: nothing, and
// `error` says "'TEXT' is not a length (...)", the text as shownText shows it.
std::optional<double> parseLength(std::string_view text, std::string& error,
                                  double bareUnit = kMmPerPx);

// The millimetres of the unit `text` ends with, after at least one other character; nothing
// when it ends with none of them.
std::optional<double> unitOf(std::string_view text);

// A decimal number with the same grammar (no unit): the value, or nothing.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace vecfont::typeset
