// The command lines of `vecfont` and `vecfont-demo` as a user types them: bad ones exit 2 with
// one line that names the culprit, --help and --version, options after the arguments, -o by
// extension, output paths checked before the demonstration runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace vecfont {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::TempDir;

// Runs `program` (a file in the build's bin folder) with `args` (quoted for the shell) in `dir`.
ProgramRun runIn(const fs::path& dir, const std::string& program, const std::string& args) {
  return testing::runProgram(program, args, dir);
}

const std::string kFont = "'" VECFONT_SOURCE_DIR "/fonts/ASCII.VEC'";

TEST(ToolCommandLine, EveryBadOneExitsTwoWithOneLineNamingTheCulprit) {
  TempDir dir("cli");
  struct Case {
    std::string args, culprit;
  };
  const std::vector<Case> cases = {
      {"", "no command"},
      {"bogus", "bogus"},
      {"--bogus", "--bogus"},
      {"draw --bogus R1", "--bogus"},
      {"draw --mode", "--mode"},
      {"draw --mode x R1", "'x'"},
      {"draw --mode 14 R1", "14"},
      {"draw --colour 99999 R1", "99999"},
      {"draw --at 1,x R1", "1,x"},
      {"draw -o picture.jpg R1", ".jpg"},
      {"draw -o picture R1", "picture"},
      {"draw -o - R1", "standard output"},
      {"render", "no command"},
      {"render bogus hi 1 2 3 4 5", "bogus"},
      {"render --font", "--font"},
      {"render outtext hi 1 2 3", "COLOUR"},
      {"render outtext hi 1 2 3 4 5 6", "'6'"},
      {"render outtext hi 1 2 x 4 5", "x"},
      {"render outtext hi 1 2 3 4 99999", "99999"},
      {"render outtext hi 1 2 3 4 5 --seed", "--seed"},
      {"render outtext hi 1 2 3 4 5 --wrong", "--wrong"},
      {"check", "font"},
      {"check --bogus", "--bogus"},
      {"export --bogus", "--bogus"},
      {"import --bogus", "--bogus"},
      {"render outtext --bogus", "--bogus"},
      {"check " + kFont + " extra", "extra"},
      {"check --max-advance -5 " + kFont, "-5"},
      {"sheet " + kFont, "-o"},
      {"sheet " + kFont + " -o a.png --png b.png", "-o"},
      {"sheet --size 0 " + kFont + " -o a.png", "0"},
      {"text --bogus -o a.png Hi", "--bogus"},
      {"text -o a.png Hi --size", "--size"},
      {"compile", "SOURCE"},
      {"compile a.glyphs", "--output"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runIn(dir.path(), "vecfont", c.args);
    EXPECT_EQ(run.exitCode, 2) << c.args << "\n" << run.err;
    EXPECT_EQ(run.out, "") << c.args;
    ASSERT_FALSE(run.err.empty()) << c.args;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.args << ": " << run.err;
    EXPECT_NE(run.err.find(c.culprit), std::string::npos) << c.args << ": " << run.err;
    EXPECT_EQ(run.err.rfind("vecfont", 0), 0u) << c.args << ": " << run.err;
  }
  // Nothing was written on the way.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(ToolCommandLine, HelpAndVersionGoToStandardOutput) {
  TempDir dir("cli");
  struct Case {
    std::string program, args, expected;
  };
  const std::vector<Case> cases = {
      {"vecfont", "--version", "vecfont " VECFONT_VERSION "\n"},
      {"vecfont-demo", "--version", "vecfont-demo " VECFONT_VERSION "\n"},
      {"vecfont", "--help", "Exit codes:"},
      {"vecfont", "render --help", "-o,--output"},
      {"vecfont", "draw --help", "-o,--output"},
      {"vecfont", "sheet --help", "-o,--output"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runIn(dir.path(), c.program, c.args);
    EXPECT_EQ(run.exitCode, 0) << c.program << " " << c.args;
    EXPECT_EQ(run.err, "") << c.program << " " << c.args;
    if (c.args == "--version") {
      EXPECT_EQ(run.out, c.expected);
    } else {
      EXPECT_NE(run.out.find(c.expected), std::string::npos) << c.program << " " << c.args;
    }
  }
}

// A line that starts with its command builds only the options it names: each option its
// --help lists is known when the line names it, by each of its names, in each spelling the
// parser takes, and after the command's arguments.
TEST(ToolCommandLine, EveryOptionTheHelpListsIsKnownWhenNamed) {
  TempDir dir("cli");
  size_t names = 0;
  for (const std::string command :
       {"draw", "render", "check", "sheet", "compile", "text", "import", "export", "fonts"}) {
    const ProgramRun help = runIn(dir.path(), "vecfont", command + " --help");
    ASSERT_EQ(help.exitCode, 0) << command;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("  -")) continue;
      std::string spelling = line.substr(2, line.find(' ', 2) - 2);
      std::istringstream split(spelling);
      for (std::string name; std::getline(split, name, ',');) {
        if (name == "-h" || name == "--help") continue;
        ++names;
        std::vector<std::string> forms = {name, "R5 " + name};
        if (name.starts_with("--")) forms.push_back(name + "=1");
        for (const std::string& form : forms) {
          const ProgramRun run = runIn(dir.path(), "vecfont", command + " " + form);
          EXPECT_EQ(run.err.find("unknown option"), std::string::npos)
              << command << " " << form << ": " << run.err;
        }
      }
    }
  }
  EXPECT_GT(names, 60u);  // the help was read
}

