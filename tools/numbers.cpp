// Numbers of the command line: one grammar, one set of messages.
#include "tools/numbers.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <vector>

#include "vecfont/toolbox/cp437text.h"

namespace vecfont::tools {

namespace {

// Checks numbers as text before converting them, so that each kind of fault gets its own message.
// The problem functions return an empty string for a good value and a message otherwise: first the
// form, then the grammar, then the range. The number functions call them and throw NumberError
// with the option's name in front, while the validators hand the same messages to the command-line
// parser. Typed text is echoed in quotes, with shownText applied.
std::string echoed(std::string_view text) {
  return "'" + shownText(text) + "'";
}

// Fifteen significant digits without trailing zeros, so a limit reads as a person would write it:
// 0.5 gives "0.5" and 1000 gives "1000".
std::string shownNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The cast matters: isspace is undefined for negative values, which bytes above 127 become where
// char is signed.
bool isBlank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Whether `text` spells NaN or infinity in a form some reader would take: "nan", "-NaN",
// "nan(1)", "inf", "+Infinity" ...
bool spellsNonFinite(std::string_view text, bool& infinite) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  std::string head;
  // Only the first three letters after the sign are compared, in lower case, so "Infinity" and
  // "nan(1)" are caught along with the short forms.
  for (size_t i = 0; i < text.size() && i < 3; ++i)
    head.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[i]))));
  infinite = head == "inf";
  return head == "nan" || infinite;
}

// Sign, digits, an optional fraction and exponent; at least one digit before the exponent.
bool isDecimal(std::string_view text) {
  size_t i = 0, digits = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
  // Digits on either side of the point will do, so "5." and ".5" pass, but "." and ".e5" do not.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponent = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) ++exponent;
    if (exponent == 0) return false;
  }
  // Anything left over makes the text no number: "12px" stops at the p and "0x10" at the x.
  return i == text.size();
}

bool isWhole(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Rejects an empty text and a sign with nothing after it.
  if (i == text.size()) return false;
  for (; i < text.size(); ++i)
    if (!isDigit(text[i])) return false;
  return true;
}

// What every number shares: blanks, emptiness, NaN and infinity. Empty when none applies.
std::string formProblem(std::string_view text) {
  // Emptiness comes first because front() and back() below need at least one character. A blank
  // inside the text is not looked for here; the grammar checks reject it.
  if (text.empty()) return "an empty value is not a number";
  if (isBlank(text.front())) return echoed(text) + " has a leading blank";
  if (isBlank(text.back())) return echoed(text) + " has a trailing blank";
  bool infinite = false;
  if (spellsNonFinite(text, infinite))
    return echoed(text) + (infinite ? " is not a finite number" : " is not a number");
  return {};
}

std::string outOfRange(std::string_view text, const std::string& lowest,
                       const std::string& highest) {
  return echoed(text) + " is out of range (" + lowest + " to " + highest + ")";
}

// The value of a decimal number isDecimal accepted; infinite when it overflows.
double decimalValue(std::string_view text) {
  const bool negative = text.front() == '-';
  // from_chars accepts no leading '+', so the sign is taken off here and a minus is put back on
  // the result.
  if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports overflow and underflow with the same error and leaves the value unset, so
  // the text has to tell them apart.
  if (error == std::errc::result_out_of_range) {
    // Too large or too small to hold: which one the digits say.
    value = 0;
    // Looks for a nonzero digit before the exponent; the exponent's own digits must not count.
    // With one found, "1e-400" becomes 0 by its negative exponent and "1e400" becomes infinite.
    for (char c : text) {
      if (c == 'e' || c == 'E') break;
      if (isDigit(c) && c != '0') value = 1;
    }
    const size_t e = text.find_first_of("eE");
    if (value != 0 && e != std::string_view::npos && text.substr(e + 1).starts_with('-'))
      value = 0;
    else if (value != 0)
      value = HUGE_VAL;
  }
  (void)end;
  return negative ? -value : value;
}

[[noreturn]] void throwing(std::string_view option, const std::string& problem) {
  throw NumberError(std::string(option) + ": " + problem);
}

}  // namespace

std::string wholeProblem(std::string_view text, long long lowest, long long highest) {
  if (std::string problem = formProblem(text); !problem.empty()) return problem;
  // The wider grammar picks the message: "1.5" is not a whole number, "abc" is not a number.
  if (!isWhole(text))
    return echoed(text) + (isDecimal(text) ? " is not a whole number" : " is not a number");
  long long value = 0;
  std::string_view digits = text.front() == '+' ? text.substr(1) : text;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  (void)end;
  // The error must be tested as well as the limits: on overflow the value stays 0, which could
  // well lie in the range.
  if (error != std::errc() || value < lowest || value > highest)
    return outOfRange(text, std::to_string(lowest), std::to_string(highest));
  return {};
}

