// Messages that can be trusted: what a file name, text or font echoes never acts on the
// terminal, malformed UTF-8 is reported as such and where, and each failure to read names its
// real cause (a loop of links, a file of /proc, an empty .jhf).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "vecfont/fontkit/hershey.h"
#include "vecfont/runs/text_codes.h"
#include "vecfont/toolbox/cp437text.h"

namespace vecfont {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::TempDir;

// What no message may carry raw: ESC, the right-to-left override, the line separator, the
// zero-width space, and a byte that is not UTF-8.
bool carriesRaw(const std::string& text) {
  for (const char* raw : {"\x1b", "\xe2\x80\xae", "\xe2\x80\xa8", "\xe2\x80\x8b", "\xff"})
    if (text.find(raw) != std::string::npos) return true;
  return false;
}

// Printf-style bytes for the shell that runTool uses.
std::string bytes(const std::string& printfFormat) {
  return "\"$(printf '" + printfFormat + "')\"";
}

TEST(Messages, WhatIsEchoedIsEscaped) {
  TempDir dir("messages");
  const std::string evil = "e\\033[31m\\342\\200\\256x\\342\\200\\250\\342\\200\\213\\377";
  struct Case {
    std::string args, says;
  };
  const std::vector<Case> cases = {
      {"check " + bytes(evil + ".VEC"), "e\\x1b[31m\\u202Ex\\u2028\\u200B\\xff.VEC: no such file"},
      {"text -o a.png --font " + bytes(evil) + " Hi", "e\\x1b[31m\\u202Ex"},
      {"text -o a.png " + bytes("\\342\\200\\256\\342\\200\\213"),
       "the font has no glyph for U+202E, U+200B"},
      {"text -o " + bytes(evil + ".jpg") + " Hi", "-o: cannot tell the format of 'e\\x1b[31m"},
      // LOADFONT's own message shows the name as the screen does, in CP437 pictures.
      {"render --font " + bytes(evil) + " outtext Hi 1 1 4 15 0", "kann nicht geladen werden"},
      {"export " + bytes(evil + ".VEC") + " -o a.svg", "e\\x1b[31m"},
      {"compile " + bytes(evil + ".glyphs") + " -o a.VEC", "e\\x1b[31m"},
      {"import " + bytes(evil + ".jhf") + " -o a.glyphs", "e\\x1b[31m"},
      {"sheet " + bytes(evil + ".VEC") + " -o a.png", "e\\x1b[31m"},
      {"draw --at " + bytes("1,\\033[2J") + " R1", "'1,\\x1b[2J'"},
      {bytes("\\033]0;title\\007"), "\\x1b]0;title\\x07"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = testing::runTool(c.args, dir.path());
    EXPECT_FALSE(carriesRaw(run.err)) << c.args << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << ": " << run.err;
  }
}

TEST(Messages, MalformedUtf8IsReportedWithItsOffset) {
  struct Case {
    std::string text;
    std::optional<size_t> at;
  };
  const std::vector<Case> cases = {
      {"plain", std::nullopt},
      {"Größe €", std::nullopt},
      {"\xef\xbf\xbd", std::nullopt},  // U+FFFD typed as such is valid
      {"ab\xff", 2},
      {"\x80", 0},
      {"ok\xc3", 2},            // cut short at the end
      {"a\xc3(", 1},            // cut short by another character
      {"\xc0\xaf", 0},          // overlong
      {"xy\xed\xa0\x80", 2},    // an encoded surrogate
      {"\xf4\x90\x80\x80", 0},  // beyond U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(malformedUtf8(c.text), c.at) << shownText(c.text);

  // The glyph codes of a text: U+FFFD itself is a character CP437 lacks; a malformed text is
  // taken byte for byte and said to be so, with the place.
  const runs::GlyphCodes replacement = runs::glyphCodes("a\xef\xbf\xbd");
  EXPECT_FALSE(replacement.raw);
  EXPECT_EQ(replacement.bytes, "a?");
  const runs::GlyphCodes malformed = runs::glyphCodes("ab\xff");
  EXPECT_TRUE(malformed.raw);
  EXPECT_EQ(runs::unmappedWarning(malformed),
            "the text is not valid UTF-8 from byte 2 (0xff); its bytes are taken as codes");

  TempDir dir("messages");
  const ProgramRun text = testing::runTool("text -o a.png Hi " + bytes("ab\\377c"), dir.path());
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.err.find("TEXT 2 is not valid UTF-8 from byte 2 (0xff)"), std::string::npos)
      << text.err;
  EXPECT_EQ(text.err.find("U+FFFD"), std::string::npos) << text.err;
  const ProgramRun render =
      testing::runTool("render outtext " + bytes("ab\\377c") + " 10 10 4 15 0", dir.path());
  EXPECT_EQ(render.exitCode, 0) << render.err;
  EXPECT_NE(render.err.find("not valid UTF-8 from byte 2 (0xff)"), std::string::npos) << render.err;
}

TEST(Messages, ReadingFailuresNameTheirCause) {
  TempDir dir("messages");
  const fs::path& d = dir.path();
  for (const char* ext : {".VEC", ".glyphs", ".jhf"}) {
    fs::create_symlink(std::string("b") + ext, d / (std::string("a") + ext));
    fs::create_symlink(std::string("a") + ext, d / (std::string("b") + ext));
  }
  std::ofstream(d / "empty.jhf");
  std::ofstream(d / "blank.jhf") << "   \n\t\n";
  struct Case {
    std::string args, says;
  };
  const std::vector<Case> cases = {
      {"check a.VEC", "a.VEC: a loop of symbolic links"},
      {"export a.VEC -o x.svg", "a.VEC: a loop of symbolic links"},
      {"text --font a.VEC -o x.png Hi", "a.VEC: a loop of symbolic links"},
      {"render --font a.VEC outtext Hi 1 1 4 15 0", "a loop of symbolic links"},
      {"compile a.glyphs -o x.VEC", "a.glyphs: cannot be read: Too many levels of symbolic links"},
      {"import a.jhf -o x.glyphs", "a.jhf: cannot be read: Too many levels of symbolic links"},
      {"check /proc/self/status", "/proc/self/status: not a regular file"},
      {"sheet /proc/self/status -o x.png", "/proc/self/status: not a regular file"},
      {"text --font /proc/self/status -o x.png Hi", "/proc/self/status: not a regular file"},
      {"compile /proc/self/status -o x.VEC", "/proc/self/status: is not a regular file"},
      {"import /proc/self/status -o x.glyphs", "/proc/self/status: is not a regular file"},
      {"import empty.jhf -o x.glyphs", "empty.jhf: "},
      {"import blank.jhf -o x.glyphs", "blank.jhf: "},
  };
  for (const Case& c : cases) {
    const ProgramRun run = testing::runTool(c.args, d);
    EXPECT_NE(run.exitCode, 0) << c.args;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << ": " << run.err;
    EXPECT_FALSE(fs::exists(d / "x.glyphs") || fs::exists(d / "x.VEC")) << c.args;
  }
}

// A --verbose line holds the whole path, however long.
TEST(Messages, VerboseLinesAreNeverCut) {
  TempDir dir("messages");
  const std::string folder = std::string(120, 'f') + "/" + std::string(120, 'g');
  fs::create_directories(dir.path() / folder);
  const std::string name = folder + "/" + std::string(120, 'p') + ".hpgl";
  const ProgramRun run = testing::runTool("draw --verbose -o " + name + " R20", dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.rfind(name + ": 1 strokes, 1 pens, ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(" nearest first)\n"), std::string::npos) << run.err;
}

// The canvas limit is said of the picture that would be written, not of the canvas around it.
TEST(Messages, TheCanvasLimitNamesThePicture) {
  TempDir dir("messages");
  const ProgramRun over = testing::runTool(
      "text --pixels --size 4 --margin 0 -o w.png " + std::string(2731, 'M'), dir.path());
  EXPECT_EQ(over.exitCode, 1) << over.err;
  EXPECT_NE(over.err.find("the picture would be 16385x7 pixels"), std::string::npos) << over.err;
  EXPECT_NE(over.err.find("16380 wide"), std::string::npos) << over.err;
  const ProgramRun fits = testing::runTool(
      "text --pixels --size 4 --margin 0 -o w.png " + std::string(2730, 'M'), dir.path());
  EXPECT_EQ(fits.exitCode, 0) << fits.err;
  EXPECT_EQ(testing::slurp(dir.path() / "w.png").substr(16, 4), std::string("\0\0\x3f\xfb", 4));
}

// A text of a million lines is refused before a line is measured.
TEST(Messages, TooManyLinesAreRefusedUpFront) {
  TempDir dir("messages");
  std::string text;
  for (int i = 0; i < 1000000; ++i) text += "a\n";
  std::ofstream(dir.path() / "million.txt") << text;
  const ProgramRun run =
      testing::runTool("text --pixels --file million.txt -o m.png --angle 45", dir.path());
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("1000000 lines of 52 pixels would make a picture at least"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "m.png"));
}

// A .jhf without a single record is no font, empty or blank.
TEST(Messages, AHersheyFileWithoutRecordsIsAnError) {
  struct Case {
    std::string text, says;
  };
  const std::vector<Case> cases = {{"", "x.jhf: is empty"},
                                   {"  \n\t\r\n", "x.jhf: holds no glyph record"}};
  for (const Case& c : cases) try {
      fontkit::parseHershey(c.text, "x.jhf");
      ADD_FAILURE() << "read: " << shownText(c.text);
    } catch (const fontkit::FontSourceError& error) {
      EXPECT_EQ(std::string(error.what()), c.says);
    }
}

// Hershey files with any of the three line ends read alike.
TEST(Messages, HersheyLineEndsOfEveryKindAreRead) {
  const std::string records[] = {"    1  1JZ", "    2  3JZRRZZ"};
  for (const char* end : {"\n", "\r\n", "\r"}) {
    const std::string text = records[0] + end + records[1] + end;
    const fontkit::HersheyFont font = fontkit::parseHershey(text, "x.jhf");
    ASSERT_EQ(font.glyphs.size(), 2u) << shownText(end);
    EXPECT_EQ(font.glyphs[1].number, 2);
    EXPECT_EQ(font.glyphs[1].line, 2) << shownText(end);
  }
}

}  // namespace
}  // namespace vecfont