// A line that starts with its command is parsed with the routines it names only; where that
// parse finds no routine, the message still lists them all.
TEST(ToolCommandLine, AMissingRoutineIsNamedAmongAllOfThem) {
  TempDir dir("cli");
  const std::string routines = "(commands: outtext, circtext, sintext, xouttext)";
  struct Case {
    std::string args, message;
  };
  const std::vector<Case> cases = {
      {"render", "vecfont render: no command given " + routines},
      {"render --png outtext", "vecfont render: no command given " + routines},
      {"render --font outtext hi 1 2 3 4 5", "vecfont render: unknown command 'hi' " + routines},
      {"render -- outtext hi 1 2 3 4 5", "vecfont render: unknown command 'outtext' " + routines},
      {"render bogus outtext", "vecfont render outtext: missing TEXT"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runIn(dir.path(), "vecfont", c.args);
    EXPECT_EQ(run.exitCode, 2) << c.args;
    EXPECT_EQ(run.err, c.message + "\n") << c.args;
  }
}

bool isPng(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[8] = {};
  in.read(head, sizeof head);
  return in && std::string(head, 8) == "\x89PNG\r\n\x1a\n";
}

// Options stand anywhere (GNU style), negative numbers stay numbers, and -o picks the format by
// the file's extension alike on every command that writes a picture.
TEST(ToolCommandLine, OptionsAfterArgumentsAndOutputByExtension) {
  TempDir dir("cli");
  struct Case {
    std::string args, file, out;
  };
  const std::vector<Case> cases = {
      {"draw R5 -o a.png", "a.png", "pen 325 240\n"},
      {"draw --at 10,20 R5 -o B.PNG", "B.PNG", "pen 15 20\n"},
      {"draw R5 --png c.picture", "c.picture", "pen 325 240\n"},
      {"render outtext Hi -1 -1 8 15 0 -o d.png --font " + kFont, "d.png",
       "args 320 240 8 15 0\npen 344 240\n"},
      {"render --mode 13 outtext Hi 10 20 4 15 0 --png e.png", "e.png",
       "args 10 20 4 15 0\npen 22 20\n"},
      {"sheet " + kFont + " -o f.png", "f.png", ""},
      {"draw --colour -1 R5 -o g.png", "g.png", "pen 325 240\n"},
      {"render sintext Hi 10 10 8 15 -3 -40 --seed -2.5 -o h.png", "h.png",
       "args 10 10 8 15 -3 -40\npen 33 2\n"},
      // Arguments that are names of other commands are arguments all the same.
      {"text -o i.png draw", "i.png", ""},
      {"draw render -o j.png", "j.png", "pen 324 238\n"},
      {"render outtext check 10 20 4 15 0 -o k.png --font " + kFont, "k.png", ""},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runIn(dir.path(), "vecfont", c.args);
    EXPECT_EQ(run.exitCode, 0) << c.args << "\n" << run.err;
    EXPECT_TRUE(isPng(dir.path() / c.file)) << c.args;
    if (!c.out.empty()) {
      EXPECT_EQ(run.out, c.out) << c.args;
    }
  }
}

// When an argument is out of the range the routine's DRAW settings take, the error names it.
TEST(ToolCommandLine, RenderErrorsNameTheArgumentToBlame) {
  TempDir dir("cli");
  struct Case {
    std::string args, blamed;
  };
  const std::vector<Case> cases = {
      {"outtext Hi 10 10 300 15 0", "SIZE 300"},  {"outtext Hi 10 10 -2 15 0", "SIZE -2"},
      {"outtext Hi 10 10 8 15 400", "ANGLE 400"}, {"xouttext Hi 10 10 8 15 -361 1", "ANGLE -361"},
      {"circtext Hi 10 10 256 15", "SIZE 256"},   {"sintext Hi 10 10 8 15 1 1000", "WIDTH 1000"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runIn(dir.path(), "vecfont", "render --font " + kFont + " " + c.args);
    EXPECT_EQ(run.exitCode, 1) << c.args;
    EXPECT_EQ(run.err.rfind("error 5: Illegal function call (" + c.blamed + ":", 0), 0u)
        << c.args << ": " << run.err;
  }
  // In range, no argument is blamed for an error of the font's own.
  const ProgramRun fine =
      runIn(dir.path(), "vecfont", "render --font " + kFont + " outtext Hi 1 1 255 15 360");
  EXPECT_EQ(fine.exitCode, 0) << fine.err;
}

// Every output path is checked before the run: exit 2, the path and the reason, nothing made.
TEST(DemoCommandLine, UnwritableOutputsAreRefusedBeforeTheRun) {
  TempDir dir("cli");
  std::ofstream(dir.path() / "file.txt") << "x";
  struct Case {
    std::string args, named, reason;
  };
  const std::vector<Case> cases = {
      {"--overview missing/sheet.png", "missing/sheet.png", "does not exist"},
      {"--overview .", ".", "folder"},
      {"--overview file.txt/sheet.png", "file.txt/sheet.png", "not a folder"},
      {"--snapshots file.txt", "file.txt", "not a folder"},
      {"--snapshots file.txt/pages", "file.txt/pages", "not a folder"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runIn(dir.path(), "vecfont-demo", "--display headless " + c.args);
    EXPECT_EQ(run.exitCode, 2) << c.args << "\n" << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << c.args << ": " << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.args << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.args;
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"file.txt"});
}

// The overview may go into the snapshots' folder that the run makes, as `make demo` asks.
TEST(DemoCommandLine, TheOverviewMayGoIntoTheSnapshotsFolderTheRunMakes) {
  TempDir dir("cli");
  const ProgramRun run = runIn(dir.path(), "vecfont-demo",
                               "--display headless --keys '\\e' --fonts '" VECFONT_SOURCE_DIR
                               "/fonts' --snapshots pages --overview pages/overview.png");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir.path() / "pages" / "01.png"));
  EXPECT_TRUE(fs::exists(dir.path() / "pages" / "overview.png"));
}

}  // namespace
}  // namespace vecfont

