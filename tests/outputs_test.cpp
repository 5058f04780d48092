// No command writes over a file it reads, whatever name, link or hard link leads there, and no
// command writes one format under another format's extension: both are command-line errors,
// found before anything is read or written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "tools/outputs.h"

namespace vecfont {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::slurp;
using testing::TempDir;

// Every file of `dir` with its bytes (links as what they point at).
std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] =
        entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string() : slurp(entry.path());
  return files;
}

TEST(CommandOutputs, AnInputOrAWrongExtensionIsRefusedAndNothingChanges) {
  TempDir dir("outputs");
  const fs::path& d = dir.path();
  fs::copy_file(VECFONT_SOURCE_DIR "/fonts/small.glyphs", d / "my.glyphs");
  fs::copy_file(VECFONT_SOURCE_DIR "/fonts/SMALL.VEC", d / "MY.VEC");
  std::ofstream(d / "a.jhf") << "    1  1JZ\n    2  3JZRRZZ\n";
  fs::create_symlink("MY.VEC", d / "font.svg");        // a link to the input
  fs::create_hard_link(d / "MY.VEC", d / "font.png");  // the input under another name
  fs::create_hard_link(d / "my.glyphs", d / "source.VEC");
  fs::create_symlink("a.jhf", d / "hershey.glyphs");
  const std::map<std::string, std::string> before = contents(d);

  struct Case {
    std::string args, says;
  };
  const std::vector<Case> cases = {
      {"compile my.glyphs -o my.glyphs", "-o: 'my.glyphs' does not end in .vec"},
      {"compile my.glyphs -o source.VEC", "-o: 'source.VEC' is the input 'my.glyphs'"},
      {"compile my.glyphs -o out.svg", "-o: 'out.svg' does not end in .vec"},
      {"export MY.VEC -o MY.VEC", "-o: 'MY.VEC' does not end in .svg"},
      {"export MY.VEC -o font.svg", "-o: 'font.svg' is the input 'MY.VEC'"},
      {"export MY.VEC -o ./MY.VEC.svg2", "does not end in .svg"},
      {"import a.jhf -o a.jhf", "-o: 'a.jhf' does not end in .glyphs or .vec"},
      {"import a.jhf -o hershey.glyphs", "-o: 'hershey.glyphs' is the input 'a.jhf'"},
      {"import a.jhf -o -", "-o: standard output"},
      {"sheet MY.VEC --png MY.VEC", "--png: 'MY.VEC' ends in .VEC"},
      {"sheet MY.VEC -o font.png", "-o: 'font.png' is the input 'MY.VEC'"},
      {"sheet MY.VEC -o font.svg", "-o: 'font.svg' is the input 'MY.VEC'"},
      {"text --font MY.VEC -o font.png Hi", "-o: 'font.png' is the input"},
      {"text --font ./MY.VEC -o MY.VEC.svg Hi --raster", ""},  // a new file: written
      {"render --font MY.VEC --png font.png outtext Hi 10 10 4 15 0", "--png: 'font.png' is"},
      {"render --font MY.VEC -o font.svg outtext Hi 10 10 4 15 0", "-o: 'font.svg' is the input"},
      {"render --font my.glyphs --png my.glyphs outtext Hi 10 10 4 15 0", "ends in .glyphs"},
      {"draw --png picture.svg R1", "--png: 'picture.svg' ends in .svg"},
      {"draw --png picture.hpgl R1", "--png: 'picture.hpgl' ends in .hpgl"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = testing::runTool(c.args, d);
    if (c.says.empty()) {
      EXPECT_EQ(run.exitCode, 0) << c.args << ": " << run.err;
      continue;
    }
    EXPECT_EQ(run.exitCode, 2) << c.args << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.args << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.args;
  }
  std::map<std::string, std::string> after = contents(d);
  after.erase("MY.VEC.svg");
  EXPECT_TRUE(after == before);
  EXPECT_TRUE(fs::is_symlink(d / "font.svg"));
}

// Names that only look alike are different files, and standard output is nobody's input.
TEST(CommandOutputs, OtherFilesAndStandardOutputPass) {
  TempDir dir("outputs");
  const fs::path& d = dir.path();
  fs::copy_file(VECFONT_SOURCE_DIR "/fonts/small.glyphs", d / "my.glyphs");
  struct Case {
    std::string output;
    std::vector<fs::path> inputs;
  };
  const std::vector<Case> cases = {
      {"-", {d / "my.glyphs"}},
      {(d / "MY.VEC").string(), {d / "my.glyphs"}},         // does not exist yet
      {(d / "my.glyphs.vec").string(), {d / "my.glyphs"}},  // another name, another file
      {(d / "x.VeC").string(), {d / "gone.glyphs"}},        // an input that is not there
  };
  for (const Case& c : cases)
    EXPECT_EQ(tools::outputProblem("-o", c.output, {".vec"}, "a .VEC font", c.inputs), "")
        << c.output;
  EXPECT_NE(tools::outputProblem("-o", (d / "my.glyphs").string(), {}, "", {d / "my.glyphs"}), "");
  EXPECT_NE(tools::outputProblem("-o", (d / "." / "my.glyphs").string(), {}, "", {d / "my.glyphs"}),
            "");
}

}  // namespace
}  // namespace vecfont