std::string realProblem(std::string_view text, double lowest, double highest) {
  if (std::string problem = formProblem(text); !problem.empty()) return problem;
  if (!isDecimal(text)) return echoed(text) + " is not a number";
  const double value = decimalValue(text);
  // Limits are inclusive. The finite test refuses an overflowed value even if the upper limit were
  // itself infinite.
  if (!std::isfinite(value) || value < lowest || value > highest)
    return outOfRange(text, shownNumber(lowest), shownNumber(highest));
  return {};
}

long long wholeNumber(std::string_view option, std::string_view text, long long lowest,
                      long long highest) {
  if (std::string problem = wholeProblem(text, lowest, highest); !problem.empty())
    throwing(option, problem);
  long long value = 0;
  std::string_view digits = text.front() == '+' ? text.substr(1) : text;
  // The result needs no check, since wholeProblem has already made this same conversion
  // successfully.
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

double realNumber(std::string_view option, std::string_view text, double lowest, double highest) {
  if (std::string problem = realProblem(text, lowest, highest); !problem.empty())
    throwing(option, problem);
  return decimalValue(text);
}

std::pair<long long, long long> wholePair(std::string_view option, std::string_view text,
                                          long long lowest, long long highest) {
  const size_t comma = text.find(',');
  // Exactly one comma is required. "10,-5" gives 10 and -5; "10, 5" is refused further down,
  // because Y has a leading blank.
  if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos)
    throwing(option, echoed(text) + " is not two numbers X,Y");
  const std::string_view x = text.substr(0, comma), y = text.substr(comma + 1);
  const std::string xProblem = wholeProblem(x, lowest, highest);
  if (!xProblem.empty()) throwing(option, echoed(text) + ": X: " + xProblem);
  const std::string yProblem = wholeProblem(y, lowest, highest);
  if (!yProblem.empty()) throwing(option, echoed(text) + ": Y: " + yProblem);
  return {wholeNumber(option, x, lowest, highest), wholeNumber(option, y, lowest, highest)};
}

namespace {

// The parser converts integers with base 0, where "010" is eight: the value is handed on in
// plain decimal.
std::string canonicalWhole(std::string& text, long long lowest, long long highest) {
  std::string problem = wholeProblem(text, lowest, highest);
  // "010" becomes "10" and "+7" becomes "7"; a refused text is left as typed. The empty option
  // name cannot show up in a message, as the value has just passed the same check.
  if (problem.empty()) text = std::to_string(wholeNumber("", text, lowest, highest));
  return problem;
}

}  // namespace

// The validator rewrites the text, and CLI11 passes a rewritten text on only when it is attached
// with transform(), not with check().
CLI::Validator wholeIn(long long lowest, long long highest) {
  return CLI::Validator(
      [lowest, highest](std::string& text) { return canonicalWhole(text, lowest, highest); },
      "INT in [" + std::to_string(lowest) + " - " + std::to_string(highest) + "]");
}

CLI::Validator realIn(double lowest, double highest) {
  return CLI::Validator(
      [lowest, highest](const std::string& text) { return realProblem(text, lowest, highest); },
      "FLOAT in [" + shownNumber(lowest) + " - " + shownNumber(highest) + "]");
}

CLI::Validator wholeOneOf(std::initializer_list<long long> choices) {
  // Copied because the array behind an initializer_list does not outlive the call, while the
  // validator does; the lambda then holds its own copy.
  std::vector<long long> allowed(choices);
  std::string list;
  for (long long choice : allowed) list += (list.empty() ? "" : ", ") + std::to_string(choice);
  return CLI::Validator(
      [allowed, list](std::string& text) -> std::string {
        // Kept for the message, since the next step rewrites the text: "+5" is echoed as typed,
        // not as "5".
        const std::string typed = text;
        if (std::string problem = canonicalWhole(text, LLONG_MIN, LLONG_MAX); !problem.empty())
          return problem;
        // Cannot throw: the text is now plain decimal within the range of long long.
        const long long value = std::stoll(text);
        for (long long choice : allowed)
          if (value == choice) return {};
        return echoed(typed) + " is not one of " + list;
      },
      "{" + list + "}");
}

}  // namespace vecfont::tools