namespace vecfont {
namespace {

std::string penOf(const std::string& out) {
  const size_t at = out.find("pen ");
  return at == std::string::npos ? out : out.substr(at);
}

// --font takes a bare name (current folder first, then the shipped fonts) or a file; a font
// source is compiled in memory and leaves no file behind.
TEST(RenderFont, NamesAreLookedUpAndSourcesCompiledInMemory) {
  TempDir dir("cli");
  const std::string fonts = VECFONT_SOURCE_DIR "/fonts/";
  const std::string steps = VECFONT_SOURCE_DIR "/tests/fixtures/toolbox/steps.VEC";
  const std::string text = " outtext AB 10 20 8 15 0";
  auto pen = [&](const std::string& font) {
    const ProgramRun run = runIn(dir.path(), "vecfont", "render --font '" + font + "'" + text);
    EXPECT_EQ(run.exitCode, 0) << font << "\n" << run.err;
    EXPECT_EQ(run.err, "") << font;
    return penOf(run.out);
  };
  const std::string shippedOutline = pen(fonts + "OUTLINE.VEC");
  const std::string shippedAscii = pen(fonts + "ASCII.VEC");
  const std::string fixture = pen(steps);
  ASSERT_NE(shippedOutline, fixture);
  ASSERT_NE(shippedOutline, shippedAscii);

  struct Case {
    std::string font, expectedPen;
  };
  const std::vector<Case> cases = {
      {"outline", shippedOutline},
      {"OUTLINE.VEC", shippedOutline},
      {"small.glyphs", pen(fonts + "SMALL.VEC")},
      {fonts + "ascii.glyphs", shippedAscii},
  };
  for (const Case& c : cases) EXPECT_EQ(pen(c.font), c.expectedPen) << c.font;
  EXPECT_TRUE(fs::is_empty(dir.path()));

  // A font of the current folder comes before a shipped one of the same name.
  fs::copy_file(steps, dir.path() / "OUTLINE.VEC");
  EXPECT_EQ(pen("OUTLINE.VEC"), fixture);

  const ProgramRun missing = runIn(dir.path(), "vecfont", "render --font nosuch.glyphs" + text);
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_NE(missing.err.find("nosuch.glyphs"), std::string::npos) << missing.err;
}

// What the text asks and the font cannot give: one warning each, naming every character once.
TEST(RenderFont, WarnsOfCharactersItCannotDraw) {
  TempDir dir("cli");
  const std::string steps = "'" VECFONT_SOURCE_DIR "/tests/fixtures/toolbox/steps.VEC'";
  struct Case {
    std::string args, warning;
  };
  const std::vector<Case> cases = {
      {"outtext 'Größe € 5 €' 10 20 8 15 0",
       "vecfont render: warning: code page 437 has no '€' (U+20AC); drawn as '?'\n"},
      {"outtext '€ř' 10 20 8 15 0",
       "vecfont render: warning: code page 437 has no '€' (U+20AC), 'ř' (U+0159); drawn as "
       "'?'\n"},
      {"--font " + steps + " outtext 'ABxéx' 10 20 8 15 0",
       "vecfont render: warning: the font leaves code 120 ('x'), 130 ('é') empty\n"},
      {"outtext 'Größe' 10 20 8 15 0", ""},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runIn(dir.path(), "vecfont", "render " + c.args);
    EXPECT_EQ(run.exitCode, 0) << c.args;
    EXPECT_EQ(run.err, c.warning) << c.args;
  }
}

}  // namespace
}  // namespace vecfont

