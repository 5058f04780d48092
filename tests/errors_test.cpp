// Error numbers and their messages.
#include <gtest/gtest.h>

#include "vecfont/services/errors.h"

namespace vecfont {
namespace {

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
      ADD_FAILURE() << "raiseError returned";
    } catch (const BasicError& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_STREQ(e.message(), c.message);
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.where(), "OPEN");
    }
  }
  EXPECT_STREQ(errorMessage(0), "Unprintable error");
  EXPECT_STREQ(errorMessage(999), "Unprintable error");
}

TEST(Errors, ProgramEndIsNoRuntimeError) {
  // A trap (a catch of run-time errors, or of std::exception) must let END through.
  auto trapped = [] {
    try {
      throw ProgramEnd(0);
    } catch (const std::exception&) {
      return true;
    }
  };
  try {
    trapped();
    FAIL() << "ProgramEnd was caught as a std::exception";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode(), 0);
  }
}

}  // namespace
}  // namespace vecfont
