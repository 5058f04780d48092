// Error numbers and messages of the run time, in one table.
#include "vecfont/services/errors.h"

#include <array>
#include <cstdio>
#include <string>

namespace vecfont {

namespace {

// Turns an error number into its text and wraps that text in the exceptions that unwind the
// program. raiseError throws a BasicError, whose constructor has reportOf look up the message
// through errorMessage and add the statement name. macroPlace works later, on a caught error, and
// words the position stored in it.
struct ErrorText {
  int number;
  const char* message;
};

// The array's size is deduced from its entries, so a new message needs no count changed.
constexpr std::array kErrorTexts{
    ErrorText{kIllegalFunctionCall, "Illegal function call"},
    ErrorText{kOverflow, "Overflow"},
    ErrorText{kSubscriptOutOfRange, "Subscript out of range"},
    ErrorText{kTypeMismatch, "Type mismatch"},
    ErrorText{kOutOfStringSpace, "Out of string space"},
    ErrorText{kBadFileNumber, "Bad file name or number"},
    ErrorText{kFileNotFound, "File not found"},
    ErrorText{kBadFileMode, "Bad file mode"},
    ErrorText{kFileAlreadyOpen, "File already open"},
    ErrorText{kDeviceIoError, "Device I/O error"},
    ErrorText{kInputPastEndOfFile, "Input past end of file"},
    ErrorText{kBadFileName, "Bad file name"},
    ErrorText{kTooManyFiles, "Too many files"},
    ErrorText{kPermissionDenied, "Permission denied"},
    ErrorText{kPathFileAccessError, "Path/File access error"},
    ErrorText{kPathNotFound, "Path not found"},
    ErrorText{kWorkLimitExceeded, "Work limit exceeded"},
};

}  // namespace

const char* errorMessage(int number) {
  for (const ErrorText& text : kErrorTexts)
    if (text.number == number) return text.message;
  // The fallback keeps the result from ever being null, which reportOf needs to build its string.
  return "Unprintable error";
}

namespace {

std::string reportOf(int number, std::string_view where) {
  std::string report = errorMessage(number);
  if (!where.empty()) report.append(" in ").append(where);
  return report;
}

}  // namespace

// The name is copied into where_, so the caller's view need not outlive the throw.
BasicError::BasicError(int number, std::string_view where)
    : std::runtime_error(reportOf(number, where)), number_(number), where_(where) {}

ProgramEnd::ProgramEnd(int exitCode)
    : std::runtime_error("END with exit code " + std::to_string(exitCode)), exitCode_(exitCode) {}

std::string macroPlace(const BasicError& error, std::string_view macro, size_t number) {
  if (error.position() < 0) return {};
  // Counts macro bytes, not characters shown: 40 escaped bytes become 160 characters.
  constexpr size_t kShown = 40;
  std::string shown;
  for (size_t i = 0; i < macro.size() && i < kShown; ++i) {
    // Where char is signed, a byte such as 0xE9 would be negative and pass the test below 0x20;
    // unsigned, it is copied unchanged.
    const unsigned char c = static_cast<unsigned char>(macro[i]);
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
      // Room for a backslash, x, two digits and the closing NUL: a quote becomes \x22.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    } else {
      shown += static_cast<char>(c);
    }
  }
  if (macro.size() > kShown) shown += "...";
  return " (macro " + std::to_string(number) + " \"" + shown + "\", byte " +
         std::to_string(error.position()) + ")";
}

void raiseError(int number, std::string_view where) {
  // The new error has position -1, so macroPlace gives an empty string until setPosition is
  // called.
  throw BasicError(number, where);
}

}  // namespace vecfont
