// One exit code for each kind of failure, in every command of `vecfont`: a font or input that
// cannot be read is 3, a file that cannot be written is 4, and the message says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace vecfont {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::runTool;
using testing::TempDir;

// Runs the `vecfont` program once per table row in a temporary folder and compares its exit code
// and error text with the row. Rows with a missing input must fail before leaving any output; rows
// with a good input must fail at the output. The last test holds the help text to the same
// numbers. The font paths carry their own quotes because they are pasted into command lines, where
// a blank would split them.
const std::string kFont = "'" VECFONT_SOURCE_DIR "/fonts/ASCII.VEC'";
const std::string kSource = "'" VECFONT_SOURCE_DIR "/fonts/small.glyphs'";

TEST(ExitCodes, AFontOrInputThatCannotBeReadIsThreeInEveryCommand) {
  TempDir dir("exit");
  struct Case {
    std::string args;  // GONE stands for a file that is not there
    std::string named;
  } cases[] = {
      {"render --font GONE.VEC outtext A 10 20 4 15 0", "GONE.VEC"},
      {"render --font gone.glyphs outtext A 10 20 4 15 0", "gone.glyphs"},
      {"text --font GONE.VEC -o a.png Hi", "GONE.VEC"},
      {"text --font gone.glyphs -o a.png Hi", "gone.glyphs"},
      {"check GONE.VEC", "GONE.VEC"},
      {"sheet GONE.VEC --png a.png", "GONE.VEC"},
      {"sheet GONE.VEC -o a.svg", "GONE.VEC"},
      {"export GONE.VEC -o a.svg", "GONE.VEC"},
      {"compile gone.glyphs -o a.VEC", "gone.glyphs"},
      {"import gone.jhf -o a.glyphs", "gone.jhf"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runTool(c.args, dir.path());
    EXPECT_EQ(run.exitCode, 3) << c.args << "\n" << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << c.args << "\n" << run.err;
    // Several rows name an output such as a.png, so a failed read may not leave even an empty
    // output file behind.
    EXPECT_TRUE(fs::is_empty(dir.path())) << c.args;  // nothing written
  }
}

TEST(ExitCodes, AFileThatCannotBeWrittenIsFourInEveryCommandAndTheMessageSaysWhy) {
  TempDir dir("exit");
  const std::string none = (dir.path() / "no-folder").string();
  // The import row needs an input that exists, or it would end with 3 before reaching its output.
  // The temporary stream closes at the end of this statement, so the bytes are written before the
  // tool starts.
  std::ofstream(dir.path() / "one.jhf", std::ios::binary) << "12345  3JZRFRU\n";
  struct Case {
    std::string args;  // OUT stands for a file in a folder that is not there
    std::string file;
  } cases[] = {
      {"draw --png OUT R10", "x.png"},
      {"draw -o OUT R10", "x.svg"},
      {"render --png OUT outtext A 10 20 4 15 0", "x.png"},
      {"render -o OUT outtext A 10 20 4 15 0", "x.hpgl"},
      {"text -o OUT Hi", "x.png"},
      {"text -o OUT Hi", "x.gcode"},
      {"sheet " + kFont + " --png OUT", "x.png"},
      {"sheet " + kFont + " -o OUT", "x.svg"},
      {"compile " + kSource + " -o OUT", "x.VEC"},
      {"export " + kFont + " -o OUT", "x.svg"},
      {"import one.jhf -o OUT", "x.glyphs"},
  };
  for (const Case& c : cases) {
    std::string args = c.args;
    const std::string out = "'" + none + "/" + c.file + "'";
    // The search is case-sensitive, so `outtext` in the render rows is left alone.
    args.replace(args.find("OUT"), 3, out);
    const ProgramRun run = runTool(args, dir.path());
    EXPECT_EQ(run.exitCode, 4) << args << "\n" << run.err;
    EXPECT_NE(run.err.find("cannot write " + none + "/" + c.file + ": No such file or directory"),
              std::string::npos)
        << args << "\n"
        << run.err;
    // Later rows rely on this folder still being missing, so no command may create it.
    EXPECT_FALSE(fs::exists(none)) << args;
  }
}

TEST(ExitCodes, HelpPrintsTheTable) {
  const ProgramRun help = runTool("--help");
  EXPECT_EQ(help.exitCode, 0);
  // The leading line feeds tie an entry to the start of its line.
  for (const char* line :
       {"Exit codes:\n  0  done", "\n  1  the work failed", "\n  2  bad command line",
        "\n  3  a font or input file cannot be read", "\n  4  a file cannot be written",
        "\nOther codes: render passes on the exit code of an END"})
    EXPECT_NE(help.out.find(line), std::string::npos) << line << "\n" << help.out;
}

}  // namespace
}  // namespace vecfont
