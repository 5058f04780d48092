// The one way the command lines read numbers, so that every option of every command refuses
// the same things with the same words.
//
//   cmd->add_option("--size", size, "...")->transform(wholeIn(1, 255));
//   cmd->add_option("--scale", scale, "...")->transform(realIn(0.001, 100));
//   const double feed = realNumber("--feed", text, 1, 1e6);   // throws NumberError
//
// A whole number is an optional sign and decimal digits; a real number adds a fraction and an
// exponent ("2.5", "-.5", "1e-3"). Nothing else is a number: no blanks before or after, no
// hexadecimal, no NaN or infinity in any spelling. A number outside the range is refused as
// such. Messages echo the value as typed, with control characters escaped, and name the option.
#pragma once

#include <CLI/CLI.hpp>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace vecfont::tools {

// A value the command line may not give; what() is the whole message, "OPTION: 'VALUE' ...".
// The command that catches it exits with kExitUsage.
class NumberError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Why `text` is no whole number from `lowest` to `highest`, without the option's name:
// "'1e3' is not a whole number", "'99999' is out of range (-32768 to 32767)",
// "'1 ' has a trailing blank"; empty when it is one.
std::string wholeProblem(std::string_view text, long long lowest, long long highest);
// The same for a finite real number from `lowest` to `highest`.
std::string realProblem(std::string_view text, double lowest, double highest);

// `text` as a whole number from `lowest` to `highest`; throws NumberError naming `option`.
long long wholeNumber(std::string_view option, std::string_view text, long long lowest,
                      long long highest);
// `text` as a finite real number from `lowest` to `highest`; throws NumberError.
double realNumber(std::string_view option, std::string_view text, double lowest, double highest);
// "X,Y": two whole numbers, each from `lowest` to `highest`; throws NumberError.
std::pair<long long, long long> wholePair(std::string_view option, std::string_view text,
                                          long long lowest, long long highest);

// Validators for CLI11 options of any arithmetic type (std::optional too): the value must read
// as above. The parser then reports "OPTION: PROBLEM" as a usage error. Give them with
// transform(), not check(): they hand the parser the number in plain decimal, since it would
// read "010" as octal.
CLI::Validator wholeIn(long long lowest, long long highest);
CLI::Validator realIn(double lowest, double highest);
// A whole number that is one of `choices`: "'14' is not one of 12, 13".
CLI::Validator wholeOneOf(std::initializer_list<long long> choices);

}  // namespace vecfont::tools
