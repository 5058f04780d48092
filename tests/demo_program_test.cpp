// The vecfont-demo program's options, exit codes and snapshots, run as a person runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode = -1;
  std::string out, err;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DemoProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vecfont-demo-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // Runs the program in the test's folder with the given arguments (shell words); no display.
  Outcome run(const std::string& arguments) {
    const std::string command = "cd '" + dir_.string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY '" + kProgram + "' " +
                                arguments + " >out.txt 2>err.txt </dev/null";
    const int status = std::system(command.c_str());
    Outcome result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(dir_ / "out.txt");
    result.err = readFile(dir_ / "err.txt");
    return result;
  }

  std::vector<std::string> files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  const std::string kProgram = VECFONT_BINARY_DIR "/bin/vecfont-demo";
  const std::string kFonts = "--fonts '" VECFONT_SOURCE_DIR "/fonts'";
  fs::path dir_;
};

TEST_F(DemoProgram, BadCommandLinesExitWithTwo) {
  for (const char* arguments :
       {"--bogus", "extra", "--display tv", "--keys '\\q'", "--keys 'a\\'", "--keys '\\x4'",
        "--modes 14", "--modes 12,", "--modes ''", "--display headless --scale 2",
        "--keys x --display window", "--keys x --speed max", "--fonts /nonexistent/folder",
        "--scale 0"}) {
    Outcome r = run(arguments);
    EXPECT_EQ(r.exitCode, 2) << arguments << "\n" << r.err;
    EXPECT_FALSE(r.err.empty()) << arguments;
  }
}

