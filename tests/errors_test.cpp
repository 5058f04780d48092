// Error numbers and their messages.
#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "vecfont/services/errors.h"

namespace vecfont {
namespace {

// Checks the error numbers' messages and the two exceptions that carry them and a program's exit
// code. raiseError must throw a BasicError whose what() joins message and place, while message()
// stays the bare text. ProgramEnd is a std::exception but not a BasicError, so handlers for
// run-time errors do not stop it.
TEST(Errors, EveryNumberHasItsMessage) {
  struct Case {
    int number;
    const char* message;
  };
  const Case cases[] = {
      {5, "Illegal function call"},   {6, "Overflow"},
      {9, "Subscript out of range"},  {13, "Type mismatch"},
      {14, "Out of string space"},    {52, "Bad file name or number"},
      {53, "File not found"},         {54, "Bad file mode"},
      {55, "File already open"},      {57, "Device I/O error"},
      {62, "Input past end of file"}, {64, "Bad file name"},
      {67, "Too many files"},         {70, "Permission denied"},
      {75, "Path/File access error"}, {76, "Path not found"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(errorMessage(c.number), c.message) << c.number;
    try {
      raiseError(c.number, "OPEN");
      // Reached only if raiseError returns normally; the failure is recorded and the remaining
      // numbers are still checked.
      ADD_FAILURE() << "raiseError returned";
    } catch (const BasicError& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_STREQ(e.message(), c.message);
      EXPECT_EQ(std::string(e.what()), std::string(c.message) + " in OPEN");
      EXPECT_EQ(e.where(), "OPEN");
    }
  }
  // Numbers without a message of their own share one fallback text.
  EXPECT_STREQ(errorMessage(0), "Unprintable error");
  EXPECT_STREQ(errorMessage(999), "Unprintable error");
}

TEST(Errors, WhatIsTheWholeReport) {
  struct Case {
    int number;
    const char* where;
    const char* what;
  };
  // An empty place drops the " in " as well, and an unknown number still names its place.
  const Case cases[] = {
      {5, "DRAW", "Illegal function call in DRAW"},
      {53, "", "File not found"},
      {999, "OPEN", "Unprintable error in OPEN"},
  };
  for (const Case& c : cases) {
    const BasicError error(c.number, c.where);
    EXPECT_STREQ(error.what(), c.what);
    EXPECT_STREQ(error.message(), errorMessage(c.number));  // the message alone stays
    // Through the base reference the full text must still appear, as a general handler would read
    // it.
    const std::exception& base = error;
    EXPECT_STREQ(base.what(), c.what);
  }
}

TEST(Errors, ProgramEndPassesTrapsOfRunTimeErrors) {
  // A trap of run-time errors must let END through, while a program's last-resort catch of
  // std::exception sees it.
  auto trapped = [] {
    try {
      throw ProgramEnd(3);
    } catch (const BasicError&) {
      return true;
    }
  };
  // trapped() should leave by the exception; returning would mean that its BasicError handler had
  // taken ProgramEnd.
  try {
    trapped();
    FAIL() << "ProgramEnd was caught as a BasicError";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode(), 3);
  }
  try {
    throw ProgramEnd(1);
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "END with exit code 1");
  }
}

}  // namespace
}  // namespace vecfont
