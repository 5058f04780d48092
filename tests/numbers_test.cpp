// Numbers on the command lines: one grammar for every option of every command, refusing NaN,
// infinity, blanks and fractions where a whole number is wanted, with messages that name the
// option, echo the value as typed (control characters escaped) and say the real problem.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"
#include "tools/numbers.h"
#include "vecfont/toolbox/cp437text.h"

namespace vecfont {
namespace {

using testing::ProgramRun;
using testing::TempDir;
using tools::NumberError;

// The bounds are inclusive: 32767 passes and 32768 does not. The message tells apart text that is
// a number but not a whole one (1e3, 1.5), text that is no number (0x10, 1,2) and a stray blank,
// which is reported as such although the rest would read as a number.
TEST(CommandLineNumbers, WholeNumbersAcceptedAndRefusedWithTheRealProblem) {
  struct Case {
    const char* text;
    const char* problem;  // empty: accepted
  };
  // The 23-digit row is far beyond 64 bits and must be reported as out of range, not wrap round to
  // some value that fits. Where a row gives part of a message, the rest is left open.
  const std::vector<Case> cases = {
      {"0", ""},
      {"-32768", ""},
      {"+12", ""},
      {"32767", ""},
      {"007", ""},
      {"1e3", "'1e3' is not a whole number"},
      {"1.5", "'1.5' is not a whole number"},
      {"1.", "'1.' is not a whole number"},
      {"1 ", "'1 ' has a trailing blank"},
      {" 1", "' 1' has a leading blank"},
      {"1\t", "'1\\x09' has a trailing blank"},
      {"", "an empty value is not a number"},
      {"-", "'-' is not a number"},
      {"0x10", "'0x10' is not a number"},
      {"1,2", "'1,2' is not a number"},
      {"nan", "'nan' is not a number"},
      {"inf", "'inf' is not a finite number"},
      {"32768", "'32768' is out of range (-32768 to 32767)"},
      {"-32769", "'-32769' is out of range"},
      {"99999999999999999999999", "is out of range (-32768 to 32767)"},
      {"1\x1b[31m", "'1\\x1b[31m' is not a number"},
  };
  for (const Case& c : cases) {
    const std::string problem = tools::wholeProblem(c.text, -32768, 32767);
    // Accepted rows need their own test, because find("") succeeds in any string and would let
    // every problem through.
    if (*c.problem == 0)
      EXPECT_EQ(problem, "") << c.text;
    else
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << ": " << problem;
  }
  // wholeNumber() returns the value itself; neither the plus sign nor the leading zeros change it.
  EXPECT_EQ(tools::wholeNumber("--size", "+12", 1, 255), 12);
  EXPECT_EQ(tools::wholeNumber("--size", "007", 1, 255), 7);
}

// NaN needs a refusal of its own, since it compares false with both bounds and a test for "below
// the least or above the greatest" would let it pass. The hexadecimal 0x1p3 and nan(1) are refused
// although the C library's strtod() reads both.
TEST(CommandLineNumbers, RealNumbersAreFiniteDecimalsInRange) {
  struct Case {
    const char* text;
    const char* problem;  // empty: accepted
  };
  // 1e999 is too large for a double and 1e-999 too small, so neither can be stored as typed. Both
  // are still reported as out of range, with the text the user wrote, and not as infinity or zero.
  const std::vector<Case> cases = {
      {"0.25", ""},
      {".5", ""},
      {"5.", ""},
      {"1e-2", ""},
      {"+2.5E+1", ""},
      {"100", ""},
      {"nan", "'nan' is not a number"},
      {"NAN", "'NAN' is not a number"},
      {"+nan", "'+nan' is not a number"},
      {"-nan", "'-nan' is not a number"},
      {"nan(1)", "'nan(1)' is not a number"},
      {"inf", "'inf' is not a finite number"},
      {"-Infinity", "'-Infinity' is not a finite number"},
      {"1e999", "'1e999' is out of range (0.001 to 100)"},
      {"1e-999", "'1e-999' is out of range (0.001 to 100)"},
      {"0x1p3", "'0x1p3' is not a number"},
      {"1e", "'1e' is not a number"},
      {".", "'.' is not a number"},
      {"2 ", "'2 ' has a trailing blank"},
      {"0", "'0' is out of range (0.001 to 100)"},
      {"100.5", "'100.5' is out of range"},
  };
  for (const Case& c : cases) {
    const std::string problem = tools::realProblem(c.text, 0.001, 100);
    if (*c.problem == 0)
      EXPECT_EQ(problem, "") << c.text;
    else
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << ": " << problem;
  }
  EXPECT_DOUBLE_EQ(tools::realNumber("--scale", "+2.5E+1", 0.001, 100), 25.0);
  EXPECT_DOUBLE_EQ(tools::realNumber("--scale", "-.5", -1, 1), -0.5);
  try {
    tools::realNumber("--feed", "nan", 1, 1e6);
    // Reached when nothing was thrown; without it an accepted NaN would pass the test unnoticed.
    ADD_FAILURE() << "nan accepted";
  } catch (const NumberError& error) {
    // The exception's text is the option's name, a colon and the problem as realProblem() words
    // it.
    EXPECT_STREQ(error.what(), "--feed: 'nan' is not a number");
  }
}

// The message goes from the outside in: the option, the whole value, the half, then that half's
// own problem. For 99999,1 the half is X, and 99999 exceeds 32767. A value with one part or three
// has no half to name, so it is refused as a whole.
TEST(CommandLineNumbers, PairsNameTheHalfThatIsWrong) {
  EXPECT_EQ(tools::wholePair("--at", "-5,+7", -32768, 32767), std::make_pair(-5LL, 7LL));
  struct Case {
    const char* text;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"99999,1", "--at: '99999,1': X: '99999' is out of range (-32768 to 32767)"},
      {"1,1e3", "--at: '1,1e3': Y: '1e3' is not a whole number"},
      {"1", "--at: '1' is not two numbers X,Y"},
      {"1,2,3", "--at: '1,2,3' is not two numbers X,Y"},
      {"1, 2", "--at: '1, 2': Y: ' 2' has a leading blank"},
  };
  // The try block is the loop's body, so an exception from one row is caught there and the next
  // row still runs.
  for (const Case& c : cases) try {
      tools::wholePair("--at", c.text, -32768, 32767);
      ADD_FAILURE() << c.text << " accepted";
    } catch (const NumberError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
}

TEST(CommandLineNumbers, ShownTextEscapesWhatActsOnATerminal) {
  struct Case {
    std::string bytes, shown;
  };
  // The override row is split into two literals because a hexadecimal escape runs on as long as
  // hexadecimal digits follow, and would take in the c and d.
  const std::vector<Case> cases = {
      {"plain ÄÖü € 字", "plain ÄÖü € 字"},
      {"a\x1b[2Jb", "a\\x1b[2Jb"},
      {"tab\tline\n", "tab\\x09line\\x0a"},
      {"\x7f", "\\x7f"},
      {"ab\xe2\x80\xae"
       "cd",
       "ab\\u202Ecd"},                  // right-to-left override
      {"x\xe2\x80\xa8y", "x\\u2028y"},  // line separator
      {"zero\xe2\x80\x8bwidth", "zero\\u200Bwidth"},
      {"\xc2\x9b", "\\u009B"},  // C1 control sequence introducer
      {"\xef\xbf\xbe", "\\uFFFE"},
      {"\xef\xbf\xbd", "\xef\xbf\xbd"},  // U+FFFD itself is a character
      {"bad\xff\xc3", "bad\\xff\\xc3"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // an encoded surrogate
      {"\xf3\xa0\x80\x81", "\\U000E0001"},  // a tag character
  };
  for (const Case& c : cases) EXPECT_EQ(shownText(c.bytes), c.shown) << c.shown;
}

// Every number option of every command, through the programs as a user runs them: exit 2, one
// line, naming the option and echoing the value as typed.
TEST(CommandLineNumbers, EveryOptionOfEveryCommandRefusesTheSameWay) {
  TempDir dir("numbers");
  // The single quotes are for the shell that runs the command, so that a blank in the source path
  // does not split the argument.
  const std::string font = "'" VECFONT_SOURCE_DIR "/fonts/ASCII.VEC'";
  // The rows using this path expect one line about --height, so the number has to be refused
  // before any complaint about the input.
  const std::string jhf = "'" VECFONT_SOURCE_DIR "/tests/fixtures/missing.jhf'";
  struct Case {
    std::string program, args, expected;
  };
  // A positional is named by its placeholder, such as SIZE or ANGLE. In the printf row the shell
  // turns \033 into a real escape character, and the message must show it as the four visible
  // characters \x1b.
  const std::vector<Case> cases = {
      {"vecfont", "draw --scale nan -o a.hpgl R1", "--scale: 'nan' is not a number"},
      {"vecfont", "draw --scale NAN -o a.hpgl R1", "--scale: 'NAN' is not a number"},
      {"vecfont", "draw --scale -nan -o a.hpgl R1", "--scale: '-nan' is not a number"},
      {"vecfont", "draw --scale 'nan(1)' -o a.hpgl R1", "--scale: 'nan(1)' is not a number"},
      {"vecfont", "draw --feed nan -o a.gcode R1", "--feed: 'nan' is not a number"},
      {"vecfont", "draw --feed +nan -o a.gcode R1", "--feed: '+nan' is not a number"},
      {"vecfont", "draw --feed inf -o a.gcode R1", "--feed: 'inf' is not a finite number"},
      {"vecfont", "draw --feed 1e9 -o a.gcode R1", "--feed: '1e9' is out of range (1 to 1000000)"},
      {"vecfont", "draw --at 99999,1 R1", "--at: '99999,1': X: '99999' is out of range"},
      {"vecfont", "draw --at 1,1e3 R1", "--at: '1,1e3': Y: '1e3' is not a whole number"},
      {"vecfont", "draw --colour 1e3 R1", "--colour: '1e3' is not a whole number"},
      {"vecfont", "draw --colour '1 ' R1", "--colour: '1 ' has a trailing blank"},
      {"vecfont", "draw --mode 12.0 R1", "--mode: '12.0' is not a whole number"},
      {"vecfont", "draw --mode 14 R1", "--mode: '14' is not one of 12, 13"},
      {"vecfont", "draw --colour \"$(printf '1\\033[31m')\" R1",
       "--colour: '1\\x1b[31m' is not a number"},
      {"vecfont", "render --seed nan outtext hi 1 2 3 4 5", "--seed: 'nan' is not a number"},
      {"vecfont", "render outtext hi 1 2 3e1 4 5", "SIZE: '3e1' is not a whole number"},
      {"vecfont", "render outtext hi 1 2 3 4 99999", "ANGLE: '99999' is out of range"},
      {"vecfont", "render --mode ' 12' outtext hi 1 2 3 4 5", "--mode: ' 12' has a leading blank"},
      {"vecfont", "check --max-advance 1e3 " + font, "--max-advance: '1e3' is not a whole number"},
      {"vecfont", "sheet --size inf -o a.png " + font, "--size: 'inf' is not a finite number"},
      {"vecfont", "sheet --size 256 -o a.png " + font, "--size: '256' is out of range (1 to 255)"},
      {"vecfont", "sheet --scale nan -o a.hpgl " + font, "--scale: 'nan' is not a number"},
      {"vecfont", "import --height nan -o a.glyphs " + jhf, "--height: 'nan' is not a number"},
      {"vecfont", "import --height 2000 -o a.glyphs " + jhf,
       "--height: '2000' is out of range (0.5 to 1000)"},
      {"vecfont", "text --size 1e3 -o a.png Hi", "--size: '1e3' is not a whole number"},
      {"vecfont", "text --angle nan -o a.png Hi", "--angle: 'nan' is not a number"},
      {"vecfont", "text --margin '2 ' -o a.png Hi", "--margin: '2 ' has a trailing blank"},
      {"vecfont", "text --effect 9 -o a.png Hi", "--effect: '9' is out of range (0 to 4)"},
      {"vecfont", "text --scale nan -o a.hpgl Hi", "--scale: 'nan' is not a number"},
      {"vecfont", "text --feed nan -o a.gcode Hi", "--feed: 'nan' is not a number"},
      {"vecfont-demo", "--display window --scale 1e0", "--scale: '1e0' is not a whole number"},
      {"vecfont-demo", "--display window --scale 9", "--scale: '9' is out of range (1 to 8)"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = testing::runProgram(c.program, c.args, dir.path());
    EXPECT_EQ(run.exitCode, 2) << c.args << "\n" << run.err;
    EXPECT_EQ(run.out, "") << c.args;
    // One line feed means one line of message, with no usage text after it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.args << ": " << run.err;
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << c.args << ": " << run.err;
  }
  // Many rows name an output file, so an empty directory shows that the refusals came before any
  // file was created. One check after the loop covers them all.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Numbers that read alike are the same number wherever they are given.
TEST(CommandLineNumbers, LeadingZerosAndSignsMeanWhatTheySay) {
  TempDir dir("numbers");
  const ProgramRun plain = testing::runTool("draw --at 8,10 R1", dir.path());
  const ProgramRun zeros = testing::runTool("draw --at 008,+010 R1", dir.path());
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(zeros.exitCode, 0) << zeros.err;
  // Comparing the whole output shows that the picture is drawn in the same place, not merely that
  // the second spelling is accepted.
  EXPECT_EQ(zeros.out, plain.out);
  // Not octal: 010 is ten.
  const ProgramRun render = testing::runTool("render outtext hi 010 +10 08 15 0", dir.path());
  EXPECT_EQ(render.exitCode, 0) << render.err;
  // The first line of the output lists the arguments as they were read, so 010 must appear there
  // as 10, and 08, which is no octal number, as 8.
  EXPECT_EQ(render.out.substr(0, render.out.find('\n')), "args 10 10 8 15 0");
  // Read as octal, 012 would be ten, which is not one of the modes 12 and 13, and the command
  // would fail.
  EXPECT_EQ(testing::runTool("draw --mode 012 R1", dir.path()).exitCode, 0);
}

}  // namespace
}  // namespace vecfont