TEST_F(DemoProgram, HelpListsEveryOption) {
  Outcome r = run("--help");
  EXPECT_EQ(r.exitCode, 0);
  for (const char* option : {"--display", "--keys", "--snapshots", "--overview", "--modes",
                             "--fonts", "--scale", "--fullscreen", "--speed"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

// Without --keys every wait gets a space: the whole script runs, twelve key waits, and the
// program ends in the cleared text screen.
TEST_F(DemoProgram, FullRunSavesTwelvePagesAndTheEnd) {
  Outcome r = run("--display headless " + kFonts + " --snapshots pages --overview sheet.png");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> expected;
  for (int n = 1; n <= 12; ++n)
    expected.push_back((n < 10 ? "0" : "") + std::to_string(n) + ".png");
  expected.push_back("end.png");
  expected.push_back("end.txt");
  EXPECT_EQ(files(dir_ / "pages"), expected);
  EXPECT_EQ(readFile(dir_ / "pages" / "end.txt").find_first_not_of("\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "sheet.png"));
}

// Escape at the second prompt ends the program at once with exit code 0.
TEST_F(DemoProgram, EscapeEndsAtTheNextPrompt) {
  Outcome r = run("--keys ' \\e' " + kFonts + " --snapshots pages");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(files(dir_ / "pages"),
            (std::vector<std::string>{"01.png", "02.png", "end.png", "end.txt"}));
}

TEST_F(DemoProgram, KeysRunningOutExitWithThree) {
  Outcome r = run("--keys '\\x41b' " + kFonts + " --snapshots pages");
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.err.find("ran out at key wait 3"), std::string::npos) << r.err;
  EXPECT_EQ(files(dir_ / "pages"),
            (std::vector<std::string>{"01.png", "02.png", "03.png", "end.png"}));
}

// A display without a graphics mode gets the explanation in text mode; any key ends it.
TEST_F(DemoProgram, NoGraphicsModeShowsTheMissingAdapterPage) {
  for (const char* modes : {"none", "12", "13"}) {
    Outcome r =
        run(std::string("--keys '\\e' --modes ") + modes + " " + kFonts + " --snapshots pages");
    EXPECT_EQ(r.exitCode, 0) << modes << r.err;
    EXPECT_EQ(files(dir_ / "pages"),
              (std::vector<std::string>{"01.png", "01.txt", "end.png", "end.txt"}))
        << modes;
    const std::string page = readFile(dir_ / "pages" / "01.txt");
    EXPECT_EQ(page.rfind("Diese Demonstration ben\xc3\xb6tigt eine VGA-Karte.\n\n", 0), 0u) << page;
    fs::remove_all(dir_ / "pages");
  }
}

// No ASCII.VEC: the font message, exit code 1, the message repeated on stderr.
TEST_F(DemoProgram, MissingFontExitsWithOne) {
  fs::create_directories(dir_ / "nofonts");
  Outcome r = run("--keys x --fonts nofonts");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("ASCII.VEC"), std::string::npos) << r.err;
  EXPECT_TRUE(files(dir_ / "nofonts").empty());  // the file it had to create is gone again
}

// The standard font with a glyph for 'V' that is no macro: "Vektorzeichensatz" on the title
// page starts with it.
void writeBrokenFont(const fs::path& folder) {
  fs::create_directories(folder);
  std::string font = readFile(VECFONT_SOURCE_DIR "/fonts/ASCII.VEC");
  ASSERT_FALSE(font.empty());
  std::vector<std::string> lines;
  std::stringstream in(font);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), size_t{'V'});
  lines['V'] = "Z9\r";
  std::ofstream out(folder / "ASCII.VEC", std::ios::binary);
  for (const std::string& line : lines) out << line << '\n';
}

// The glyph raises error 5 while the title page is drawn: no trap is armed there, so the
// report ends the program with exit code 255, also on stderr.
TEST_F(DemoProgram, RunTimeErrorExitsWith255AndReportsOnStderr) {
  writeBrokenFont(dir_ / "broken");
  Outcome r = run("--keys '' --fonts broken --snapshots pages");
  EXPECT_EQ(r.exitCode, 255) << r.err;
  EXPECT_NE(r.err.find("Illegal function call"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "pages" / "end.png"));
}

// Without --fonts: the current folder when it holds ASCII.VEC, else the build's own fonts.
TEST_F(DemoProgram, FontsComeFromTheCurrentFolderFirst) {
  Outcome built = run("--keys ' \\e'");
  EXPECT_EQ(built.exitCode, 0) << built.err;
  writeBrokenFont(dir_);
  Outcome here = run("--keys ' \\e'");
  EXPECT_EQ(here.exitCode, 255) << here.err;
}

// --fonts names fonts as every command does. The sources the shipped .VEC fonts are compiled
// from, named by path, and the .VEC fonts named by name in any case, give the very pages of
// the font folder; a font left out of the list is the default's. The copies the run loads
// from are gone after it.
TEST_F(DemoProgram, FontsByNameOrPathGiveThePagesOfTheirFolder) {
  const fs::path temporary = dir_ / "tmp";
  fs::create_directories(temporary);
  ASSERT_EQ(::setenv("TMPDIR", temporary.c_str(), 1), 0);
  Outcome folder = run(kFonts + " --display headless --snapshots folder");
  ASSERT_EQ(folder.exitCode, 0) << folder.err;
  const std::string src = VECFONT_SOURCE_DIR "/fonts/";
  for (const std::string& fonts :
       {"'" + src + "ascii.glyphs," + src + "outline.glyphs," + src + "small.glyphs'",
        std::string("ascii,OUTLINE.vec,Small"), std::string(",outline")}) {
    SCOPED_TRACE(fonts);
    Outcome named = run("--fonts " + fonts + " --display headless --snapshots named");
    ASSERT_EQ(named.exitCode, 0) << named.err;
    const std::vector<std::string> pages = files(dir_ / "folder");
    ASSERT_EQ(files(dir_ / "named"), pages);
    for (const std::string& page : pages)
      EXPECT_TRUE(readFile(dir_ / "folder" / page) == readFile(dir_ / "named" / page)) << page;
    fs::remove_all(dir_ / "named");
    EXPECT_TRUE(files(temporary).empty());
  }
  // Another font is another picture.
  Outcome futural = run("--fonts futural --keys ' \\e' --snapshots futural");
  ASSERT_EQ(futural.exitCode, 0) << futural.err;
  EXPECT_FALSE(readFile(dir_ / "futural" / "02.png") == readFile(dir_ / "folder" / "02.png"));
  EXPECT_TRUE(files(temporary).empty());
  ::unsetenv("TMPDIR");
}

// What is no font is refused, naming the file: exit 1 as for a font that cannot be loaded; what
// names nothing is a bad command line.
TEST_F(DemoProgram, FontsThatAreNoFontsAreRefused) {
  std::ofstream(dir_ / "notes.VEC", std::ios::binary) << "";
  std::ofstream(dir_ / "list.glyphs") << "root:x:0:0:root:/root:/bin/bash\n";
  struct Case {
    const char* fonts;
    int exitCode;
    const char* says;
  } cases[] = {
      {"/etc/passwd", 1, "/etc/passwd: not a font"},
      {"futural,list.glyphs", 1, "list.glyphs"},
      {"notes.VEC", 1, "notes.VEC"},
      {"nosuch", 2, "'nosuch': no such folder or font"},
      {"ascii,outline,small,ascii", 2, "at most three fonts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fonts);
    Outcome r = run(std::string("--keys x --fonts ") + c.fonts);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// --svg saves every picture also as SVG, beside the PNG; it needs --snapshots.
TEST_F(DemoProgram, SvgPicturesBesideThePngs) {
  Outcome alone = run("--keys ' \\e' " + kFonts + " --svg");
  EXPECT_EQ(alone.exitCode, 2);
  EXPECT_NE(alone.err.find("--svg"), std::string::npos) << alone.err;
  Outcome r = run("--keys ' \\e' " + kFonts + " --snapshots pages --svg");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(files(dir_ / "pages"), (std::vector<std::string>{"01.png", "01.svg", "02.png", "02.svg",
                                                             "end.png", "end.svg", "end.txt"}));
  for (const char* name : {"01.svg", "end.svg"}) {
    const std::string svg = readFile(dir_ / "pages" / name);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u) << name;
    EXPECT_NE(svg.find("</svg>"), std::string::npos) << name;
  }
}

}  // namespace
