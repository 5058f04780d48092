// The font source compiler on sources that are not the shipped ones: hostile or broken
// sources end with file:line and a message that says what is wrong, outline bases are only
// read from beside the source, long lines become moves that DRAW accepts, glyphs may have
// their own advance, and the drawing order stays what it has always been.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vecfont/fontkit/fontsource.h"
#include "vecfont/fontkit/glyphcheck.h"

#include "test_support.h"

namespace vecfont {
namespace {

namespace fs = std::filesystem;
using namespace vecfont::fontkit;
using ::vecfont::testing::slurp;
using ::vecfont::testing::TempDir;

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The message of the error that reading and compiling `file` stops with, or "" for none.
std::string compileError(const fs::path& file) {
  try {
    compileGlyphs(readFontSource(file));
  } catch (const FontSourceError& e) {
    return e.what();
  }
  return "";
}

std::string glyphOf(const std::string& source, int code, const TempDir& dir) {
  fs::path file = dir.path() / "font.glyphs";
  write(file, source);
  return compileGlyphs(readFontSource(file))[code];
}

TEST(FontSource, BrokenSourcesStopAtTheirFileAndLine) {
  struct Case {
    const char* name;
    std::string source;
    std::vector<std::pair<const char*, std::string>> beside;  // other files of the folder
    const char* at;    // the file and line the message starts with
    const char* says;  // part of the message
  };
  const std::string big = "advance 4\n" + std::string(kMaxSourceBytes, '#');
  // Each part doubles the one before: 2^30 points if nothing stopped it.
  std::string doubling = "advance 4\npart p0 0,0 1,1\n";
  for (int k = 1; k <= 30; ++k)
    doubling += "part p" + std::to_string(k) + " = p" + std::to_string(k - 1) + " + p" +
                std::to_string(k - 1) + "\n";
  const Case cases[] = {
      {"NUL byte", std::string("advance 4\0", 10), {}, "a.glyphs:1: ", "control byte (0x00)"},
      {"NUL in a word",
       std::string("advance 4\nglyph 65 0,0\0 1,1\n", 26),
       {},
       "a.glyphs:2: ",
       "control byte (0x00)"},
      {"escape byte", "advance 4\nfont \x1b[2J\n", {}, "a.glyphs:2: ", "control byte (0x1B)"},
      {"outline of itself",
       "advance 4\noutline a.glyphs\n",
       {},
       "a.glyphs:2: ",
       "cycle: a.glyphs -> a.glyphs"},
      {"two sources naming each other",
       "advance 4\noutline b.glyphs\n",
       {{"b.glyphs", "advance 4\n\noutline a.glyphs\n"}},
       "b.glyphs:3: ",
       "cycle: a.glyphs -> b.glyphs -> a.glyphs"},
      {"base in another folder",
       "advance 4\noutline /dev/zero\n",
       {},
       "a.glyphs:2: ",
       "same folder"},
      {"base above the folder",
       "advance 4\noutline ../a.glyphs\n",
       {},
       "a.glyphs:2: ",
       "same folder"},
      {"base is the folder", "advance 4\noutline ..\n", {}, "a.glyphs:2: ", "same folder"},
      {"missing base",
       "advance 4\noutline none.glyphs\n",
       {},
       "a.glyphs:2: ",
       "the outline base 'none.glyphs' cannot be read"},
      {"base that is no source",
       "advance 4\noutline secret\n",
       {{"secret", "root:x:0:0:hidden\n"}},
       "secret:1: ",
       "unknown keyword"},
      {"source too large", big, {}, "a.glyphs: ", "larger than the 8 MiB"},
      {"glyph before the advance",
       "glyph 'a' 2,2\nadvance 4\n",
       {},
       "a.glyphs:1: ",
       "no advance before its first glyph"},
      {"semicolon after a composition",
       "advance 4\nglyph 'b' 0,0\nglyph 'a' = 'b' ; 1,1\n",
       {},
       "a.glyphs:3: ",
       "';' after a composition item"},
      {"composing a character not yet defined",
       "advance 4\nglyph 'a' = '\u20ac'\n",
       {},
       "a.glyphs:2: ",
       "is used before it is defined"},
      {"code point beyond Unicode",
       "advance 4\nglyph U+110000 0,0\n",
       {},
       "a.glyphs:2: ",
       "no U+XXXX"},
      {"surrogate code point", "advance 4\nglyph U+D800 0,0\n", {}, "a.glyphs:2: ", "no U+XXXX"},
      {"code point that is no number",
       "advance 4\nglyph U+12G4 0,0\n",
       {},
       "a.glyphs:2: ",
       "no U+XXXX"},
      {"one character twice, by code point and by literal",
       "advance 4\nglyph U+20AC 0,0\nglyph '\u20ac' 1,1\n",
       {},
       "a.glyphs:3: ",
       "glyph U+20AC is defined twice"},
      {"character beyond code page 437 in an outline font",
       "advance 5\noutline b.glyphs\nglyph '\u20ac' 0,0\n",
       {{"b.glyphs", "advance 4\n"}},
       "a.glyphs:3: ",
       "code page 437 only"},
      {"range of a character outside code page 437",
       "advance 5\noutline b.glyphs\ncodes 'A' '\u20ac'\n",
       {{"b.glyphs", "advance 4\n"}},
       "a.glyphs:3: ",
       "'\u20ac' is no character of code page 437"},
      {"broken UTF-8 literal",
       "advance 4\nglyph '\xC3' 0,0\n",
       {},
       "a.glyphs:2: ",
       "not valid UTF-8"},
      {"line that no move can draw",
       "advance 4\nwidth 10000\nglyph 'a' 0,5 10000,6\n",
       {},
       "a.glyphs:3: ",
       "longer than a move can draw"},
      {"shift beyond the coordinates",
       "advance 4\npart p 0,9000\npart q = p@0,2000\n",
       {},
       "a.glyphs:3: ",
       "beyond the 10000 units"},
      {"compositions without end", doubling, {}, "a.glyphs:", "its compositions repeat too much"},
      {"glyph longer than a font line",
       "advance 4\nglyph 'a' " +
           [] {
             std::string s;
             for (int k = 0; k < 20000; ++k)  // dots a unit apart: "BR1R0" each
               s += std::to_string(k % 5) + "," + std::to_string(k / 5) + " ; ";
             return s;
           }() +
           "0,0\n",
       {},
       "a.glyphs:2: ",
       "more than the 32767"},
      {"glyph of too many points",
       "advance 4\nglyph 'a' " +
           [] {
             std::string s;
             for (std::size_t k = 0; k <= kMaxGlyphPoints; ++k) s += "1,1 ";
             return s;
           }() +
           "\n",
       {},
       "a.glyphs:2: ",
       "more than 131072 points"},
      {"outlines of too many cells",
       "advance 10000\n\noutline base.glyphs\n",
       {{"base.glyphs", "advance 10000\nglyph 'a' " +
                            [] {
                              std::string s;  // diagonals of 10001 cells each
                              for (int k = 0; k < 900; ++k) s += "0,0 10000,10000 ; ";
                              return s;
                            }() +
                            "0,0\n"}},
       "a.glyphs:3: ",
       "cover more than 8388608 cells"},
      {"advance of a glyph without its number",
       "advance 4\nglyph 'a' advance 0,0\n",
       {},
       "a.glyphs:2: ",
       "not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write(dir.path() / "a.glyphs", c.source);
    for (const auto& [name, bytes] : c.beside) write(dir.path() / name, bytes);
    std::string error = compileError(dir.path() / "a.glyphs");
    EXPECT_EQ(error.rfind((dir.path() / c.at).string(), 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find("root:x"), std::string::npos) << error;
  }
}

TEST(FontSource, GlyphsBeyondCodePage437AreKeptByCodePoint) {
  TempDir dir;
  write(dir.path() / "u.glyphs",
        "advance 4\n"
        "glyph U+03A8 0,0 2,0\n"         // capital psi: not in code page 437
        "glyph '\u20ac' 0,1 2,1\n"       // euro sign, as a literal
        "glyph U+00E4 1,1\n"             // a with diaeresis: code page 437 byte 132
        "glyph u+1f600 advance 7 0,0\n"  // beyond the basic plane, lower case prefix
        "glyph 'z' = U+03A8 + '\u20ac'\n");
  FontSource font = readFontSource(dir.path() / "u.glyphs");
  EXPECT_TRUE(font.glyphs[132].defined);
  EXPECT_EQ(font.unicode.size(), 3u);
  const std::map<char32_t, std::string> glyphs = compileUnicode(font);
  const std::array<std::string, 256> bytes = compileGlyphs(font);
  ASSERT_EQ(glyphs.size(), 5u);
  EXPECT_EQ(glyphs.at(U'\u00e4'), bytes[132]);
  EXPECT_EQ(glyphs.at(U'z'), bytes['z']);
  EXPECT_EQ(glyphs.at(U'\u03a8'), "R2BR2");
  EXPECT_EQ(glyphs.at(U'\U0001F600'), "R0BR7");
  // The .VEC font holds code page 437 only: the same 256 lines as before.
  EXPECT_TRUE(std::none_of(bytes.begin(), bytes.end(),
                           [&](const std::string& g) { return g == glyphs.at(U'\u03a8'); }));
}

TEST(FontSource, OutlineBasesMustBeRegularFilesBesideTheSource) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  write(dir.path() / "real.glyphs", "advance 4\nglyph 'a' 0,0 2,0\n");
  fs::create_symlink(dir.path() / "real.glyphs", dir.path() / "link.glyphs");
  fs::create_directory(dir.path() / "sub");
  struct Case {
    const char* base;
    const char* says;
  };
  const Case cases[] = {
      {"fifo", "the outline base 'fifo' is not a regular file"},  // must not wait for a writer
      {"link.glyphs", "the outline base 'link.glyphs' is a symbolic link"},
      {"sub", "the outline base 'sub' is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    write(dir.path() / "o.glyphs", std::string("advance 5\noutline ") + c.base + "\n");
    std::string error = compileError(dir.path() / "o.glyphs");
    EXPECT_EQ(error.rfind((dir.path() / "o.glyphs:2: ").string(), 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // The same base as a regular file beside the source is traced.
  write(dir.path() / "o.glyphs", "advance 5\noutline real.glyphs\n");
  EXPECT_EQ(compileError(dir.path() / "o.glyphs"), "");
  // Ranges that overlap keep each code once, as one range would.
  write(dir.path() / "base.glyphs",
        "advance 4\nglyph 'A' 0,0 2,2\nglyph 'B' 0,2 2,0\nglyph 'C' 1,1\n");
  write(dir.path() / "once.glyphs", "advance 5\noutline base.glyphs\ncodes 65-66\n");
  write(dir.path() / "many.glyphs",
        "advance 5\noutline base.glyphs\ncodes 66 65-66 'A' 65-66 0x41-0x42\n");
  auto once = compileGlyphs(readFontSource(dir.path() / "once.glyphs"));
  EXPECT_EQ(compileGlyphs(readFontSource(dir.path() / "many.glyphs")), once);
  EXPECT_FALSE(once['A'].empty());
  EXPECT_TRUE(once['C'].empty());
  // A folder or a FIFO as the source itself.
  EXPECT_NE(compileError(dir.path()).find("is a folder, not a font source"), std::string::npos);
  EXPECT_NE(compileError(dir.path() / "fifo").find("not a regular file"), std::string::npos);
}

// Whether every glyph of a compiled font passes `vecfont check`, and each glyph's advance.
std::vector<std::optional<int>> checkedAdvances(const std::array<std::string, 256>& glyphs) {
  FontFile file;
  file.name = "compiled";
  file.lines.assign(glyphs.begin(), glyphs.end());
  FontReport report = checkFont(file, std::nullopt);
  EXPECT_TRUE(report.ok()) << reportText(report);
  std::vector<std::optional<int>> advances;
  for (const auto& g : report.glyphs)
    advances.push_back(g.advance && !g.empty ? std::optional<int>((*g.advance)[0]) : std::nullopt);
  return advances;
}

TEST(FontSource, LongLinesAreSplitIntoMovesThatDrawAccepts) {
  TempDir dir;
  const std::string source =
      "advance 10000\nwidth 10000\n"
      "glyph 'a' 0,0 10000,0\n"         // straight: R9999 R1
      "glyph 'b' 0,0 10000,10000\n"     // diagonal
      "glyph 'c' 0,0 10000,5000 0,0\n"  // slanted, through whole points
      "glyph 'd' 10000,0 ; 0,-10000\n"  // pen-up moves beyond one count
      "glyph 'e' advance 0 0,0\n";
  struct Case {
    char code;
    const char* macro;
  };
  const Case cases[] = {
      {'a', "R9999R1"},
      {'b', "F9999F1BU9999BU1"},
      {'c', "M+9998,4999M+2,1M-9998,-4999M-2,-1BR9999BR1"},
      {'d', "BR9999BR1R0BH9999BH1R0BF9999BF1"},
      {'e', "R0"},
  };
  auto glyphs = compileGlyphs([&] {
    write(dir.path() / "w.glyphs", source);
    return readFontSource(dir.path() / "w.glyphs");
  }());
  for (const auto& c : cases) EXPECT_EQ(glyphs[static_cast<unsigned char>(c.code)], c.macro);
  auto advances = checkedAdvances(glyphs);
  EXPECT_EQ(advances['a'], 10000);
  EXPECT_EQ(advances['e'], 0);
}

TEST(FontSource, GlyphsMayHaveTheirOwnAdvance) {
  TempDir dir;
  const std::string source =
      "advance 6\n"
      "glyph 'i' advance 2 1,0 1,8\n"  // narrow: the cell ends at its advance
      "glyph 'm' advance 9 0,8 0,4 8,4 8,8\n"
      "glyph ' ' advance 3\n"        // a blank of its own width
      "glyph 'n' 0,8 0,4 4,4 4,8\n"  // the font's advance
      "glyph 'j' advance 3 = 'i' + 'i'@1,0\n"
      "glyph 'x' advance 4 rows 2 XX.X\n";
  write(dir.path() / "p.glyphs", source);
  FontSource font = readFontSource(dir.path() / "p.glyphs");
  auto glyphs = compileGlyphs(font);
  auto advances = checkedAdvances(glyphs);
  const std::pair<char, int> expected[] = {{'i', 2}, {'m', 9}, {'n', 6}, {'j', 3}, {'x', 4}};
  for (auto [code, advance] : expected) {
    EXPECT_EQ(font.glyphs[static_cast<unsigned char>(code)].advance, advance) << code;
    EXPECT_EQ(advances[static_cast<unsigned char>(code)], advance) << code;
  }
  EXPECT_EQ(glyphs[' '], "BR3");
  // The bound of max-advance still applies to each glyph.
  FontFile file;
  file.name = "p";
  file.lines.assign(glyphs.begin(), glyphs.end());
  FontReport report = checkFont(file, 6);
  EXPECT_EQ(report.glyphs['m'].breaks, std::vector<std::string>{"max-advance"});
  EXPECT_TRUE(report.glyphs['n'].breaks.empty());
  // A point beyond the glyph's own advance is outside its cell.
  write(dir.path() / "q.glyphs", "advance 6\nglyph 'i' advance 2 3,0\n");
  EXPECT_NE(compileError(dir.path() / "q.glyphs").find("width 0 to 2"), std::string::npos);
  // An outline font widens its base's advances as its own advance widens the base's.
  write(dir.path() / "o.glyphs", "advance 7\noutline p.glyphs\n");
  FontSource outline = readFontSource(dir.path() / "o.glyphs");
  EXPECT_EQ(outline.glyphs['i'].advance, 3);
  EXPECT_EQ(outline.glyphs['m'].advance, 10);
  EXPECT_EQ(outline.glyphs['n'].advance, 7);
}

// Coordinates are read in every form of a C integer: decimal, negative, hexadecimal, octal
// (a leading 0), within the coordinate bound; anything else is no point.
TEST(FontSource, CoordinatesInEveryIntegerForm) {
  TempDir dir;
  const struct {
    const char* point;
    std::optional<Point> read;
  } cases[] = {
      {"3,4", Point{3, 4}},
      {"0,0", Point{0, 0}},
      {"-0,7", Point{0, 7}},
      {"0x3,0X4", Point{3, 4}},
      {"010,07", Point{8, 7}},
      {"12,-3", Point{12, -3}},
      {"10000,9999", Point{10000, 9999}},
      {"0,-10000", Point{0, -10000}},
      {"10001,0", std::nullopt},
      {"0,-10001", std::nullopt},
      {"099999,0", std::nullopt},
      {"08,1", std::nullopt},
      {"1,2,3", std::nullopt},
      {"1,", std::nullopt},
      {",1", std::nullopt},
      {"-,1", std::nullopt},
      {"1x,2", std::nullopt},
      {"99999999999999999999,0", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    const fs::path file = dir.path() / "n.glyphs";
    write(file, std::string("advance 10000\nglyph 65 ") + c.point + "\n");
    if (!c.read) {
      EXPECT_THROW(readFontSource(file), FontSourceError);
      continue;
    }
    const FontSource font = readFontSource(file);
    ASSERT_EQ(font.glyphs[65].strokes.size(), 1u);
    EXPECT_EQ(font.glyphs[65].strokes[0], (Stroke{*c.read}));
  }
}

// The drawing order and the joining of strokes, pinned: nearest start first, strokes that meet
// end to end drawn as one, N for a line whose surroundings lie at its start.
TEST(FontSource, StrokesKeepTheirDrawingOrder) {
  const std::pair<const char*, const char*> cases[] = {
      {"0,0 2,0 ; 2,0 2,2 ; 4,4 2,2", "R2D2F2BM+2,-4"},
      {"0,0 3,0 ; 3,0 6,0 ; 6,0 6,3", "R6D3BU3"},
      {"2,2 ; 0,0 0,4 ; 4,0 4,4 ; 0,2 4,2", "D4BE2R0BE2D4BU2L4BM+6,-2"},
      {"0,0 4,0 4,4 0,4 0,0 ; 2,2 2,6", "R4D4L4U4BF2D4BM+4,-6"},
      {"1,1 5,1 ; 5,5 5,1 ; 1,5 5,5 ; 1,1 1,5", "BF1R4D4L4U4BM+5,-1"},
      {"3,0 3,6 ; 0,3 6,3 ; 3,0 0,3", "BR3ND6G3R6BU3"},
      {"0,6 2,0 4,6 ; 1,3 3,3", "BM+1,3R2BG3M+2,-6M+2,6BM+2,-6"},
  };
  TempDir dir;
  for (auto [strokes, macro] : cases)
    EXPECT_EQ(glyphOf(std::string("advance 6\nglyph 65 ") + strokes + "\n", 65, dir), macro)
        << strokes;
}

TEST(FontSource, ManyStrokesCompileToGlyphsThatCheckAccepts) {
  // Two thousand separate segments and a chain of two thousand more in one glyph, and an
  // outline font of long strokes: all end, and every glyph passes the checks.
  std::string segments, chain;
  for (int k = 0; k < 2000; ++k) {
    segments += std::to_string(k * 37 % 101) + "," + std::to_string(k * 53 % 101) + " " +
                std::to_string(k * 71 % 101) + "," + std::to_string(k * 13 % 101) + " ; ";
    chain += std::to_string(k % 101) + "," + std::to_string(k * 7 % 101) + " ";
  }
  TempDir dir;
  write(dir.path() / "base.glyphs", "advance 100\nheight 100\nglyph 65 " + segments + chain +
                                        "\nglyph 66 0,0 100,100 ; 0,100 100,0\n");
  write(dir.path() / "outline.glyphs", "advance 102\nheight 102\noutline base.glyphs\n");
  for (const char* name : {"base.glyphs", "outline.glyphs"}) {
    SCOPED_TRACE(name);
    auto glyphs = compileGlyphs(readFontSource(dir.path() / name));
    EXPECT_FALSE(glyphs['A'].empty());
    checkedAdvances(glyphs);
  }
}

TEST(FontSource, CompileWritesStandardOutputForADash) {
  TempDir dir;
  write(dir.path() / "s.glyphs", "advance 4\nglyph 'a' 0,0 4,0\n");
  std::string command = std::string(VECFONT_BINARY_DIR) + "/bin/vecfont compile '" +
                        (dir.path() / "s.glyphs").string() + "' -o - > '" +
                        (dir.path() / "out").string() + "'";
  int status = std::system(("cd '" + dir.path().string() + "' && " + command).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "-"));
  std::string expected;
  auto glyphs = compileGlyphs(readFontSource(dir.path() / "s.glyphs"));
  for (const auto& g : glyphs) expected += g + "\r\n";
  EXPECT_EQ(slurp(dir.path() / "out"), expected);
  EXPECT_NE(expected.find("R4\r\n"), std::string::npos);
}

}  // namespace
}  // namespace vecfont
