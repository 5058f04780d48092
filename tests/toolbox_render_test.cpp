// `vecfont render`: the lines it prints, its errors and exit codes, and the picture it saves.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/toolbox_fixture.h"

namespace vecfont {
namespace {

using testing::TempDir;
using ToolRun = testing::ProgramRun;
using testing::toolboxFixtures;

// Runs the tool in `dir` with `args` (already quoted for the shell).
ToolRun render(const TempDir& dir, const std::string& args) {
  return testing::runTool("render " + args, dir.path());
}

std::string fixtureFont() {
  return "--font '" + (toolboxFixtures() / "steps.VEC").string() + "'";
}

TEST(Render, PrintsTheVariablesAfterTheCallAndThePen) {
  TempDir dir;
  struct Case {
    std::string args, out;
  };
  const std::vector<Case> cases = {
      {"outtext AB 10 20 0 15 0", "args 10 20 4 15 0\npen 21 20\n"},
      {"outtext AB -1 -1 8 15 0", "args 320 240 8 15 0\npen 342 240\n"},  // negative numbers
      {"--mode 13 outtext A -1 -1 4 15 0", "args 160 100 4 15 0\npen 168 100\n"},
      {"outtext 'Größe' 10 20 4 15 0", "args 10 20 4 15 0\npen 70 20\n"},  // UTF-8 -> CP437
      {"xouttext A 100 200 4 7 0 2", "args 102 202 4 15 0 2\npen 110 202\n"},
      {"sintext '' 5 6 0 3 0 0", "args 5 6 4 3 5 50\npen 5 6\n"},
      {"circtext '' 5 6 0 3", "args 5 6 4 3\npen 5 6\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = render(dir, fixtureFont() + " " + c.args);
    EXPECT_EQ(run.exitCode, 0) << c.args << "\n" << run.err;
    EXPECT_EQ(run.out, c.out) << c.args;
  }
}

TEST(Render, SeedMakesTheRandomColoursRepeatable) {
  TempDir dir;
  Random reference;
  reference.randomize(7);
  int last = 0;
  for (int k = 0; k < 10; ++k) last = toInteger(reference.rnd() * 15.0f);
  const ToolRun run = render(dir, fixtureFont() + " --seed 7 xouttext A 100 200 4 1 0 4");
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            "args 100 200 4 " + std::to_string(last) + " 0 4");
}

TEST(Render, ARunTimeErrorIsReportedAndThePictureStillSaved) {
  TempDir dir;
  const ToolRun run = render(dir, fixtureFont() + " --png out.png outtext 'V!' 10 20 4 15 0");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "error 5: Illegal function call\n");
  EXPECT_EQ(run.out, "args 10 20 4 15 0\npen 14 20\n");
  std::ifstream png(dir.path() / "out.png", std::ios::binary);
  char signature[4] = {};
  png.read(signature, 4);
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

// LOADFONT's own message and key wait, as a program sees them; the tool's exit code is that
// of a font that cannot be read.
TEST(Render, AFontThatCannotBeLoadedShowsTheMessageAndExits3) {
  TempDir dir;
  const ToolRun run = render(dir, "--font NONE.VEC outtext A 10 20 4 15 0");
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "\nVektorzeichensatz 'NONE.VEC' kann nicht geladen werden!\nTaste drücken...");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "NONE.VEC"));
}

// The error line stays as it is; the file, the line and what is wrong follow it.
TEST(Render, AFontThatFailsToLoadIsNamedWithItsLine) {
  TempDir dir;
  {
    std::ofstream big(dir.path() / "FONT.VEC", std::ios::binary);
    for (int k = 0; k < 258; ++k) big << "BR4\r\n";
  }
  std::filesystem::create_directory(dir.path() / "folder");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"FONT.VEC",
       "error 9: Subscript out of range (FONT.VEC, line 258: a font holds at most 257 lines)\n"},
      {"folder", "error 75: Path/File access error (folder: a folder, not a font file)\n"},
  };
  for (const auto& [font, err] : cases) {
    const ToolRun run = render(dir, "--font " + font + " outtext A 10 20 4 15 0");
    EXPECT_EQ(run.exitCode, 3) << font;
    EXPECT_EQ(run.err, err) << font;
  }
}

TEST(Render, TheFontIsLookedUpRelativeToTheCurrentFolder) {
  TempDir dir;
  std::filesystem::copy_file(toolboxFixtures() / "steps.VEC", dir.path() / "mine.VEC");
  const ToolRun run = render(dir, "--font mine.VEC outtext B 10 20 4 15 0");
  EXPECT_EQ(run.out, "args 10 20 4 15 0\npen 13 20\n");
}

}  // namespace
}  // namespace vecfont
