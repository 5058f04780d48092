// Run-time errors of the emulated BASIC machine, and the end of a program.
// Every error is raised through raiseError(), so one breakpoint catches them all.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace vecfont {

// The error numbers this run time raises. Messages live in one table (errors.cpp).
enum ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kSubscriptOutOfRange = 9,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
  // Not a BASIC error (those are 1 to 255): a statement did more work than
  // MachineConfig::workLimit allows.
  kWorkLimitExceeded = 256,
};

// The BASIC message of an error number ("Illegal function call" for 5); "Unprintable error"
// for a number this run time does not know. Messages are ASCII.
const char* errorMessage(int number);

// A run-time error: the BASIC error number, its message, and the statement that raised it
// ("DRAW", "OPEN", ...; may be empty). An armed trap is a try/catch of this type. what() is
// the whole report: the message, then " in " and the statement when there is one
// ("Illegal function call in DRAW").
class BasicError : public std::runtime_error {
 public:
  explicit BasicError(int number, std::string_view where = {});
  int number() const noexcept { return number_; }
  const char* message() const noexcept { return errorMessage(number_); }
  const std::string& where() const noexcept { return where_; }
  // Where in the statement's input it stopped: for DRAW the byte offset (from 0) in the macro
  // string being run when the error arose; -1 when no position applies.
  int position() const noexcept { return position_; }
  void setPosition(int position) noexcept { position_ = position; }
  // What a caller adds for its reader, e.g. the font file and line a reading failed at
  // ("FONT.VEC, line 258: a font holds at most 257 lines"); empty when nothing is known.
  const std::string& detail() const noexcept { return detail_; }
  void setDetail(std::string detail) { detail_ = std::move(detail); }

 private:
  int number_;
  std::string where_;
  int position_ = -1;
  std::string detail_;
};

// Where DRAW stopped, worded for an error line: ` (macro 1 "R10 Q5", byte 5)` for `error` raised
// by running `macro`, the `number`th macro of a command line (from 1); the byte counted from 1
// (the last one read). A long macro is shortened and control bytes are shown as \xHH. Empty
// when the error carries no position.
std::string macroPlace(const BasicError& error, std::string_view macro, size_t number = 1);

// Raises BasicError(number, where). The single exit point of every run-time error.
[[noreturn]] void raiseError(int number, std::string_view where = {});

// END: unwinds to the program's main, which returns exitCode. A std::exception, so that a
// program's last-resort catch sees it, but no BasicError: a trap of run-time errors lets it
// through. what() is "END with exit code N".
class ProgramEnd : public std::runtime_error {
 public:
  explicit ProgramEnd(int exitCode);
  int exitCode() const noexcept { return exitCode_; }

 private:
  int exitCode_;
};

}  // namespace vecfont
