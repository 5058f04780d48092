// Error numbers and messages of the run time, in one table.
#include "vecfont/services/errors.h"

#include <array>
#include <string>

namespace vecfont {

namespace {

struct ErrorText {
  int number;
  const char* message;
};

// The size is deduced from the entries, so a new error needs only its own line here; the lookup
// takes the first match, so a number listed twice would show only its earlier message.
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

// Never null: a number outside the table gets the fallback text, so reportOf can build a string
// from any result. The text is a literal, which callers must not free.
const char* errorMessage(int number) {
  for (const ErrorText& text : kErrorTexts)
    if (text.number == number) return text.message;
  return "Unprintable error";
}

namespace {

// With "DRAW" as the place, kOverflow reads "Overflow in DRAW"; an empty place leaves the bare
// message.
std::string reportOf(int number, std::string_view where) {
  std::string report = errorMessage(number);
  if (!where.empty()) report.append(" in ").append(where);
  return report;
}

}  // namespace

BasicError::BasicError(int number, std::string_view where)
    : std::runtime_error(reportOf(number, where)), number_(number), where_(where) {}

// Derives from std::runtime_error directly, so a handler for BasicError does not catch the end of
// a program.
ProgramEnd::ProgramEnd(int exitCode)
    : std::runtime_error("END with exit code " + std::to_string(exitCode)), exitCode_(exitCode) {}

void raiseError(int number, std::string_view where) {
  throw BasicError(number, where);
}

}  // namespace vecfont
