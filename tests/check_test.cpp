// `vecfont check`: reading a font like LOADFONT, the rule scanner, what drawing each glyph
// measures, the JSON and the exit codes of the command itself.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vecfont/fontkit/glyphcheck.h"

#include "test_support.h"

namespace vecfont::fontkit {
namespace {

namespace fs = std::filesystem;
using Breaks = std::vector<std::string>;

// Built on the source folder, so the fixtures are found whatever folder the tests run in.
fs::path fixture(const std::string& name) {
  return fs::path(VECFONT_SOURCE_DIR) / "tests/fixtures/check" / name;
}

using ::vecfont::testing::runTool;
using ::vecfont::testing::slurp;
using ::vecfont::testing::TempDir;
using ToolRun = ::vecfont::testing::ProgramRun;

// Single quotes keep blanks and other special characters of a path from the shell. The path itself
// must not contain a single quote, since nothing is escaped.
std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

TEST(ForbiddenCommands, FollowTheMacroLanguageTokens) {
  struct Case {
    std::string macro;
    Breaks breaks;
  };
  const std::string ref = std::string("\x02", 1) + "SC";  // reference bytes that spell letters
  // A command counts because it is there, not for its effect: S4 leaves lengths as they are and
  // TA0 turns nothing, yet both are listed. The result is compared as a list, so order matters as
  // well.
  const Case cases[] = {
      {"R4D7L4U7BR6", {}},
      {"", {}},
      {"S8R4", {"S"}},
      {"s8", {"S"}},
      {"c4 r3", {"C"}},
      {"TA90", {"TA"}},
      {"t a 45", {"TA"}},  // blanks skipped between the letters
      {"A1", {"A"}},
      {"M10,10", {"M"}},
      {"m 10,10", {"M"}},
      {"BM=" + ref + ",=" + ref, {"M"}},  // a reference is not a sign: absolute
      {"M+1,2", {}},
      {"BM-1,-2", {}},
      {"NM +3,4", {}},
      {"BM+-+1,2", {}},          // any run of signs starts a relative move
      {"U=" + ref + ";R2", {}},  // the bytes of a reference are no commands
      {"U-=" + ref + "R2", {}},  // signs before a reference
      {"X" + ref, {}},
      {"C4S4TA0A1M0,0C5S6", {"C", "S", "TA", "A", "M"}},  // each once, in order of first use
      {"R1 2;D3;", {}},
      {"P1,2", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(forbiddenCommands(c.macro), c.breaks) << c.macro;
}

// The scanner against the interpreter: for random macros that run without error, the
// scanner finds S exactly when the scale was set, and TA or A exactly when a turn was.
TEST(ForbiddenCommands, AgreeWithTheInterpreter) {
  Machine machine;
  machine.screen(12);
  uint32_t seed = 12345;
  // A linear congruential generator with a fixed seed, giving 0 to n-1. It takes the upper 16 bits
  // because the low bits of such a generator repeat after very short cycles.
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  auto blanks = [&] { return std::string(next(3) == 0 ? next(3) : 0, next(2) ? ' ' : '\t'); };
  // Writes a number from lo to hi, both included, in the loose spellings the language takes: 12
  // may come out as "+1 2;", with blanks even between its digits.
  auto number = [&](int lo, int hi) {
    std::string n = next(4) == 0 ? "+" : "";
    std::string digits =
        std::to_string(lo + static_cast<int>(next(static_cast<uint32_t>(hi - lo + 1))));
    for (char d : digits) n += blanks() + d;
    return n + (next(4) == 0 ? ";" : "");
  };
  int ran = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string macro;
    // Counts down to 0 inclusive, so a macro has one to six commands.
    for (int k = static_cast<int>(next(6)); k >= 0; --k) {
      static const char* const kCommands[] = {"U", "d", "L", "r", "E", "f", "G", "h",  "B",
                                              "n", "M", "m", "A", "C", "s", "T", "ta", "P"};
      std::string command = kCommands[next(std::size(kCommands))];
      macro += blanks() + command + blanks();
      // Clearing bit 0x20 makes an ASCII letter upper case ('d' 0x64 becomes 'D' 0x44), so both
      // spellings of a command take the same branch below.
      char c = command[0] & ~0x20;
      if (c == 'M') {
        macro += (next(2) ? "+" : "") + number(0, 9) + "," + number(0, 9);
      } else if (c == 'A') {
        macro += number(0, 3);
      } else if (c == 'T') {
        // A lone "T" still needs its A, with blanks perhaps between the two; "ta" already has it.
        macro += (command.size() == 1 ? blanks() + "A" : "") + number(0, 360);
      } else if (c == 'C' || c == 'P') {
        macro += number(0, 15) + (c == 'P' ? "," + number(0, 15) : "");
      } else if (c == 'S') {
        // Starts at 1 because a scale of 0 in the graphics state means that none was set, which is
        // how the comparison below tells whether S ran.
        macro += number(1, 40);
      } else if (c != 'B' && c != 'N' && next(3)) {
        // B and N are prefixes and take no number. The eight directions get one two times in three
        // and otherwise stand bare.
        macro += number(0, 9);
      }
    }
    // One machine serves all rounds, so the comparison below relies on scale and turn being unset
    // again here. Left over from an earlier macro, they would look like an S or TA that the
    // scanner missed.
    machine.cls();
    try {
      machine.draw(macro);
    } catch (const BasicError&) {
      // A macro that fails stops part-way, while the scanner reads its whole text and may list
      // commands that never ran. Such rounds prove nothing and are left out.
      continue;
    }
    ++ran;
    Breaks found = forbiddenCommands(macro);
    auto has = [&](const char* b) {
      return std::find(found.begin(), found.end(), b) != found.end();
    };
    EXPECT_EQ(has("S"), machine.graphics().scale != 0) << macro;
    // Uses turnSet and not the angle, because A0 and TA0 are generated too and leave the angle at
    // 0.
    EXPECT_EQ(has("TA") || has("A"), machine.graphics().turnSet) << macro;
  }
  // Guards against a test that passes because nearly every macro was skipped: more than a third of
  // the 3000 must have run.
  EXPECT_GT(ran, 1000);
}

TEST(ReadFontFile, TakesLinesAsLoadfontDoes) {
  FontFile font = readFontFile(fixture("mixed.VEC"));
  ASSERT_EQ(font.problem, "");
  ASSERT_EQ(font.lines.size(), 12u);  // CR LF line ends, no extra empty line at the end
  EXPECT_EQ(font.lines[0], "");
  EXPECT_EQ(font.lines[1], "R4D7L4U7BR6");
  EXPECT_EQ(font.lines[11], "B R 1 2");
  EXPECT_FALSE(font.loadError);
}

TEST(ReadFontFile, RefusesWhatLoadfontCannotLoadWithoutTouchingTheFile) {
  TempDir dir;
  FontFile missing = readFontFile(dir.path() / "NONE.VEC");
  // A font that cannot be read is told by the text in problem, not by an exception, and the text
  // names the file.
  EXPECT_NE(missing.problem.find("NONE.VEC"), std::string::npos) << missing.problem;
  EXPECT_FALSE(fs::exists(dir.path() / "NONE.VEC"));  // not created

  std::ofstream(dir.path() / "EMPTY.VEC").close();
  FontFile empty = readFontFile(dir.path() / "EMPTY.VEC");
  EXPECT_NE(empty.problem.find("EMPTY.VEC"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir.path() / "EMPTY.VEC"));  // LOADFONT would delete it; we do not

  EXPECT_NE(readFontFile(dir.path()).problem, "");
}

TEST(ReadFontFile, StopsAfter257LinesWithError9) {
  TempDir dir;
  {
    // The inner block closes the stream at its end, so the whole file is written before it is
    // read. Binary mode keeps the CR LF pairs exactly as given.
    std::ofstream out(dir.path() / "LONG.VEC", std::ios::binary);
    for (int k = 0; k < 300; ++k) out << "BR" << k % 10 << "\r\n";
  }
  FontFile font = readFontFile(dir.path() / "LONG.VEC");
  ASSERT_EQ(font.problem, "");
  // Codes 0 to 255 take 256 lines. The next one is still kept, then reading stops, and 43 of the
  // 300 lines are left unread.
  EXPECT_EQ(font.lines.size(), 257u);
  ASSERT_TRUE(font.loadError);
  // Here problem stays empty: the file could be read, but loading it ends in an error. Such a font
  // can still be checked, and gives exit code 1.
  EXPECT_EQ(font.loadError->number, 9);
  FontReport report = checkFont(font);
  EXPECT_FALSE(report.ok());
  EXPECT_EQ(exitCodeFor(report), 1);
}

TEST(ReadFontFile, ATooLongLineIsNamedByItsNumber) {
  TempDir dir;
  {
    std::ofstream out(dir.path() / "WIDE.VEC", std::ios::binary);
    out << "R1\r\nR2\r\n" << std::string(40000, 'R') << "\r\nR4\r\n";
  }
  FontFile font = readFontFile(dir.path() / "WIDE.VEC");
  // Lines are counted from 1 in the message, unlike glyph codes, which count from 0. The two good
  // lines before the long one are dropped as well.
  EXPECT_EQ(font.problem,
            (dir.path() / "WIDE.VEC").string() + ":3: a line holds at most 32767 bytes");
  EXPECT_TRUE(font.lines.empty());
}

TEST(CheckFont, MeasuresAndJudgesEveryGlyph) {
  struct Expect {
    int code;
    bool empty;
    int error;  // 0: none
    Breaks breaks;
    std::optional<std::array<int, 2>> advance;
    std::optional<std::array<int, 4>> bbox;
  };
  using A = std::array<int, 2>;
  using B = std::array<int, 4>;
  // Code 1 is R4D7L4U7BR6: a box of 4 by 7 that returns to its start, then a blind move of 6, so
  // advance (6,0) and bbox (0,0,4,7), edges included. Code 11, "B R 1 2", moves 12 without ink: it
  // has no bbox but is not empty. "dy" marks an advance that leaves the base line. After an error,
  // neither measure is given.
  const Expect expected[] = {
      {0, true, 0, {}, A{0, 0}, {}},
      {1, false, 0, {}, A{6, 0}, B{0, 0, 4, 7}},
      {2, false, 0, {"S"}, A{12, 0}, B{0, 0, 8, 0}},
      {3, false, 0, {"M"}, A{6, 0}, B{0, 0, 4, 0}},
      {4, false, 0, {"TA", "dy"}, A{0, -4}, B{0, -4, 0, 0}},
      {5, false, 0, {"dy"}, A{4, -2}, B{0, -2, 4, 0}},
      {6, false, 5, {}, {}, {}},
      {7, true, 0, {}, A{0, 0}, {}},
      {8, false, 0, {"C"}, A{3, 0}, B{0, 0, 3, 0}},
      {9, false, 0, {"A", "dy"}, A{0, -2}, B{0, -2, 0, 0}},
      {10, false, 0, {}, A{6, 0}, B{2, 0, 5, 0}},
      {11, false, 0, {}, A{12, 0}, {}},
  };
  FontReport report = checkFont(readFontFile(fixture("mixed.VEC")));
  ASSERT_EQ(report.glyphs.size(), std::size(expected));
  for (const Expect& e : expected) {
    const GlyphReport& g = report.glyphs[static_cast<size_t>(e.code)];
    SCOPED_TRACE("code " + std::to_string(e.code));
    EXPECT_EQ(g.code, e.code);
    EXPECT_EQ(g.empty, e.empty);
    EXPECT_EQ(g.error ? g.error->number : 0, e.error);
    EXPECT_EQ(g.breaks, e.breaks);
    EXPECT_EQ(g.advance, e.advance);
    EXPECT_EQ(g.bbox, e.bbox);
  }
  EXPECT_EQ(report.glyphs[6].error->message, "Illegal function call");
  EXPECT_EQ(report.glyphs[6].error->run, "mode 12 size 4");

  const FontSummary& s = report.summary;
  EXPECT_EQ(s.lines, 12);
  EXPECT_EQ(s.glyphs, 10);
  EXPECT_EQ(s.empty, (std::vector<int>{0, 7}));
  EXPECT_EQ(s.errors, (std::vector<int>{6}));
  EXPECT_EQ(s.breaking, (std::vector<int>{2, 3, 4, 5, 8, 9}));
  // Least and greatest x advance: 0 from codes 4 and 9, 12 from codes 2 and 11.
  EXPECT_EQ(s.advance, (A{0, 12}));
  // Heights count both edge rows: code 2 lies in row 0 alone and gives 1, code 1 fills rows 0 to 7
  // and gives 8.
  EXPECT_EQ(s.height, (A{1, 8}));
  // The union of all boxes: top -4 comes from code 4, right 8 from code 2 and bottom 7 from code
  // 1.
  EXPECT_EQ(s.bbox, (B{0, -4, 8, 7}));
  EXPECT_FALSE(report.ok());
}

TEST(CheckFont, GlyphsDoNotInheritEachOthersSettings) {
  // A glyph that sets scale, turn and colour must not change how the next one measures.
  FontFile font;
  font.name = "inline";
  // If S16 and TA90 stayed in force, the second glyph would advance 6 * 16/4 = 24 upwards instead
  // of 6 to the right.
  font.lines = {"S16TA90C3R1", "R4BR2"};
  FontReport report = checkFont(font);
  EXPECT_EQ(report.glyphs[1].advance, (std::array<int, 2>{6, 0}));
  EXPECT_EQ(report.glyphs[1].bbox, (std::array<int, 4>{0, 0, 4, 0}));
  EXPECT_TRUE(report.glyphs[1].breaks.empty());
}

TEST(CheckFont, MaxAdvanceBoundsTheXAdvance) {
  FontFile font = readFontFile(fixture("clean.VEC"));
  EXPECT_TRUE(checkFont(font).ok());
  EXPECT_TRUE(checkFont(font, 6).ok());
  // The bound itself is still allowed. With 5, the glyphs that advance 6 break the rule, while
  // code 4, which advances exactly 5, does not.
  FontReport tight = checkFont(font, 5);
  EXPECT_FALSE(tight.ok());
  EXPECT_EQ(tight.summary.breaking, (std::vector<int>{1, 2}));
  EXPECT_EQ(tight.glyphs[1].breaks, (Breaks{"max-advance"}));
  EXPECT_TRUE(tight.glyphs[4].breaks.empty());  // advance 5
}

TEST(JsonString, EscapesAndKeepsValidUtf8) {
  struct Case {
    std::string in, out;
  };
  // The bytes EF BF BD are U+FFFD, put in for what is not UTF-8. A sequence that starts well but
  // is cut short gives one of them; bytes that can never belong together give one each, hence two
  // for the overlong form and three for the surrogate. The literals with "e" are split because a
  // hex escape takes every hex digit that follows, so "\x9Fe" would be read as one number.
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\r\n\t\x01", "\"\\u000d\\u000a\\u0009\\u0001\""},
      {"Gr\xC3\xB6\xC3\x9F"
       "e",
       "\"Gr\xC3\xB6\xC3\x9F"
       "e\""},                                                       // UTF-8 kept
      {"\x94x", "\"\xEF\xBF\xBDx\""},                                // a lone CP437 byte
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong
      {"\xE2\x82", "\"\xEF\xBF\xBD\""},                              // cut short: one
      {"\xF0\x9F\x98<", "\"\xEF\xBF\xBD<\""},                        // as the decoder reads
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(jsonString(c.in), c.out) << c.in;
}

TEST(CheckCommand, JsonReportAndExitCodes) {
  ToolRun mixed = runTool("check --json " + quoted(fixture("mixed.VEC")));
  EXPECT_EQ(mixed.exitCode, 1) << mixed.err;
  // The pieces are matched as text, so the order of the keys and the blanks between them are part
  // of what is tested. Values that could not be measured appear as null and are not left out.
  for (
      const char* line : {
          R"({"code": 1, "empty": false, "error": null, "breaks": [], "advance": [6, 0], "bbox": [0, 0, 4, 7]})",
          R"({"code": 4, "empty": false, "error": null, "breaks": ["TA", "dy"], "advance": [0, -4], "bbox": [0, -4, 0, 0]})",
          R"({"code": 6, "empty": false, "error": {"number": 5, "message": "Illegal function call"}, "breaks": [], "advance": null, "bbox": null})",
          R"({"code": 7, "empty": true, "error": null, "breaks": [], "advance": [0, 0], "bbox": null})",
          R"("empty": [0, 7], "errors": [6], "breaks": [2, 3, 4, 5, 8, 9], "advance": [0, 12], "height": [1, 8])",
      })
    EXPECT_NE(mixed.out.find(line), std::string::npos) << line << "\n" << mixed.out;
  // Finding the text at position 0 means that the output starts with it: nothing may be printed
  // before the JSON.
  EXPECT_EQ(mixed.out.rfind("{\"glyphs\": [", 0), 0u);
  EXPECT_TRUE(mixed.out.ends_with("\"ok\": false}}\n")) << mixed.out;

  ToolRun clean = runTool("check " + quoted(fixture("clean.VEC")));
  EXPECT_EQ(clean.exitCode, 0) << clean.out << clean.err;
  EXPECT_NE(clean.out.find("ok"), std::string::npos);
  EXPECT_EQ(runTool("check --max-advance 5 " + quoted(fixture("clean.VEC"))).exitCode, 1);
  EXPECT_EQ(runTool("check --max-advance 6 --json " + quoted(fixture("clean.VEC"))).exitCode, 0);

  ToolRun text = runTool("check " + quoted(fixture("mixed.VEC")));
  EXPECT_EQ(text.exitCode, 1);
  EXPECT_NE(text.out.find("ERROR 5 Illegal function call"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("M (moves to an absolute screen point)"), std::string::npos);
}

TEST(CheckCommand, UnreadableFontIsNamedNotPrompted) {
  TempDir dir;
  ToolRun missing = runTool("check " + quoted(dir.path() / "GONE.VEC"));
  // 3 means the font could not be read, as against 1 for a font that was read and found faulty.
  // Standard output stays empty, so no half report reaches a program reading it.
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_NE(missing.err.find("GONE.VEC"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.out, "");
  EXPECT_FALSE(fs::exists(dir.path() / "GONE.VEC"));
}

TEST(CheckCommand, ShippedFontsPass) {
  // The demonstration puts up to 99 standard characters on a line of 640 pixels, and promises
  // about 80 small ones on a line of 320.
  struct Font {
    const char* name;
    const char* bound;
  };
  // The bounds follow from the widths: 99 characters of 6 take 594 of 640 pixels, where 7 each
  // would need 693, and 80 of 4 take exactly 320. OUTLINE has no bound and is held to the other
  // rules only.
  for (Font font : {Font{"ASCII.VEC", "--max-advance 6"}, Font{"OUTLINE.VEC", ""},
                    Font{"SMALL.VEC", "--max-advance 4"}}) {
    fs::path path = fs::path(VECFONT_SOURCE_DIR) / "fonts" / font.name;
    ASSERT_TRUE(fs::exists(path)) << path;
    ToolRun run = runTool("check " + std::string(font.bound) + " " + quoted(path));
    EXPECT_EQ(run.exitCode, 0) << font.name << "\n" << run.out << run.err;
  }
}

TEST(CheckCommand, LineFeedEndsAreShownAsOneLine) {
  // A lone LF does not end a line: the whole file is one glyph, and the report says why.
  TempDir dir;
  // The unnamed stream is closed at the end of this statement, so the file is complete before the
  // tool reads it. Binary mode keeps the line feeds bare.
  std::ofstream(dir.path() / "LF.VEC", std::ios::binary) << "R4BR2\nR5BR1\n";
  ToolRun run = runTool("check " + quoted(dir.path() / "LF.VEC"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("1 lines"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("CR LF"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace vecfont::fontkit
