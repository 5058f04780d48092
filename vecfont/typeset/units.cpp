// One parser for every length of the modern side, so that each option and caller reads
// "48px" alike.
#include "vecfont/typeset/units.h"

#include <cstdlib>

#include "vecfont/toolbox/cp437text.h"

namespace vecfont::typeset {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<double> parseDecimal(std::string_view text) {
  // At most a few dozen characters: longer numbers are no length anyone means.
  if (text.empty() || text.size() > 40) return std::nullopt;
  size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  size_t digits = 0, points = 0;
  for (; i < text.size(); ++i) {
    if (isDigit(text[i]))
      ++digits;
    else if (text[i] == '.' && points == 0)
      ++points;
    else
      return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  const std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

std::optional<double> unitOf(std::string_view text) {
  struct Unit {
    std::string_view name;
    double mm;
  };
  static constexpr Unit kUnits[] = {
      {"mm", 1}, {"cm", 10}, {"in", kMmPerInch}, {"pt", kMmPerPt}, {"px", kMmPerPx}};
  for (const Unit& unit : kUnits)
    if (text.size() > unit.name.size() && text.ends_with(unit.name)) return unit.mm;
  return std::nullopt;
}

std::optional<double> parseLength(std::string_view text, std::string& error, double bareUnit) {
  std::string_view number = text;
  double scale = bareUnit;
  if (const std::optional<double> unit = unitOf(text)) {
    number = text.substr(0, text.size() - 2);  // every unit's name is two letters
    scale = *unit;
  }
  if (std::optional<double> value = parseDecimal(number)) return *value * scale;
  error = "'" + shownText(text) + "' is not a length (a number with mm, cm, in, pt or px)";
  return std::nullopt;
}

}  // namespace vecfont::typeset
