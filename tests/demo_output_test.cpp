// What vecfont-demo does when a picture it was asked for cannot be written: the run fails with
// the cause, and what the user named stays (a device stays a device, a link a link, an old
// picture whole).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace vecfont {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::slurp;
using testing::TempDir;

const std::string kRun = "--display headless --fonts '" VECFONT_SOURCE_DIR "/fonts' ";
constexpr int kExitNotWritten = 4;

// Runs the demonstration with the size of every file it writes held to `limit` bytes, so that
// a write fails part way as on a full disk (0: no limit).
ProgramRun runDemo(const std::string& args, const fs::path& dir, rlim_t limit = 0) {
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  if (limit) {
    std::signal(SIGXFSZ, SIG_IGN);  // inherited: the write fails instead of killing
    rlimit small = old;
    small.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ProgramRun run = testing::runProgram("vecfont-demo", kRun + args, dir);
  if (limit) {
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
  }
  return run;
}

TEST(DemoWrites, AnOverviewNotWrittenFailsTheRunAndLeavesWhatWasNamed) {
  TempDir dir("demo-writes");
  fs::create_symlink("/dev/full", dir.path() / "link.png");
  std::ofstream(dir.path() / "old.png") << "the old picture";
  struct Case {
    std::string overview;
    rlim_t limit;
    std::string cause;
  };
  const std::vector<Case> cases = {
      {"/dev/full", 0, "cannot write /dev/full: No space left on device"},
      {"link.png", 0, "link.png: No space left on device"},
      {"old.png", 8192, "old.png: File too large"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runDemo("--overview '" + c.overview + "'", dir.path(), c.limit);
    EXPECT_EQ(run.exitCode, kExitNotWritten) << c.overview << ": " << run.err;
    EXPECT_NE(run.err.find("overview not written: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.cause), std::string::npos) << run.err;
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.png"));
  EXPECT_EQ(slurp(dir.path() / "old.png"), "the old picture");
  // Nothing else was left beside them: no temporary file.
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"link.png", "old.png"}));
}

TEST(DemoWrites, ASnapshotNotWrittenFailsTheRunWithItsCause) {
  TempDir dir("demo-writes");
  // The pictures of the first pages fit in 3000 bytes, not all of them do.
  const ProgramRun run = runDemo("--snapshots pages", dir.path(), 3000);
  EXPECT_EQ(run.exitCode, kExitNotWritten) << run.err;
  EXPECT_NE(run.err.find("snapshots not saved: cannot write pages/"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;

  // A run that writes every picture ends as before.
  TempDir clean("demo-writes");
  const ProgramRun whole = runDemo("--snapshots pages --overview pages/all.png", clean.path());
  EXPECT_EQ(whole.exitCode, 0) << whole.err;
  EXPECT_EQ(whole.err, "");
  EXPECT_TRUE(fs::exists(clean.path() / "pages" / "all.png"));
}

// The overview never lands on a font the run reads, nor under another format's name.
TEST(DemoWrites, AnOverviewOverAFontOrNamedAsAnotherFormatIsRefused) {
  TempDir dir("demo-writes");
  for (const char* font : {"ASCII.VEC", "OUTLINE.VEC", "SMALL.VEC"})
    fs::copy_file(fs::path(VECFONT_SOURCE_DIR "/fonts") / font, dir.path() / font);
  fs::create_symlink("ASCII.VEC", dir.path() / "ascii.png");
  const std::string before = slurp(dir.path() / "ASCII.VEC");
  struct Case {
    std::string args, says;
  };
  const std::vector<Case> cases = {
      {"--fonts . --overview ascii.png", "--overview: 'ascii.png' is the input"},
      {"--fonts . --overview SMALL.VEC", "--overview: 'SMALL.VEC' ends in .VEC"},
      {"--overview sheet.svg", "--overview: 'sheet.svg' ends in .svg"},
  };
  for (const Case& c : cases) {
    const ProgramRun run =
        testing::runProgram("vecfont-demo", "--display headless " + c.args, dir.path());
    EXPECT_EQ(run.exitCode, 2) << c.args << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << ": " << run.err;
  }
  EXPECT_EQ(slurp(dir.path() / "ASCII.VEC"), before);
  EXPECT_FALSE(fs::exists(dir.path() / "sheet.svg"));
}

}  // namespace
}  // namespace vecfont
