// Hershey fonts: reading .jhf records, their faults, placing the glyphs on the glyph grid (what
// DRAW draws against the file's coordinates), composed letters, and the shipped imports.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "demo/pages.h"
#include "tests/test_support.h"
#include "vecfont/fontkit/glyphcheck.h"
#include "vecfont/fontkit/hershey.h"
#include "vecfont/services/cp437.h"

namespace {

namespace fs = std::filesystem;
using namespace vecfont;
using namespace vecfont::fontkit;
using ::vecfont::testing::runTool;
using ::vecfont::testing::slurp;
using ::vecfont::testing::TempDir;
using ToolRun = ::vecfont::testing::ProgramRun;

// A record: number, count of pairs (bounds included), then the bounds and pairs.
std::string record(int number, const std::string& body) {
  // The widths in the format are minimums: a number of up to five digits and a count of up to
  // three fill eight characters, and the rest of the buffer is spare.
  char head[16];
  // The count is taken from the body, so it agrees with the text by construction; "MWRFRT
  // RRYQZR[SZRY" has 18 characters and gives "12345  9". Tests that need a wrong count write the
  // record out by hand instead.
  std::snprintf(head, sizeof head, "%5d%3d", number, static_cast<int>(body.size() / 2));
  return head + body;
}

// The simplex sans glyphs the tests use; every other code of 32-126 is a blank record.
const std::map<char, std::string> kRecords = {
    {' ', "JZ"},
    {'!', "MWRFRT RRYQZR[SZRY"},
    {'.', "NVRVQWRXSWRV"},
    {'A', "I[RFJ[ RRFZ[ RMTWT"},
    {'C', "H]ZKYIWGUFQFOGMILKKNKSLVMXOZQ[U[WZYXZV"},
    {'E', "H[LFL[ RLFYF RLPTP RL[Y["},
    {'N', "G]KFK[ RKFY[ RYFY["},
    {'O', "G]PFNGLIKKJNJSKVLXNZP[T[VZXXYVZSZNYKXIVGTFPF"},
    {'P', "G\\KFK[ RKFTFWGXHYJYMXOWPTQKQ"},
    {'U', "G]KFKULXNZQ[S[VZXXYUYF"},
    {'X', "H\\KFY[ RYFK["},
    {'Y', "I[JFRPR[ RZFRP"},
    {'a', "I\\XMX[ RXPVNTMQMONMPLSLUMXOZQ[T[VZXX"},
    {'c', "I[XPVNTMQMONMPLSLUMXOZQ[T[VZXX"},
    {'e', "I[LSXSXQWOVNTMQMONMPLSLUMXOZQ[T[VZXX"},
    {'f', "MYWFUFSGRJR[ ROMVM"},
    {'i', "NVQFRGSFREQF RRMR["},
    {'n', "I\\MMM[ RMQPNRMUMWNXQX["},
    {'o', "I\\QMONMPLSLUMXOZQ[T[VZXXYUYSXPVNTMQM"},
    {'s', "J[XPWNTMQMNNMPNRPSUTWUXWXXWZT[Q[NZMX"},
    {'t', "MYRFRWSZU[W[ ROMVM"},
    {'u', "I\\MMMWNZP[S[UZXW RXMX["},
    {'x', "J[MMX[ RXMM["},
    {'y', "JZLMR[ RXMR[P_NaLbKb"},
};

// Builds a whole font file in memory, one record a line. All records carry the number 12345, so a
// glyph's code can come only from its position: the first record is code 32, the second 33, and so
// on.
std::string fixtureText(std::map<char, std::string> replace = {}) {
  std::string text;
  for (int c = 32; c < 127; ++c) {
    auto r = replace.find(static_cast<char>(c));
    auto k = kRecords.find(static_cast<char>(c));
    // A replacement wins over the table, so a test can change a letter or blank it by passing
    // "JZ". That body holds only the bounds -8 and 8: an advance of 16 units and no strokes.
    std::string body = r != replace.end() ? r->second : k != kRecords.end() ? k->second : "JZ";
    text += record(12345, body) + "\n";
  }
  return text;
}

// Goes through the real parser rather than filling the struct by hand, so the import tests below
// start from the same data a file would give.
HersheyFont fixtureFont(std::map<char, std::string> replace = {}) {
  return parseHershey(fixtureText(std::move(replace)), "fixture.jhf");
}

using Strokes = std::vector<std::vector<HersheyPoint>>;

// The same record in several layouts must parse to the same glyph, since a long record may be
// broken over lines at any character.
TEST(HersheyRead, RecordsGiveBoundsAndStrokesAlikeWrappedOrNot) {
  // A coordinate is its character's distance from 'R': in "RF" x is 0 and y is 'F' - 'R' = -12,
  // and y grows downward. The pair " R" lifts the pen, which is why one record gives two strokes
  // here.
  const Strokes bang = {{{0, -12}, {0, 2}}, {{0, 7}, {-1, 8}, {0, 9}, {1, 8}, {0, 7}}};
  struct Case {
    const char* name;
    std::string text;
  };
  const std::string line = record(12345, "MWRFRT RRYQZR[SZRY");
  // With eight characters of head, the cut at 15 falls inside the pen-up pair " R", so the first
  // line ends in a blank that belongs to the data. Blanks after a complete record, as in the last
  // case, must be dropped instead. The cuts at 12 and 18 fall between pairs.
  const Case cases[] = {
      {"one line", line + "\n"},
      {"CR LF and no end", line.substr(0, line.size()) + "\r\n" + record(7, "JZ")},
      {"wrapped", line.substr(0, 15) + "\n" + line.substr(15) + "\n"},
      {"wrapped twice, blank line after",
       line.substr(0, 12) + "\n" + line.substr(12, 6) + "\n" + line.substr(18) + "\n\n"},
      {"trailing blanks", line + "   \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HersheyFont f = parseHershey(c.text, "t.jhf");
    // At least one and not exactly one, because the CR LF case holds a second record.
    ASSERT_GE(f.glyphs.size(), 1u);
    EXPECT_EQ(f.glyphs[0].number, 12345);
    EXPECT_EQ(f.glyphs[0].left, -5);
    EXPECT_EQ(f.glyphs[0].right, 5);
    EXPECT_EQ(f.glyphs[0].strokes, bang);
    // The line is the one on which the record starts, however many lines it is wrapped over.
    EXPECT_EQ(f.glyphs[0].line, 1);
  }
  // The second record has no line end at all, and must still be read as a full glyph.
  HersheyFont two = parseHershey(cases[1].text, "t.jhf");
  ASSERT_EQ(two.glyphs.size(), 2u);
  EXPECT_EQ(two.glyphs[1].number, 7);
  EXPECT_TRUE(two.glyphs[1].strokes.empty());
  EXPECT_EQ(two.glyphs[1].line, 2);
}

TEST(HersheyRead, FaultsNameTheFileAndLine) {
  std::string many;
  for (int k = 0; k < 225; ++k) many += record(1, "JZ") + "\n";
  struct Case {
    std::string text;
    int line;
    std::string message;
  };
  // Each text breaks one rule. "12345  9MWRFRT" announces nine pairs and holds MW, RF and RT,
  // hence "3 of its 9". In "ZJ" the left bound is 8 and the right one -8. In "R " the blank stands
  // in the second place, so the pair is neither a point nor a pen lift.
  const Case cases[] = {
      {"12345  9MWRFRT\n", 1, "ends after 3 of its 9 pairs"},
      {record(1, "JZ") + "\n12345  3MWRF\n", 2, "ends after 2 of its 3 pairs"},
      {"abcde  1JZ\n", 1, "is no glyph number"},
      {"   12  xJZ\n", 1, "is no count of pairs"},
      {"   12  0JZ\n", 1, "is no count of pairs"},
      {"123\n", 1, "starts with its number"},
      {"    1  2JZRFxx\n", 1, "more than its 2 pairs"},
      {"    1  2JZR\x01\n", 1, "byte 0x01 is no coordinate"},
      {"    1  2JZR\xC3\n", 1, "byte 0xC3 is no coordinate"},
      {"    1  2ZJRR\n", 1, "right bound lies left of the left bound"},
      {"    1  2 ZRR\n", 1, "a bound is blank"},
      {"    1  3JZ RR \n", 1, "a blank inside the coordinate pair 'R '"},
      {many, 225, "more than 224 glyphs"},
  };
  for (const auto& c : cases) {
    // Only the start of the text goes into the trace, as the last case is 225 records long.
    SCOPED_TRACE(c.text.substr(0, 20));
    try {
      parseHershey(c.text, "bad.jhf");
      // Reached only when nothing was thrown. An exception of another type is not caught below and
      // fails the test as well.
      ADD_FAILURE() << "no error";
    } catch (const FontSourceError& e) {
      std::string what = e.what();
      // rfind with position 0 tests for a prefix: the message must begin with file and line, while
      // the wording may stand anywhere after it.
      EXPECT_EQ(what.rfind("bad.jhf:" + std::to_string(c.line) + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
}

TEST(HersheyRead, FilesThatCannotBeFontsAreRefusedBeforeReading) {
  TempDir dir("hershey");
  fs::path big = dir.path() / "big.jhf";
  {
    // The inner block closes the stream, so that all bytes are on disk before the size is looked
    // at. The file is one byte over the limit.
    std::ofstream out(big, std::ios::binary);
    out << std::string(kHersheyMaxBytes + 1, ' ');
  }
  fs::path fifo = dir.path() / "pipe.jhf";
  // Opening a pipe for reading blocks until somebody opens it for writing, so a reader that opened
  // the file before checking its type would hang this test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    fs::path path;
    std::string message;
  };
  // /dev/zero never comes to an end, so it too must be turned away by its type and not by counting
  // the bytes read.
  const Case cases[] = {
      {dir.path() / "missing.jhf", "cannot be read"},
      {dir.path(), "is a folder"},
      {big, "is larger than"},
      {fifo, "is not a regular file"},  // refused without waiting for a writer
      {"/dev/zero", "is not a regular file"},
  };
  for (const auto& c : cases) {
    try {
      readHershey(c.path);
      ADD_FAILURE() << c.path << ": no error";
    } catch (const FontSourceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

struct DrawnGlyph {
  std::vector<std::array<int, 2>> ends;  // end points of the drawn lines, glyph units
  int advanceX = 0, advanceY = 0;
};

// Draws a glyph as OUTTEXT would at size 4 (one unit a pixel) and logs its lines.
DrawnGlyph drawAtSize4(const std::string& macro) {
  // The machine gets a pointer to this log, so the log is declared first and outlives it.
  std::vector<Segment> log;
  MachineConfig config;
  config.segmentLog = &log;
  Machine m(config);
  m.screen(12);
  GlyphPen pen(m);
  // Starting at 200,200 leaves room on all sides, so a line that strays left of or above the cell
  // is still logged with its true place. The start is subtracted again below.
  pen.draw(200, 200, macro, 4, 15, 0);
  DrawnGlyph d;
  for (const auto& s : log) {
    // Both ends of each segment are kept, so a point where two lines join appears twice. That does
    // no harm, as the tests only search the list or take its extremes.
    d.ends.push_back({s.x0 - 200, s.y0 - 200});
    d.ends.push_back({s.x1 - 200, s.y1 - 200});
  }
  // The pen rests where the macro left it, so its distance from the start is the advance.
  d.advanceX = m.graphics().penX - 200;
  d.advanceY = m.graphics().penY - 200;
  return d;
}

// Checks the whole path from file to screen: the imported glyph is encoded as a macro, drawn by a
// machine, and the logged lines are compared with the file's coordinates in both directions.
TEST(HersheyImport, DrawnEndPointsLieWithinHalfAUnitOfTheFileCoordinates) {
  HersheyFont font = fixtureFont();
  // Height 21 gives a scale of exactly 1, the others shrink the glyphs; 8.5 makes the scale a
  // fraction that has no simple relation to the grid.
  for (double height : {6.0, 12.0, 21.0, 8.5}) {
    HersheyOptions options;
    options.capHeight = height;
    HersheyImport imp = importHershey(font, options);
    const double scale = imp.placement.scale;
    EXPECT_DOUBLE_EQ(scale, height / 21);  // 'X' spans 21 units of the file, F to [
    for (const auto& [ch, body] : kRecords) {
      const int code = static_cast<unsigned char>(ch);
      SCOPED_TRACE(std::string("height ") + std::to_string(height) + " glyph '" + ch + "'");
      // The file's glyphs are counted from code 32, while the font and the origins of the import
      // are indexed by the code itself.
      const HersheyGlyph& h = font.glyphs[static_cast<size_t>(code - 32)];
      const double ox = imp.placement.originX[static_cast<size_t>(code)];
      const double oy = imp.placement.originY;
      // Where a file point would lie on the grid before rounding. The x origin differs from glyph
      // to glyph, the y origin is shared, so that all letters stand on one base line.
      auto placed = [&](HersheyPoint p) {
        return std::array<double, 2>{(p.x - ox) * scale, (p.y - oy) * scale};
      };
      DrawnGlyph d = drawAtSize4(encodeGlyph(imp.font.glyphs[static_cast<size_t>(code)]));
      // The advance comes from the bounds, and the glyph ends on its start line.
      EXPECT_EQ(d.advanceX, std::lround((h.right - h.left) * scale));
      EXPECT_EQ(d.advanceY, 0);
      // Every end point drawn is one of the file's points, rounded: off by at most half a unit.
      for (auto e : d.ends) {
        // Any point of the glyph will do, because the log does not tell which stroke a line came
        // from.
        bool found = false;
        for (const auto& s : h.strokes)
          for (auto p : s) {
            auto q = placed(p);
            if (std::abs(q[0] - e[0]) <= 0.5 && std::abs(q[1] - e[1]) <= 0.5) found = true;
          }
        EXPECT_TRUE(found) << "drawn point " << e[0] << "," << e[1];
      }
      // Every stroke of the file begins and ends where a drawn line does.
      for (const auto& s : h.strokes)
        for (auto p : {s.front(), s.back()}) {
          // The other direction, so that a stroke cannot go missing. Only its two ends are
          // demanded; inner points may vanish where the grid is too coarse to tell them apart.
          auto q = placed(p);
          bool found = false;
          for (auto e : d.ends)
            if (std::abs(q[0] - e[0]) <= 0.5 && std::abs(q[1] - e[1]) <= 0.5) found = true;
          EXPECT_TRUE(found) << "file point " << p.x << "," << p.y;
        }
      // Nothing lies above or left of the cell's top left corner.
      for (auto e : d.ends) {
        EXPECT_GE(e[0], 0);
        EXPECT_GE(e[1], 0);
      }
    }
  }
}

TEST(HersheyImport, DefaultCapHeightIsThatOfTheStandardFont) {
  // The standard font's X lights rows 2 to 8: a cap height of six units at size 4.
  FontFile ascii = readFontFile(fs::path(VECFONT_SOURCE_DIR) / "fonts/ASCII.VEC");
  // The box is left, top, right, bottom, so the difference of entries 3 and 1 is the height.
  FontReport report = checkFont(ascii);
  ASSERT_TRUE(report.glyphs['X'].bbox);
  EXPECT_EQ((*report.glyphs['X'].bbox)[3] - (*report.glyphs['X'].bbox)[1], kAsciiCapHeight);

  // No options are passed: the default height is what is tested here.
  HersheyImport imp = importHershey(fixtureFont());
  DrawnGlyph x = drawAtSize4(encodeGlyph(imp.font.glyphs['X']));
  // The start values lie far outside any coordinate, so the first point replaces both.
  int top = 1 << 20, bottom = -(1 << 20);
  for (auto e : x.ends) top = std::min(top, e[1]), bottom = std::max(bottom, e[1]);
  EXPECT_EQ(bottom - top, kAsciiCapHeight);
}

TEST(HersheyImport, ScriptOverhangShiftsEveryCellAlike) {
  // A glyph reaching 3 units left of its bound moves every glyph's cell edge by 3.
  HersheyFont font = fixtureFont({{'j', "NVRMR[P_NaLbKb"}});  // reaches x -7, bound -4
  HersheyImport imp = importHershey(font);
  // 'j' has its left bound at 'N', which is -4, and its leftmost point at 'K', which is -7. With
  // the origin at -7 that point lands on x 0; for 'A' the same 3 units are taken off its bound of
  // -9.
  EXPECT_DOUBLE_EQ(imp.placement.originX['j'], -4 - 3);
  EXPECT_DOUBLE_EQ(imp.placement.originX['A'], -9 - 3);
  for (const auto& s : imp.font.glyphs['j'].strokes)
    for (auto p : s) EXPECT_GE(p.x, 0);
}

TEST(HersheyImport, TooLargeAHeightForTheGridIsRefused) {
  // The scale is the wanted height over the height of 'X', which runs only from F to G here. At
  // 900 the scale is 900, and the 20 units between the bounds become an advance of 18000.
  HersheyFont font = fixtureFont({{'X', "H\\KFYG RYFKG"}});  // an X one unit high
  HersheyOptions options;
  options.capHeight = 900;
  EXPECT_THROW(importHershey(font, options), FontSourceError);
  // A height of zero is a mistake of the caller and not of the font, hence the other exception
  // type.
  options.capHeight = 0;
  EXPECT_THROW(importHershey(font, options), std::invalid_argument);
}

// These are the strokes as Hershey points, before they become the strokes of imp.font. The tests
// below use them to compare shapes without the rounding of the grid.
Strokes strokesAt(const HersheyImport& imp, int code) {
  return imp.glyphs[static_cast<size_t>(code)].strokes;
}

TEST(HersheyCompose, AccentedLettersAreTheBaseLetterAndMarksOutsideIt) {
  HersheyImport imp = importHershey(fixtureFont());
  enum Where { Above, Below };
  struct Case {
    int code;
    char base;
    Where where;
    size_t marks;  // strokes added
  };
  const Case cases[] = {
      {0x84, 'a', Above, 2}, {0x94, 'o', Above, 2}, {0x81, 'u', Above, 2}, {0x8E, 'A', Above, 2},
      {0x99, 'O', Above, 2}, {0x9A, 'U', Above, 2}, {0x82, 'e', Above, 1}, {0x8A, 'e', Above, 1},
      {0x83, 'a', Above, 1}, {0x86, 'a', Above, 1}, {0x8F, 'A', Above, 1}, {0xA4, 'n', Above, 1},
      {0xA5, 'N', Above, 1}, {0x87, 'c', Below, 1}, {0x80, 'C', Below, 1}, {0x98, 'y', Above, 2},
      {0x90, 'E', Above, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(imp.composed[static_cast<size_t>(c.code)]);
    // Composed glyphs hold the base letter's strokes first and in their order, then the marks. The
    // index ranges used below depend on that order.
    Strokes got = strokesAt(imp, c.code), base = strokesAt(imp, c.base);
    ASSERT_EQ(got.size(), base.size() + c.marks);
    // The base letter's highest and lowest point; y grows downward, so the top is the minimum.
    int baseTop = 1 << 20, bottom = -(1 << 20);
    for (const auto& s : base)
      for (auto p : s) baseTop = std::min(baseTop, p.y), bottom = std::max(bottom, p.y);
    if (std::islower(c.base)) {
      // The size was asserted above, so the longer list covers the whole range compared. Small
      // letters must be taken over point for point.
      EXPECT_TRUE(std::equal(base.begin(), base.end(), got.begin()));
    } else {
      // Capitals are made shorter toward their foot, to make room for the accent.
      for (size_t k = 0; k < base.size(); ++k) {
        ASSERT_EQ(got[k].size(), base[k].size());
        for (size_t i = 0; i < base[k].size(); ++i) {
          EXPECT_EQ(got[k][i].x, base[k][i].x);
          // A larger y is lower on the page: points may move down toward the foot but not past it,
          // and x stays as it was.
          EXPECT_GE(got[k][i].y, base[k][i].y);
          EXPECT_LE(got[k][i].y, bottom);
        }
      }
    }
    // Measured on the composed glyph, not on the base, since a capital's top has moved down and
    // the accent may use the room that this freed.
    int top = 1 << 20;
    for (size_t k = 0; k < base.size(); ++k)
      for (auto p : got[k]) top = std::min(top, p.y);
    // One unit of the grid is 21 / 6 = 3.5 file units at the default height, so the top of a
    // capital can come down by one grid unit and stay within the 5 allowed.
    EXPECT_LE(top, baseTop + 5) << "shortened by more than a unit of the grid";
    for (size_t k = base.size(); k < got.size(); ++k)
      for (auto p : got[k]) {
        if (c.where == Above) {
          EXPECT_LT(p.y, top);
        } else {
          // A cedilla may touch the foot of the letter, so equality is allowed here, whereas an
          // accent above must stay clear of the top.
          EXPECT_GE(p.y, bottom);
        }
      }
    // Each composed letter keeps its base letter's advance.
    EXPECT_EQ(imp.font.glyphs[static_cast<size_t>(c.code)].advance,
              imp.font.glyphs[static_cast<size_t>(c.base)].advance);
  }
}

TEST(HersheyCompose, TheDotsOfAnUmlautStayApartOnTheCoarseGrid) {
  // At the standard cap height of six units a Hershey dot is a third of a unit: the two dots
  // and the letter must still not run together once rounded.
  HersheyImport imp = importHershey(fixtureFont());
  for (int code : {0x84, 0x94, 0x81, 0x8E, 0x99, 0x9A}) {
    SCOPED_TRACE(code);
    // This time the rounded strokes of the font are examined, because the gaps could close only
    // through rounding.
    const auto& strokes = imp.font.glyphs[static_cast<size_t>(code)].strokes;
    ASSERT_GE(strokes.size(), 3u);
    // The box of one stroke as left, top, right, bottom.
    auto box = [](const Stroke& s) {
      std::array<int, 4> b{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
      for (auto p : s)
        b = {std::min(b[0], p.x), std::min(b[1], p.y), std::max(b[2], p.x), std::max(b[3], p.y)};
      return b;
    };
    // Each dot is a unit square with its diagonals: two strokes.
    ASSERT_GE(strokes.size(), 5u);
    // The last four strokes are the two dots, left one first, two strokes each. The first stroke
    // of each pair already spans the full square, so its box is the dot's box.
    auto left = box(strokes[strokes.size() - 4]), right = box(strokes[strokes.size() - 2]);
    EXPECT_EQ(left[2] - left[0], 1);
    EXPECT_EQ(left[3] - left[1], 1);
    EXPECT_EQ(right[2] - right[0], 1);
    EXPECT_EQ(right[1], left[1]);
    // A free column between the dots and a free row above the letter, at size 4 too.
    EXPECT_EQ(right[0] - left[2], 2) << "dots touch";
    int letterTop = 1 << 20;
    // Written as k + 4 < size, so that the loop covers the letter alone and the unsigned size is
    // never reduced below zero.
    for (size_t k = 0; k + 4 < strokes.size(); ++k)
      letterTop = std::min(letterTop, box(strokes[k])[1]);
    EXPECT_EQ(letterTop - left[3], 2) << "dots touch the letter";
  }
}

TEST(HersheyCompose, DotlessBasesSharpSAndCodesTheFileHas) {
  HersheyImport imp = importHershey(fixtureFont());
  // i loses its dot under an accent: the stem and the one accent stroke.
  EXPECT_EQ(strokesAt(imp, 0xA1).size(), 2u);
  // The stem and two dots of the diaeresis. The letter's own dot is gone, otherwise there would be
  // four strokes.
  EXPECT_EQ(strokesAt(imp, 0x8B).size(), 3u);
  // The sharp s: the long s (f without its bar) and an s.
  ASSERT_TRUE(imp.composed[0xE1]);
  EXPECT_EQ(strokesAt(imp, 0xE1).size(), 2u);
  // A font whose f has no bar gets no sharp s.
  HersheyImport noBar = importHershey(fixtureFont({{'f', "MYWFUFSGRJR["}}));
  // The long s is made by taking the bar off the f; with no bar to find, the letter is left
  // undefined rather than built from a wrong shape.
  EXPECT_FALSE(noBar.font.glyphs[0xE1].defined);
  // A letter without its base letter is left out.
  HersheyImport noU = importHershey(fixtureFont({{'u', "JZ"}}));
  // A blank base counts as no base, so no lone pair of dots is stored under the letter's code.
  EXPECT_FALSE(noU.font.glyphs[0x81].defined);
  // Codes the file has are its own, even a blank one.
  std::string text = fixtureText();
  // The fixture ends at 126, so these six records become the codes 127 to 0x84 by position alone.
  // The last code is one that would otherwise be composed.
  for (int c = 127; c <= 0x84; ++c) text += record(1, "JZ") + "\n";
  HersheyImport own = importHershey(parseHershey(text, "own.jhf"));
  // Defined but without strokes: the file's blank glyph must not be replaced by a composed letter.
  // 0x94 lies beyond the file's last code and is composed as usual.
  EXPECT_FALSE(own.composed[0x84]);
  EXPECT_TRUE(own.font.glyphs[0x84].defined);
  EXPECT_TRUE(own.font.glyphs[0x84].strokes.empty());
  EXPECT_TRUE(own.composed[0x94]);
  // Without composing nothing above 127.
  HersheyOptions plain;
  plain.compose = false;
  HersheyImport none = importHershey(fixtureFont(), plain);
  for (int c = 128; c < 256; ++c)
    EXPECT_FALSE(none.font.glyphs[static_cast<size_t>(c)].defined) << c;
}

TEST(HersheyImport, SourceTextCarriesEveryGlyphWithItsAdvanceAndTheAcknowledgement) {
  HersheyImport imp = importHershey(fixtureFont());
  std::string text = glyphsText(imp);
  EXPECT_NE(text.find("originally created by Dr. A. V. Hershey"), std::string::npos);
  EXPECT_NE(text.find("James Hurt"), std::string::npos);
  std::istringstream lines(text);
  std::string line;
  std::set<int> codes;
  while (std::getline(lines, line)) {
    // Comments, the acknowledgement and the stroke lines are passed over; only the head line of
    // each glyph is examined.
    if (line.rfind("glyph ", 0) != 0) continue;
    int code = 0, advance = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "glyph %d advance %d", &code, &advance), 2) << line;
    EXPECT_EQ(advance, imp.font.glyphs[static_cast<size_t>(code)].advance) << line;
    codes.insert(code);
  }
  // Checked both ways: a defined glyph without a line is an error, and so is a line for a code the
  // font does not define.
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(codes.count(c) > 0, imp.font.glyphs[static_cast<size_t>(c)].defined) << c;
}

TEST(HersheyImport, TheSourceTextCompilesToWhatTheImportCompilesTo) {
  TempDir dir("hershey-source");
  // The second font has a stroke left of its bound, so the shift of all cells must survive being
  // written as text and read back.
  const std::pair<const char*, std::map<char, std::string>> fonts[] = {
      {"plain", {}},
      {"overhang", {{'j', "NVRMR[P_NaLbKb"}}},
  };
  for (const auto& [name, replace] : fonts)
    for (double height : {6.0, 14.0}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(height));
      HersheyOptions options;
      options.capHeight = height;
      HersheyImport imp = importHershey(fixtureFont(replace), options);
      // Both heights write to the same name; opening the stream empties the file, so the second
      // pass does not see the first one's text.
      fs::path source = dir.path() / (std::string(name) + ".glyphs");
      {
        std::ofstream out(source, std::ios::binary);
        out << glyphsText(imp);
      }
      FontSource read = readFontSource(source);
      EXPECT_EQ(compileFont(read), compileFont(imp.font));
      for (int c = 0; c < 256; ++c)
        if (imp.font.glyphs[static_cast<size_t>(c)].defined) {
          EXPECT_EQ(read.glyphs[static_cast<size_t>(c)].advance,
                    imp.font.glyphs[static_cast<size_t>(c)].advance)
              << c;
        }
    }
}

// ---- The shipped imports ----

struct Shipped {
  const char* name;
  const char* vec;
};
// The five fonts that the tests below walk through. The name is the stem of the .jhf and the
// .glyphs file, and vec is the compiled font beside it.
const Shipped kShipped[] = {
    {"futural", "FUTURAL.VEC"},     {"rowmand", "ROWMAND.VEC"}, {"scripts", "SCRIPTS.VEC"},
    {"gothicger", "GOTHICGER.VEC"}, {"greek", "GREEK.VEC"},
};

fs::path shippedDir() {
  return fs::path(VECFONT_SOURCE_DIR) / "fonts";
}

TEST(HersheyShipped, ReimportingTheInstalledFontsGivesTheShippedFiles) {
  const fs::path jhfDir = "/usr/share/hershey-fonts";
  // The original files come from a system package, so the test is skipped where it is absent. The
  // next test needs only files from the source tree and runs everywhere.
  if (!fs::exists(jhfDir / "futural.jhf")) GTEST_SKIP() << "hershey-fonts-data is not installed";
  for (const auto& s : kShipped) {
    SCOPED_TRACE(s.name);
    HersheyFont font = readHershey(jhfDir / (std::string(s.name) + ".jhf"));
    ASSERT_EQ(font.glyphs.size(), 96u);
    HersheyImport imp = importHershey(font);
    // Compared byte for byte with default options: a change to the importer's rounding, composing
    // or text layout shows up here until the shipped files are written anew.
    EXPECT_EQ(compileFont(imp.font), slurp(shippedDir() / s.vec));
    EXPECT_EQ(glyphsText(imp), slurp(shippedDir() / (std::string(s.name) + ".glyphs")));
  }
}

TEST(HersheyShipped, SourcesCompileToTheShippedFonts) {
  for (const auto& s : kShipped) {
    SCOPED_TRACE(s.name);
    FontSource source = readFontSource(shippedDir() / (std::string(s.name) + ".glyphs"));
    EXPECT_EQ(compileFont(source), slurp(shippedDir() / s.vec));
  }
}

TEST(HersheyShipped, FontsAreCleanAndDrawTheGermanLetters) {
  for (const auto& s : kShipped) {
    SCOPED_TRACE(s.name);
    FontFile file = readFontFile(shippedDir() / s.vec);
    ASSERT_TRUE(file.problem.empty()) << file.problem;
    FontReport report = checkFont(file);
    EXPECT_TRUE(report.ok()) << reportText(report);
    // ä ö ü Ä Ö Ü, and é for the accents.
    for (int code : {0x84, 0x94, 0x81, 0x8E, 0x99, 0x9A, 0x82})
      EXPECT_FALSE(report.glyphs[static_cast<size_t>(code)].empty) << code;
  }
  // The sharp s where the font's f is a letter with a bar.
  for (const char* vec : {"FUTURAL.VEC", "ROWMAND.VEC", "GOTHICGER.VEC"}) {
    // Only fonts whose f can give a long s are listed; the script and the Greek font have no sharp
    // s.
    FontReport report = checkFont(readFontFile(shippedDir() / vec));
    EXPECT_FALSE(report.glyphs[0xE1].empty) << vec;
  }
}

// ---- The Hershey library: every font of the distribution at its own units ----

fs::path libraryDir() {
  return shippedDir() / "hershey";
}

const fs::path kJhfDir = "/usr/share/hershey-fonts";

std::vector<fs::path> installedJhf() {
  std::vector<fs::path> files;
  // With an error code, a missing folder gives an empty range instead of an exception, and the
  // callers take the empty list as the sign to skip.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(kJhfDir, ec))
    if (entry.path().extension() == ".jhf") files.push_back(entry.path());
  // Directory order is not specified; sorting makes the runs and their traces repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

HersheyImport exactImport(const fs::path& jhf) {
  HersheyOptions exact;
  // Source units keep the file's own coordinates without scaling to a cap height, and unicode keys
  // the glyphs by character. The shipped library must have been made with the same two options to
  // match.
  exact.sourceUnits = true;
  exact.unicode = true;
  return importHershey(readHershey(jhf), exact);
}

// The glyph of a source that shows `cp`: by code page 437 byte where it has one.
const Glyph* glyphFor(const FontSource& font, char32_t cp) {
  // A byte whose glyph is not defined falls through to the character map. The result points into
  // the font, so the font must outlive it, and it is null when neither place has the character.
  if (auto byte = unicodeToCp437(cp); byte && font.glyphs[*byte].defined)
    return &font.glyphs[*byte];
  auto it = font.unicode.find(cp);
  return it == font.unicode.end() ? nullptr : &it->second;
}

TEST(HersheyLibrary, EveryInstalledFontReimportsToItsShippedSource) {
  const std::vector<fs::path> files = installedJhf();
  if (files.empty()) GTEST_SKIP() << "hershey-fonts-data is not installed";
  EXPECT_EQ(files.size(), 32u);
  for (const fs::path& jhf : files) {
    SCOPED_TRACE(jhf.string());
    const fs::path shipped = libraryDir() / (jhf.stem().string() + ".glyphs");
    ASSERT_TRUE(fs::exists(shipped)) << "run scripts/import-hershey.sh";
    EXPECT_EQ(glyphsText(exactImport(jhf)), slurp(shipped)) << "run scripts/import-hershey.sh";
  }
}

TEST(HersheyLibrary, EveryPointIsTheSourcesMovedByOneOffsetAndAdvancesAreTheBounds) {
  const std::vector<fs::path> files = installedJhf();
  if (files.empty()) GTEST_SKIP() << "hershey-fonts-data is not installed";
  for (const fs::path& jhf : files) {
    SCOPED_TRACE(jhf.string());
    const HersheyFont file = readHershey(jhf);
    const FontSource font = readFontSource(libraryDir() / (jhf.stem().string() + ".glyphs"));
    const HersheyScript script = hersheyScript(jhf.stem().string());
    // Set from the first point met and then held for all glyphs, so a single glyph moved
    // differently from the rest is found.
    std::optional<int> overhang, top;  // one for the whole font
    for (size_t k = 0; k < file.glyphs.size(); ++k) {
      SCOPED_TRACE(k);
      const HersheyGlyph& h = file.glyphs[k];
      const int ki = static_cast<int>(k);
      // Glyph k stands for code k + 32. One that shows no character is looked up in a private
      // range, at its own index.
      const char32_t cp = hersheyCharacter(script, ki).value_or(kHersheyPrivate + ki);
      const Glyph* g = glyphFor(font, cp);
      ASSERT_NE(g, nullptr);
      // At source units nothing is scaled or rounded, so the advance equals the distance between
      // the bounds exactly.
      EXPECT_EQ(g->advance, h.right - h.left);
      ASSERT_EQ(g->strokes.size(), h.strokes.size());
      for (size_t si = 0; si < h.strokes.size(); ++si) {
        // Repeated points draw nothing more and are left out.
        std::vector<HersheyPoint> want;
        for (HersheyPoint p : h.strokes[si])
          if (want.empty() || !(want.back() == p)) want.push_back(p);
        ASSERT_EQ(g->strokes[si].size(), want.size());
        for (size_t pi = 0; pi < want.size(); ++pi) {
          const Point q = g->strokes[si][pi];
          // For the very first point both checks below hold by definition; from then on they
          // compare. With a left bound of -5 and an overhang of 3, a file x of 0 must be found at
          // 0 + 5 + 3 = 8.
          if (!overhang) overhang = q.x - (want[pi].x - h.left), top = want[pi].y - q.y;
          EXPECT_EQ(q.x, want[pi].x - h.left + *overhang);
          EXPECT_EQ(q.y, want[pi].y - *top);
        }
      }
    }
  }
}

TEST(HersheyLibrary, GlyphsAreKeyedByTheCharactersTheyShow) {
  struct Case {
    const char* font;
    char at;         // the code the .jhf file holds it at
    char32_t shows;  // the character
  };
  // The same code shows different characters in different fonts: 'C' is chi in greek but gamma,
  // the third letter, in greekc, and the two Cyrillic fonts differ likewise. The font's name
  // therefore has to pick the script first.
  const Case cases[] = {
      {"futural", 'A', U'A'},       {"timesr", '&', U'&'},        {"greek", 'a', U'\u03b1'},
      {"greek", 'C', U'\u03a7'},    {"greek", 'Q', U'\u0398'},    {"greek", 'q', U'\u03b8'},
      {"timesg", 'W', U'\u03a9'},   {"greekc", 'C', U'\u0393'},   {"greeks", 'X', U'\u03a9'},
      {"greekc", 'x', U'\u03c9'},   {"cyrillic", 'Q', U'\u0428'}, {"cyrillic", '^', U'\u042f'},
      {"cyrillic", '}', U'\u044f'}, {"cyrillic", 'C', U'\u042d'}, {"cyrilc_1", 'C', U'\u0412'},
      {"cyrilc_1", 'z', U'\u0449'}, {"greek", '1', U'1'},         {"cyrilc_1", '?', U'?'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + c.at);
    EXPECT_EQ(hersheyCharacter(hersheyScript(c.font), c.at - 32), std::optional<char32_t>(c.shows));
  }
  // Glyphs that show no character: every symbol, letters of no alphabet, the glyph at 127.
  for (const char* name : {"markers", "music", "astrology", "japanese", "mathlow", "symbolic"})
    for (int k : {0, 33, 65, 95}) EXPECT_FALSE(hersheyCharacter(hersheyScript(name), k)) << name;
  EXPECT_FALSE(hersheyCharacter(HersheyScript::greekPhonetic, 'J' - 32));
  // The Greek alphabet has 24 letters, so in alphabetic order A to X are taken and Z is left over.
  EXPECT_FALSE(hersheyCharacter(HersheyScript::greekAlphabetic, 'Z' - 32));
  EXPECT_FALSE(hersheyCharacter(HersheyScript::latin, 127 - 32));
}

TEST(HersheyLibrary, ShippedFontsCompileWithEveryGlyphAndTheComposedLetters) {
  std::vector<fs::path> shipped;
  for (const auto& entry : fs::directory_iterator(libraryDir()))
    if (entry.path().extension() == ".glyphs") shipped.push_back(entry.path());
  EXPECT_EQ(shipped.size(), 32u);
  for (const fs::path& path : shipped) {
    SCOPED_TRACE(path.string());
    const FontSource font = readFontSource(path);
    const std::map<char32_t, std::string> glyphs = compileUnicode(font);
    // The 96 glyphs of the file are the minimum; composed letters come on top in the Latin fonts.
    EXPECT_GE(glyphs.size(), 96u);
    const HersheyScript script = hersheyScript(path.stem().string());
    // Latin fonts keep the composed letters of code page 437, built of their own parts.
    for (char32_t c : {U'\u00e4', U'\u00f6', U'\u00fc', U'\u00c4', U'\u00e9'})
      EXPECT_EQ(glyphs.count(c) == 1, script == HersheyScript::latin) << static_cast<int>(c);
    // The glyphs of the .VEC (code page 437) are a part of them, drawn alike.
    const std::array<std::string, 256> bytes = compileGlyphs(font);
    for (int b = 1; b < 256; ++b) {
      if (!bytes[b].empty()) {
        // at() throws when the character is missing, which fails the test just as a differing
        // macro does.
        EXPECT_EQ(glyphs.at(cp437ToUnicode(static_cast<uint8_t>(b))), bytes[b]);
      }
    }
  }
}

// ---- vecfont import ----

TEST(HersheyTool, ImportWritesSourceOrFontAndReportsFaults) {
  TempDir dir("hershey-import");
  fs::path jhf = dir.path() / "fix.jhf";
  {
    std::ofstream out(jhf, std::ios::binary);
    out << fixtureText();
  }
  // Quotes a path for the shell, which holds as long as the path has no single quote in it.
  auto q = [](const fs::path& p) { return "'" + p.string() + "'"; };
  // The extension of the output chooses the form: .VEC gives the compiled font, .glyphs the source
  // text, and any other is refused further down.
  ToolRun vec = runTool("import " + q(jhf) + " -o " + q(dir.path() / "FIX.VEC"));
  EXPECT_EQ(vec.exitCode, 0) << vec.err;
  EXPECT_EQ(slurp(dir.path() / "FIX.VEC"), compileFont(importHershey(fixtureFont()).font));
  ToolRun big = runTool("import " + q(jhf) + " --height 12 -o " + q(dir.path() / "fix.glyphs"));
  EXPECT_EQ(big.exitCode, 0) << big.err;
  HersheyOptions twelve;
  twelve.capHeight = 12;
  // Parsed under the path the tool was given and not as fixture.jhf, so that anything derived from
  // the name agrees.
  HersheyImport imp = importHershey(parseHershey(fixtureText(), jhf), twelve);
  EXPECT_EQ(slurp(dir.path() / "fix.glyphs"), glyphsText(imp));

  fs::path bad = dir.path() / "bad.jhf";
  {
    std::ofstream out(bad, std::ios::binary);
    out << record(1, "JZ") << "\n    1  5JZRF\n";
  }
  ToolRun fault = runTool("import " + q(bad) + " -o " + q(dir.path() / "BAD.VEC"));
  EXPECT_EQ(fault.exitCode, 1);
  EXPECT_NE(fault.err.find("bad.jhf:2: the record ends after 2 of its 5 pairs"), std::string::npos)
      << fault.err;
  // A failed import must not leave a font behind. Exit code 1 stands for a fault in the input, 2
  // for a wrong command line, as with the unknown extension and the height of zero below.
  EXPECT_FALSE(fs::exists(dir.path() / "BAD.VEC"));
  ToolRun ext = runTool("import " + q(jhf) + " -o " + q(dir.path() / "out.txt"));
  EXPECT_EQ(ext.exitCode, 2);
  EXPECT_NE(ext.err.find("out.txt"), std::string::npos);
  EXPECT_EQ(runTool("import " + q(jhf) + " --height 0 -o " + q(dir.path() / "x.VEC")).exitCode, 2);
}

}  // namespace

namespace {

TEST(HersheyShipped, TheDemonstrationsTextsDrawInEveryImport) {
  using vecfont::demo::Routine;
  // The codes that occur in the demonstration's texts, for the routines listed below only. Blanks
  // and control codes are left out, as they need no strokes.
  std::set<int> used;
  for (const auto& page : vecfont::demo::pages())
    for (const auto& item : page.items)
      if (item.routine == Routine::Outtext || item.routine == Routine::Xouttext ||
          item.routine == Routine::Circtext || item.routine == Routine::Sintext)
        for (unsigned char c : item.text)
          if (c > 32) used.insert(c);
  // Guards the loop below: were the German letters to vanish from the texts, it would pass without
  // testing the composed ones.
  ASSERT_TRUE(used.count(0x94) && used.count(0xE1)) << "the texts hold German letters";
  for (const auto& s : kShipped) {
    SCOPED_TRACE(s.name);
    FontFile file = readFontFile(shippedDir() / s.vec);
    // The script and the Greek f are no letter with a bar: no sharp s composed from them.
    const bool sharpS = std::string(s.name) != "scripts" && std::string(s.name) != "greek";
    for (int c : used) {
      if (c == 0xE1 && !sharpS) continue;
      // A font file may hold fewer than 256 lines, so the index is checked before it is used.
      ASSERT_LT(static_cast<size_t>(c), file.lines.size());
      EXPECT_FALSE(file.lines[static_cast<size_t>(c)].empty()) << "code " << c;
    }
  }
}

}  // namespace

namespace {

TEST(HersheyTool, ExportWritesAnSvgFontAndNamesGlyphsLeftOut) {
  TempDir dir("hershey-export");
  auto q = [](const fs::path& p) { return "'" + p.string() + "'"; };
  const fs::path svg = dir.path() / "futural.svg";
  ToolRun ok = runTool("export " + q(shippedDir() / "FUTURAL.VEC") + " -o " + q(svg));
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  std::string text = slurp(svg);
  EXPECT_NE(text.find("<font-face font-family=\"FUTURAL\""), std::string::npos);
  // The font file holds this letter at code page 437 byte 0xE1, the SVG must name it in UTF-8, so
  // the conversion is tested as well.
  EXPECT_NE(text.find("unicode=\"\xC3\x9F\""), std::string::npos);  // the sharp s

  fs::path broken = dir.path() / "BROKEN.VEC";
  {
    std::ofstream out(broken, std::ios::binary);
    // A font with one good glyph, 'A', and one whose macro "X" is incomplete, 'B'. All other lines
    // are empty.
    for (int c = 0; c < 256; ++c) out << (c == 'A' ? "R2" : c == 'B' ? "X" : "") << "\r\n";
  }
  ToolRun left = runTool("export " + q(broken) + " --family Mine -o " + q(dir.path() / "b.svg"));
  // Exit code 1 here still comes with a written file: the faulty glyph is left out and named by
  // its code, 66 for 'B', and the rest is exported.
  EXPECT_EQ(left.exitCode, 1);
  EXPECT_NE(left.err.find("left out"), std::string::npos) << left.err;
  EXPECT_NE(left.err.find("66"), std::string::npos) << left.err;
  EXPECT_NE(slurp(dir.path() / "b.svg").find("font-family=\"Mine\""), std::string::npos);

  ToolRun missing =
      runTool("export " + q(dir.path() / "NONE.VEC") + " -o " + q(dir.path() / "n.svg"));
  // A font that cannot be read has an exit code of its own, and no output file is created.
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_FALSE(fs::exists(dir.path() / "n.svg"));
}

}  // namespace

namespace {

TEST(HersheyTool, TextFindsTheImportsByName) {
  TempDir dir("hershey-text");
  for (const auto& s : kShipped) {
    SCOPED_TRACE(s.name);
    const fs::path png = dir.path() / (std::string(s.name) + ".png");
    // The text is UTF-8 and split after \x9F on purpose: a hexadecimal escape takes in all hex
    // digits that follow, so the 'e' would otherwise become part of it.
    const std::string sample = " --background 0 -o '" + png.string() +
                               "' 'Schriftgr\xC3\xB6\xC3\x9F"
                               "e f\xC3\xBCr \xC3\x84pfel'";
    // The bare name is the exact library font of that name, the .VEC's name the import.
    ToolRun exact = runTool("text --font " + std::string(s.name) + sample);
    EXPECT_EQ(exact.exitCode, 0) << exact.err;
    EXPECT_TRUE(fs::exists(png));
    // Removed so that the next check proves the second run wrote the picture itself.
    fs::remove(png);
    ToolRun run = runTool("text --font " + std::string(s.vec) + sample);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(png));
    // Only the fonts without a sharp s warn, and only of it.
    const bool sharpS = std::string(s.name) != "scripts" && std::string(s.name) != "greek";
    // The error output is compared as a whole, so any further warning, for instance about an
    // umlaut, fails the test too.
    if (sharpS)
      EXPECT_EQ(run.err, "");
    else
      EXPECT_EQ(run.err,
                "vecfont text: warning: the font has no glyph for '\xC3\x9F' (U+00DF); drawn as "
                "'?'\n");
  }
}

}  // namespace
