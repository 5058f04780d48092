// The LibreCAD font reader: glyph lines, arcs by bulge, references and their cycles, spacing,
// hostile files, and every font of Debian's librecad-data against its own text.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "vecfont/fontkit/lff.h"
#include "vecfont/services/cp437.h"

namespace vecfont {
namespace {

namespace fs = std::filesystem;
using namespace vecfont::fontkit;
using ::vecfont::testing::runTool;
using ::vecfont::testing::TempDir;

// Runs the parser on a text and turns a FontSourceError into its message, or gives "" when the
// text parses, so that refusals can be compared as strings. An exception of another type passes
// through and fails the calling test. The name given here, t.lff, is the one the expected messages
// begin with.
std::string parseError(const std::string& text) {
  try {
    parseLff(text, "t.lff");
  } catch (const FontSourceError& e) {
    return e.what();
  }
  return "";
}

TEST(LffRead, BrokenOrHostileFilesStopWithTheirLineAndCause) {
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  // The last of the 300 names 4F2C, which is defined after the loop. The chain therefore has no
  // cycle and no missing glyph, and its length alone can be the cause of the error.
  std::string chain;  // 300 glyphs, each naming the next
  for (int k = 0; k < 300; ++k) {
    char line[64];
    std::snprintf(line, sizeof line, "[%04X] x\nC%04X\n", 0x4E00 + k, 0x4E00 + k + 1);
    chain += line;
  }
  chain += "[4F2C] x\n0,0;1,1\n";
  // Each says is a part of the expected message, and an empty one means that the text must parse.
  // The tiny bulge is such a case: A1 is a half circle, so A1e-12 on a chord of length 1 strays by
  // only about 5e-13, though its radius is about 2.5e11.
  const Case cases[] = {
      {"glyph naming itself", "[0041] A\n0,0;1,1\nC0041\n",
       "t.lff:3: glyph [0041] refers to itself through the cycle [0041] -> [0041]"},
      {"two glyphs naming each other", "[0041] A\nC0042\n[0042] B\nC0041\n",
       "cycle [0041] -> [0042] -> [0041]"},
      {"reference to no glyph", "[0041] A\nC0099\n",
       "refers to [0099], which the font does not hold"},
      {"long chain of references", chain, "refers through more than 256 glyphs"},
      {"NaN coordinate", "[0041] A\nnan,1;2,2\n", "t.lff:2: 'nan,1' is no point"},
      {"infinite coordinate", "[0041] A\n0,0;inf,2\n", "'inf,2' is no point"},
      {"huge coordinate", "[0041] A\n0,0;1e300,2\n", "beyond 1000 units"},
      {"huge bulge radius", "[0041] A\n0,0;1,0,A1e-12\n", ""},  // a straight chord: fine
      {"bulge without a number", "[0041] A\n0,0;1,1,A\n", "has no bulge after A"},
      {"junk after a point", "[0041] A\n0,0;1,1x\n", "is no point x,y or x,y,Abulge"},
      {"lines before the first glyph", "0,0;1,1\n[0041] A\n", "t.lff:1: "},
      {"glyph line without a code", "[zz] A\n", "is no glyph line"},
      {"code point beyond Unicode", "[110000] A\n", "is no glyph line"},
      {"surrogate code point", "[D800] A\n", "is no glyph line"},
      {"spacing that is no number", "# LetterSpacing: wide\n[0041] A\n", "is no LetterSpacing"},
      {"negative spacing", "# WordSpacing: -3\n[0041] A\n", "is no WordSpacing"},
      {"too large a file", std::string(kLffMaxBytes + 1, '#'), "is larger than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = parseError(c.text);
    // The empty string is found in every message, so without this branch a text that must parse
    // would pass even when it was refused.
    if (*c.says == 0) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
  }
}

TEST(LffRead, ManyArcsAndReferencesAreBoundedInPoints) {
  // Each glyph refers to the one before twice: 2^40 strokes if nothing stopped it.
  std::string doubling = "[4E00] x\n0,0;1,0,A1;0,0,A1\n";
  // Glyph 4E00 + k holds 2^k copies of the first stroke. The depth of 40 stays below the 256
  // glyphs allowed in a chain, so it is the limit of 4194304 (2^22) points that has to stop the
  // expansion.
  for (int k = 1; k <= 40; ++k) {
    char line[64];
    std::snprintf(line, sizeof line, "[%04X] x\nC%04X\nC%04X\n", 0x4E00 + k, 0x4E00 + k - 1,
                  0x4E00 + k - 1);
    doubling += line;
  }
  EXPECT_NE(parseError(doubling).find("more than 4194304 points"), std::string::npos);
}

// Follows one small font from text to import and back. The text mixes the forms the parser must
// accept: CRLF line ends, a header line with a leading blank, and codes with and without #.
TEST(LffRead, HeaderGlyphsArcsAndReferences) {
  const std::string text =
      "# Format:            LibreCAD Font 1\r\n"
      "# Name:              Test Sans\r\n"
      "# LetterSpacing:     2\r\n"
      "# WordSpacing:       5.5\r\n"
      " # License:           public domain\r\n"
      "\r\n"
      "[0041] A\r\n"
      "0,0;2,0,A1\r\n"  // a half circle below the chord, counter-clockwise
      "[#0042] B\r\n"
      "C0041\r\n"
      "1,1;1,3\r\n"
      "[0416] \xD0\x96\r\n"
      "0,0;8.;1,1\r\n"  // a point with one coordinate is passed over
      "[0041] again\r\n"
      "5,5;6,6\r\n";
  LffFont font = parseLff(text, "t.lff");
  EXPECT_EQ(font.name, "Test Sans");
  EXPECT_EQ(font.license, "public domain");
  EXPECT_DOUBLE_EQ(font.letterSpacing, 2);
  EXPECT_DOUBLE_EQ(font.wordSpacing, 5.5);
  ASSERT_EQ(font.glyphs.size(), 3u);
  // The second [0041] is recorded here but does not replace the first: the strokes checked below
  // are still the half circle, not 5,5;6,6.
  EXPECT_EQ(font.duplicates, std::vector<char32_t>{U'A'});
  EXPECT_EQ(font.skippedPoints, 1u);
  const auto& arc = font.glyphs.at(U'A').strokes;
  ASSERT_EQ(arc.size(), 1u);
  ASSERT_GT(arc[0].size(), 10u);
  // The arc from (0,0) to (2,0) lies on the circle of radius 1 around (1,0). Its lowest point,
  // (1,-1), may fall between two vertices, hence the wider tolerance on the minimum than on the
  // distance from the centre.
  double lowest = 0;
  for (const LffPoint& p : arc[0]) {
    EXPECT_NEAR(std::hypot(p.x - 1, p.y), 1, 1e-9);
    lowest = std::min(lowest, p.y);
  }
  EXPECT_NEAR(lowest, -1, kLffArcTolerance);
  // Every chord strays from the arc by at most the tolerance: its middle is that near.
  for (size_t i = 1; i < arc[0].size(); ++i) {
    const double mx = (arc[0][i - 1].x + arc[0][i].x) / 2, my = (arc[0][i - 1].y + arc[0][i].y) / 2;
    EXPECT_LE(1 - std::hypot(mx - 1, my), kLffArcTolerance + 1e-12);
  }
  // B holds A's strokes and its own.
  EXPECT_EQ(font.glyphs.at(U'B').strokes.size(), 2u);
  // Only the incomplete point 8. is lost: its neighbours 0,0 and 1,1 stay joined in one stroke.
  EXPECT_EQ(font.glyphs.at(U'\u0416').strokes[0].size(), 2u);

  LffImport imp = importLff(font);
  EXPECT_EQ(imp.scale, 100);
  // Glyphs within code page 437 are indexed by their byte, which for A equals its ASCII code; the
  // others are kept in the unicode map by code point.
  const Glyph& a = imp.font.glyphs['A'];
  EXPECT_EQ(a.advance, (2 + 2) * 100);             // right end plus the letter spacing
  EXPECT_EQ(imp.font.glyphs[' '].advance, 550);    // the word spacing, though no blank is given
  EXPECT_TRUE(imp.font.unicode.count(U'\u0416'));  // Zhe: beyond code page 437
  EXPECT_EQ(imp.baseline, 300);                    // the highest point, B's 3
  // The import turns the y axis downwards: y becomes baseline - y * scale, so the font's y = 0
  // lands on 300 and B's top at 3 lands on 0.
  EXPECT_EQ(a.strokes[0].front(), (Point{0, 300}));
  EXPECT_EQ(a.strokes[0].back(), (Point{200, 300}));
  // The result reads back as a source with the same glyphs.
  TempDir dir("lff");
  const fs::path src = dir.path() / "t.glyphs";
  // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
  // before readFontSource opens it.
  std::ofstream(src) << sourceText(imp.font, font.name, imp.comment);
  FontSource back = readFontSource(src);
  EXPECT_EQ(compileUnicode(back), compileUnicode(imp.font));
}

// A glyph line with a hexadecimal code is enough, even without the Format header. Brackets alone
// are not, as [section] shows, nor are comments alone.
TEST(LffRead, DetectedByContent) {
  EXPECT_TRUE(looksLikeLff("# Format: LibreCAD Font 1\n\n[0041] A\n0,0;1,1\n"));
  EXPECT_TRUE(looksLikeLff("[#0020]\n"));
  EXPECT_FALSE(looksLikeLff("root:x:0:0:root:/root:/bin/bash\n"));
  EXPECT_FALSE(looksLikeLff("# only comments\n"));
  EXPECT_FALSE(looksLikeLff("[section]\nkey=value\n"));
}

// The vertices a line of an .lff glyph names, without its bulges.
std::vector<LffPoint> vertices(const std::string& line) {
  std::vector<LffPoint> out;
  std::stringstream points(line);
  std::string v;
  while (std::getline(points, v, ';')) {
    const size_t comma = v.find(',');
    // A point without a comma is passed over, as the parser does with 8. in the test above.
    if (comma == std::string::npos) continue;
    // std::stod stops at the first character that is not part of the number, so for 2,0,A1 the
    // second call reads 0 from "0,A1" and the bulge drops out.
    out.push_back({std::stod(v.substr(0, comma)), std::stod(v.substr(comma + 1))});
  }
  return out;
}

TEST(LffLibrary, EveryInstalledFontImportsAndKeepsItsVertices) {
  const fs::path folder = "/usr/share/librecad/fonts";
  std::vector<fs::path> files;
  // With an error code the iterator of a missing folder is simply at its end instead of throwing,
  // which leaves files empty and lets the test skip.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".lff") files.push_back(e.path());
  if (files.empty()) GTEST_SKIP() << "librecad-data is not installed";
  // The exact count ties the test to one set of installed fonts; a package with more or fewer
  // files fails here.
  EXPECT_EQ(files.size(), 46u);
  std::uintmax_t largest = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    largest = std::max(largest, fs::file_size(file));
    LffFont font = readLff(file);
    LffImport imp = importLff(font);
    ASSERT_NO_THROW(compileUnicode(imp.font));
    // Every vertex of every line of a glyph is a point of the import, rounded to the grid.
    std::ifstream in(file);
    std::string line;
    // The file is read a second time without parseLff, so that the import is compared with the
    // text itself. Reference lines are skipped, because their vertices are checked under the glyph
    // that spells them out.
    std::optional<char32_t> current;
    size_t checked = 0;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#' || line[0] == 'C') continue;
      if (line[0] == '[') {
        // Steps over both openings, [0041] and [#0041], so that only the hexadecimal digits up to
        // the closing bracket are converted.
        const size_t open = line.find_first_not_of("[#");
        current = static_cast<char32_t>(
            std::stoul(line.substr(open, line.find(']') - open), nullptr, 16));
        continue;
      }
      // The count starts anew for each font and is looked at once per line, so the last line may
      // carry it past 4000. The bound matters because every vertex is compared with all points of
      // its glyph.
      if (!current || checked > 4000) continue;  // a sample of each font
      // Codes below 0x20 are looked up in the unicode map, even if the code page has a picture for
      // them.
      const auto byte = *current >= 0x20 ? unicodeToCp437(*current) : std::nullopt;
      const Glyph& g = byte ? imp.font.glyphs[*byte] : imp.font.unicode.at(*current);
      for (const LffPoint& v : vertices(line)) {
        // Repeats the import's mapping without its rounding, so a stored point may differ by up to
        // half a grid unit on each axis. At scale 100, left 0 and baseline 300, the point 1,3
        // becomes (100,0).
        const double x = v.x * imp.scale - imp.left, y = imp.baseline - v.y * imp.scale;
        bool found = false;
        for (const auto& s : g.strokes)
          for (const Point& q : s)
            found = found || (std::fabs(q.x - x) <= 0.5 && std::fabs(q.y - y) <= 0.5);
        EXPECT_TRUE(found) << line;
        ++checked;
      }
    }
  }
  // Makes sure that the set included a font of more than 1 MiB, so the parser's size limit is
  // known to admit real fonts that large.
  EXPECT_GT(largest, 1u << 20);
}

TEST(LffTool, ImportWritesEachFormatAndRefusesWhatIsNoFont) {
  TempDir dir("lff-tool");
  const fs::path lff = dir.path() / "tiny.lff";
  std::ofstream(lff)
      << "# For a test\n# LetterSpacing: 1\n[0041] A\n0,0;1,2;2,0\n[0416] Zhe\n0,0;1,1\n";
  // Quotes a path for the shell that runTool uses; a path that itself held a single quote would
  // break the command.
  auto q = [](const fs::path& p) { return "'" + p.string() + "'"; };
  struct Case {
    const char* out;
    const char* says;
  };
  // The source spells out two glyphs but the tool counts three, which fits the blank that
  // importLff adds. The .VEC format is bound to code page 437, so there the Zhe is left out and
  // reported.
  const Case cases[] = {
      {"tiny.glyphs", "3 glyphs"},
      {"TINY.VEC", "1 beyond code page 437 left out of the .VEC"},
      {"tiny.svg", "3 glyphs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    auto run = runTool("import " + q(lff) + " -o " + q(dir.path() / c.out));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
  }
  std::ofstream(dir.path() / "notes.txt") << "Shopping list\nmilk\n";
  auto none =
      runTool("import " + q(dir.path() / "notes.txt") + " -o " + q(dir.path() / "x.glyphs"));
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("notes.txt: not a font this command reads (it reads Hershey .jhf, SVG "
                          "fonts and LibreCAD .lff)"),
            std::string::npos)
      << none.err;
  // A refused import must not leave an output file behind.
  EXPECT_FALSE(fs::exists(dir.path() / "x.glyphs"));
  // The font itself is readable here. It is the option that does not fit, so the exit code is 2
  // rather than the 1 given for an unreadable input.
  auto hersheyOnly = runTool("import " + q(lff) + " --height 12 -o " + q(dir.path() / "y.glyphs"));
  EXPECT_EQ(hersheyOnly.exitCode, 2);
  EXPECT_NE(hersheyOnly.err.find("are for Hershey fonts"), std::string::npos) << hersheyOnly.err;
}

}  // namespace
}  // namespace vecfont