namespace vecfont {
namespace {

// Outputs into a folder the user may not write are refused before the run, with the reason.
// (Root writes anywhere: the suite runs this once more as an unprivileged user.)
TEST(DemoCommandLine, OutputsIntoAReadOnlyFolderAreRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempDir dir("cli");
  fs::create_directory(dir.path() / "locked");
  fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  for (const std::string args :
       {"--overview locked/sheet.png", "--snapshots locked", "--snapshots locked/pages"}) {
    const ProgramRun run = runIn(dir.path(), "vecfont-demo", "--display headless " + args);
    EXPECT_EQ(run.exitCode, 2) << args << "\n" << run.err;
    EXPECT_NE(run.err.find("locked"), std::string::npos) << args << ": " << run.err;
    EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << args << ": " << run.err;
  }
  EXPECT_TRUE(fs::is_empty(dir.path() / "locked"));
}

}  // namespace
}  // namespace vecfont

namespace vecfont {
namespace {

TEST(DemoCommandLine, EveryBadOneExitsTwoWithOneLineNamingTheCulprit) {
  TempDir dir("cli");
  struct Case {
    std::string args, culprit;
  };
  const std::vector<Case> cases = {
      {"--bogus", "--bogus"},    {"extra", "extra"},
      {"--display tv", "tv"},    {"--scale 0", "0"},
      {"--scale", "--scale"},    {"--fonts /nonexistent", "/nonexistent"},
      {"--modes 14", "--modes"}, {"--keys '\\q'", "--keys"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runIn(dir.path(), "vecfont-demo", c.args);
    EXPECT_EQ(run.exitCode, 2) << c.args << "\n" << run.err;
    ASSERT_FALSE(run.err.empty()) << c.args;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.args << ": " << run.err;
    EXPECT_NE(run.err.find(c.culprit), std::string::npos) << c.args << ": " << run.err;
  }
}

}  // namespace
}  // namespace vecfont

namespace vecfont {
namespace {

std::string contentsOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Checking and showing a font read it and nothing else: the font stays byte for byte, and the
// only file made is the picture asked for (a faulty font and a missing one alike).
TEST(ToolCommandLine, CheckAndSheetChangeNoFile) {
  TempDir dir("cli");
  fs::copy_file(VECFONT_SOURCE_DIR "/tests/fixtures/toolbox/steps.VEC", dir.path() / "steps.VEC");
  const std::string before = contentsOf(dir.path() / "steps.VEC");
  const fs::file_time_type written = fs::last_write_time(dir.path() / "steps.VEC");
  for (const std::string args :
       {"check steps.VEC", "check --json steps.VEC", "sheet steps.VEC -o sheet.png",
        "check missing.VEC", "sheet missing.VEC -o other.png"}) {
    const ProgramRun run = runIn(dir.path(), "vecfont", args);
    EXPECT_NE(run.exitCode, -1) << args;
  }
  EXPECT_EQ(contentsOf(dir.path() / "steps.VEC"), before);
  EXPECT_EQ(fs::last_write_time(dir.path() / "steps.VEC"), written);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"sheet.png", "steps.VEC"}));
}

}  // namespace
}  // namespace vecfont
