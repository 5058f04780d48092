// Typesetting: glyph macros read as exact geometry (and checked against DRAW at size 4 over
// every shipped font), lengths with units, fonts keyed by code point, and the layout of texts
// into lines on a page.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vecfont/fontkit/readfont.h"
#include "vecfont/services/machine.h"
#include "vecfont/services/strokes.h"
#include "vecfont/typeset/font.h"
#include "vecfont/typeset/glyph_geometry.h"
#include "vecfont/typeset/typeset.h"
#include "vecfont/typeset/units.h"
#include "vecfont/writers/drawing_png.h"
#include "vecfont/writers/drawing_svg.h"

namespace vecfont::typeset {
namespace {

namespace fs = std::filesystem;

// Looks one level deep, so the fonts in subfolders such as hershey are left out, and the extension
// must match ".VEC" in this very case. directory_iterator gives no fixed order; the sort makes
// each run visit the fonts, and report failures, in the same sequence.
std::vector<fs::path> shippedFonts() {
  std::vector<fs::path> fonts;
  for (const auto& entry : fs::directory_iterator(VECFONT_SOURCE_DIR "/fonts"))
    if (entry.path().extension() == ".VEC") fonts.push_back(entry.path());
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

// What DRAW draws of `macro` at size 4 from the pixel (300, 200): the stroke log's polylines
// and where the pen ends, in glyph units from the start.
struct Drawn {
  std::vector<std::vector<GlyphPoint>> polylines;
  GlyphPoint end;
};
// The same machine and log serve one glyph after another. The start is set by DRAW itself, and the
// log is cleared after that setup, so what it then holds comes from `macro` alone.
Drawn drawAtSize4(Machine& m, StrokeLog& log, const std::string& macro) {
  m.draw("BM300,200S4");
  log.clear();
  m.draw(macro);
  Drawn out;
  // The log counts in 1/256 of a pixel, and the start lies half a pixel (128) into pixel 300: 300
  // * 256 + 128 = 76928. A logged x of 77440 thus becomes (77440 - 76928) / 256 = 2 glyph units.
  // One unit is one pixel here because the size is 4.
  constexpr int32_t origin = 300 * 256 + 128;
  const int32_t originY = 200 * 256 + 128;
  for (const StrokeItem& item : log.items()) {
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
    // returning Drawn cannot do.
    EXPECT_EQ(item.kind, StrokeItem::Polyline);
    std::vector<GlyphPoint> line;
    for (uint32_t k = item.first; k < item.first + item.count; ++k)
      line.push_back({(log.points()[k].x - origin) / 256.0, (log.points()[k].y - originY) / 256.0});
    out.polylines.push_back(line);
  }
  const GraphicsState& g = m.graphics();
  // The pen's whole pixels and fraction are joined into the same 1/256 scale before the origin is
  // taken off. A pen at pixel 302 with a fraction of 128 ends at 2, directly comparable with a
  // GlyphShape's advance.
  out.end = {((g.penX << 8) + g.penFracX - origin) / 256.0,
             ((g.penY << 8) + g.penFracY - originY) / 256.0};
  return out;
}

// DRAW serves as the reference: each non-empty macro is run on a Machine and also read by
// readGlyph, and the two must agree in strokes, points and final pen position. The comparison is
// exact, without a tolerance, since dividing by 256 loses nothing in a double.
TEST(GlyphGeometry, AgreesWithDrawAtSize4OverTheShippedFonts) {
  const std::vector<fs::path> fonts = shippedFonts();
  // Without a least number of fonts, an empty or wrong folder would let the loop run zero times
  // and the test pass.
  ASSERT_GE(fonts.size(), 8u);
  for (const fs::path& path : fonts) {
    const GlyphTable table = readFont(path);
    // Declared before the machine that keeps its address, so it is destroyed after it.
    StrokeLog log;
    Machine m({.strokeLog = &log});
    m.screen(12);
    int glyphs = 0;
    for (int code = 0; code <= 255; ++code) {
      const std::string& macro = table[code];
      if (macro.empty()) continue;
      ++glyphs;
      const Drawn drawn = drawAtSize4(m, log, macro);
      const GlyphShape shape = readGlyph(macro);
      // Stops the test on a difference, because the loop below indexes the drawn polylines by the
      // count of the shape's strokes.
      ASSERT_EQ(shape.strokes.size(), drawn.polylines.size())
          << path.filename() << " code " << code << ": " << macro;
      for (size_t s = 0; s < shape.strokes.size(); ++s) {
        // -1 marks a stroke whose macro has set no colour, so this also holds the shipped glyphs
        // to being colourless.
        EXPECT_EQ(shape.strokes[s].colour, -1);
        EXPECT_EQ(shape.strokes[s].points, drawn.polylines[s])
            << path.filename() << " code " << code << " stroke " << s;
      }
      EXPECT_EQ(shape.advance, drawn.end) << path.filename() << " code " << code;
    }
    // Empty codes are skipped above, so a table read as mostly empty would otherwise pass with
    // little compared.
    EXPECT_GT(glyphs, 90) << path.filename();
  }
}

TEST(GlyphGeometry, MovesFlagsSettingsAndWhatAPageLeavesOut) {
  using Points = std::vector<GlyphPoint>;
  // Points are in glyph units from the start of the glyph, with y growing downwards: D3 adds 3 to
  // y, U1 takes 1 away. The advance is where the pen ends, whether or not it drew its way there.
  struct Case {
    const char* macro;
    std::vector<Points> strokes;
    GlyphPoint advance;
  };
  // A letter without a number moves by 1, and S scales by a quarter of its value: S8 makes R1 two
  // units, S2 half a unit. A signed M is relative: from (3,-1), M-1,2 leads to (2,1). Whether a
  // blind move splits a stroke depends on where the pen lands: after R2, BL2 returns to 0 and
  // starts a second stroke, while BL0 stays at (2,0) and R1 extends the first.
  const Case cases[] = {
      {"", {}, {0, 0}},
      {"R2D3", {{{0, 0}, {2, 0}, {2, 3}}}, {2, 3}},
      {"U L E F G H", {{{0, 0}, {0, -1}, {-1, -1}, {0, -2}, {1, -1}, {0, 0}, {-1, -1}}}, {-1, -1}},
      {"BR2D1", {{{2, 0}, {2, 1}}}, {2, 1}},                    // a blind move lifts the pen
      {"NR3D2", {{{0, 0}, {3, 0}}, {{0, 0}, {0, 2}}}, {0, 2}},  // N leaves the pen
      {"R0", {{{0, 0}, {0, 0}}}, {0, 0}},                       // a dot
      {"R1R0", {{{0, 0}, {1, 0}}}, {1, 0}},                     // no extra point
      {"R2BL2D1", {{{0, 0}, {2, 0}}, {{0, 0}, {0, 1}}}, {0, 1}},
      {"R2BL0R1", {{{0, 0}, {2, 0}, {3, 0}}}, {3, 0}},  // continues where the last ended
      {"M+3,-1M-1,2", {{{0, 0}, {3, -1}, {2, 1}}}, {2, 1}},
      {"BM5,6R1", {{{5, 6}, {6, 6}}}, {6, 6}},  // an absolute point of the glyph's frame
      {"S8R1D1", {{{0, 0}, {2, 0}, {2, 2}}}, {2, 2}},
      {"S2R1", {{{0, 0}, {0.5, 0}}}, {0.5, 0}},  // no truncation
      {"A1R1", {{{0, 0}, {0, -1}}}, {0, -1}},    // a quarter turn counter-clockwise
      {"TA180R2", {{{0, 0}, {-2, 0}}}, {-2, 0}},
      {"R1P1,2D1", {{{0, 0}, {1, 0}, {1, 1}}}, {1, 1}},  // the fill is left out
      {"r 1 ; d 2", {{{0, 0}, {1, 0}, {1, 2}}}, {1, 2}},
      {"R--2", {{{0, 0}, {2, 0}}}, {2, 0}},
  };
  for (const Case& c : cases) {
    const GlyphShape shape = readGlyph(c.macro);
    ASSERT_EQ(shape.strokes.size(), c.strokes.size()) << c.macro;
    for (size_t s = 0; s < c.strokes.size(); ++s)
      EXPECT_EQ(shape.strokes[s].points, c.strokes[s]) << c.macro << " stroke " << s;
    EXPECT_EQ(shape.advance, c.advance) << c.macro;
  }
  // TA 30: turned in floating point.
  const GlyphShape turned = readGlyph("TA30R10");
  // A turn of 30 degrees counter-clockwise takes R10 to about (8.66, -5); y is negative because it
  // grows downwards. Sine and cosine are inexact, hence the tolerance here where the cases above
  // compare exactly.
  EXPECT_NEAR(turned.advance.x, 10 * std::cos(M_PI / 6), 1e-12);
  EXPECT_NEAR(turned.advance.y, -10 * std::sin(M_PI / 6), 1e-12);
  // Colours follow C, modulo 16; a new colour starts a new stroke.
  const GlyphShape coloured = readGlyph("R1C4R1C20R1C2R1");
  // The macro changes colour three times, yet there are three strokes and not four: 20 modulo 16
  // is 4, the colour already in force, so the third R1 extends the stroke from (1,0) through (2,0)
  // to (3,0).
  ASSERT_EQ(coloured.strokes.size(), 3u);
  EXPECT_EQ(coloured.strokes[0].colour, -1);
  EXPECT_EQ(coloured.strokes[1].colour, 4);
  EXPECT_EQ(coloured.strokes[1].points.size(), 3u) << "C20 is colour 4 again";
  EXPECT_EQ(coloured.strokes[2].colour, 2);
}

// A faulty macro must throw a GlyphError that names the cause. Byte positions count from 0, so the
// Q of "R1Q" is byte 2. The messages are matched by substring, which leaves the rest of the
// wording free.
TEST(GlyphGeometry, RefusesWhatDrawRefusesAndWhatAFontCannotHold) {
  // Limits are met from just outside: A4 past 3, TA361 past 360, S0 below 1. R40000 has five
  // digits and fails on the range, whereas R123456 is reported for its digit count. S needs its
  // number, unlike the moves, where a missing number counts as 1.
  const struct {
    const char* macro;
    const char* cause;
  } cases[] = {
      {"R1Q", "byte 2: 'Q' is no command"},
      {"R1\x01", "byte 2: byte 1 is no command"},
      {"X\x01\x02\x03", "'X' runs a program's string"},
      {"R=\x01\x02\x03", "'=' reads a program's variable"},
      {"S0", "'S' takes 1 to 255"},
      {"S", "'S' needs a number"},
      {"A4", "'A' takes 0 to 3"},
      {"TA361", "'TA' takes -360 to 360"},
      {"T5", "'T' without 'A'"},
      {"M1", "a ',' is missing"},
      {"R40000", "beyond -32768..32767"},
      {"R123456", "more than 5 digits"},
      {"R-", "a sign without a number"},
  };
  for (const auto& c : cases) {
    try {
      readGlyph(c.macro);
      ADD_FAILURE() << c.macro << " was read";
    } catch (const GlyphError& error) {
      EXPECT_NE(std::string(error.what()).find(c.cause), std::string::npos)
          << c.macro << ": " << error.what();
    }
  }
}

// Without a unit argument a bare number counts pixels at 96 to the inch: "48" is 48 / 96 * 25.4 =
// 12.7 mm. Signs and a missing digit on one side of the point are accepted.
TEST(Units, LengthsInEveryUnitAndWhatIsNoLength) {
  const struct {
    const char* text;
    double mm;
  } good[] = {
      {"12mm", 12}, {"1.5cm", 15}, {"0.5in", 12.7}, {"72pt", 25.4}, {"96px", 25.4}, {"48", 12.7},
      {"+3mm", 3},  {"-2mm", -2},  {".5mm", 0.5},   {"7.mm", 7},    {"0", 0},
  };
  for (const auto& c : good) {
    std::string error;
    const std::optional<double> mm = parseLength(c.text, error);
    ASSERT_TRUE(mm) << c.text << ": " << error;
    EXPECT_NEAR(*mm, c.mm, 1e-12) << c.text;
  }
  // The number is plain decimal and the unit follows it directly in lower case. Exponents, hex,
  // "nan" and "inf", which strtod would take, are refused, as are spaces, a decimal comma and a
  // second sign.
  for (const char* bad :
       {"", "mm", "1e3mm", "nan", "inf", "infmm", "1..2mm", "12 furlongs", "10 mm", " 1mm", "2 ",
        "12MM", "1,5mm", "--1mm", "0x10", "1mm2", "12\nmm"}) {
    std::string error;
    EXPECT_FALSE(parseLength(bad, error)) << bad;
    EXPECT_NE(error.find("is not a length"), std::string::npos) << bad;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "control characters are escaped";
  }
}

// The third argument is the millimetres that one bare unit stands for, and a written unit
// overrides it: "10" with 1 is 10 mm, while "10px" with 1 is still 10 * 25.4 / 96, about 2.65 mm.
TEST(Units, ABareNumberCountsTheCallersUnitAndAUnitWinsOverIt) {
  const struct {
    const char* text;
    double bareUnit;
    double mm;
  } cases[] = {
      {"10", 1, 10},
      {"10", kMmPerPx, 10 * kMmPerPx},
      {"-2.5", 1, -2.5},
      {"10px", 1, 10 * kMmPerPx},
      {"10mm", kMmPerPx, 10},
      {"1in", 1, 25.4},
      {"2cm", kMmPerPx, 20},
      {"36pt", 1, 12.7},
      {"0", 1, 0},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<double> mm = parseLength(c.text, error, c.bareUnit);
    ASSERT_TRUE(mm) << c.text << ": " << error;
    EXPECT_NEAR(*mm, c.mm, 1e-12) << c.text << " with a bare unit of " << c.bareUnit;
  }
  EXPECT_EQ(unitOf("3pt"), kMmPerPt);
  EXPECT_EQ(unitOf("3cm"), 10);
  // A bare number has no unit of its own to report, which differs from reporting the default one;
  // a caller can tell "3" from "3px" this way.
  EXPECT_FALSE(unitOf("3"));
  EXPECT_FALSE(unitOf("mm")) << "a unit needs a number before it";
}

// A GlyphTable is indexed by code page 437 byte, a Font by Unicode code point, and Font::of
// translates: byte 129 is found as U+00FC and byte 255 as U+00A0. setGlyph then reaches code
// points that the 256 codes cannot hold, including one above U+FFFF.
TEST(TypesetFont, GlyphsByCodePointBeyondCodePage437) {
  GlyphTable table = GlyphTable::of({"", "R1", "", ""});
  std::vector<std::string> glyphs(256);
  glyphs[72] = "D6R4U6";  // H
  glyphs[129] = "R3";     // ü
  glyphs[255] = "BR3";    // non-breaking space
  glyphs[65] = "R1Q";     // faulty
  Font font = Font::of(GlyphTable::of(glyphs));
  ASSERT_NE(font.find(U'ü'), nullptr);
  EXPECT_EQ(font.find(U'ü')->advance, (GlyphPoint{3, 0}));
  EXPECT_NE(font.find(U'\u00A0'), nullptr);
  EXPECT_EQ(font.find(129), nullptr) << "a code is not its code point";
  EXPECT_EQ(font.find(U'€'), nullptr);
  font.setGlyph(U'€', "R5");
  font.setGlyph(U'\U0001F600', "R7");
  ASSERT_NE(font.find(U'€'), nullptr);
  EXPECT_EQ(font.find(U'€')->advance, (GlyphPoint{5, 0}));
  EXPECT_EQ(font.find(U'\U0001F600')->advance, (GlyphPoint{7, 0}));
  // Setting a code point again replaces its glyph, and an empty macro takes the glyph out, so that
  // find returns null for it.
  font.setGlyph(U'€', "R6");
  EXPECT_EQ(font.find(U'€')->advance, (GlyphPoint{6, 0}));
  font.setGlyph(U'\U0001F600', "");
  EXPECT_EQ(font.find(U'\U0001F600'), nullptr);
  // A macro that cannot be read does not fail the whole font: the glyph stays findable and carries
  // its error, which matters once a text uses it.
  EXPECT_NE(font.find(U'A')->error.find("'Q' is no command"), std::string::npos);
  EXPECT_EQ(font.capHeight(), 6);
  (void)table;
}

TEST(TypesetFont, ASourceGivesItsGlyphsBeyondCodePage437) {
  // The process id in the name keeps test runs that go on at the same time out of each other's
  // folder.
  const fs::path dir = fs::temp_directory_path() / ("vecfont-tsfont-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read below. The euro sign gives its own advance of 5 in place of the font's
  // 4.
  std::ofstream(dir / "euro.glyphs") << "font euro\nadvance 4\nheight 8\n"
                                        "glyph 72 1,1 1,7 ; 3,1 3,7 ; 1,4 3,4\n"
                                        "glyph U+20AC advance 5 3,1 1,1 1,7 3,7 ; 0,3 2,3\n";
  const Font font = readTypesetFont(dir / "euro.glyphs");
  ASSERT_NE(font.find(U'€'), nullptr);
  EXPECT_EQ(font.find(U'€')->advance, (GlyphPoint{5, 0}));
  ASSERT_NE(font.find(U'H'), nullptr);
  Style style;
  style.unit = 1;
  EXPECT_TRUE(typesetText(font, "H€", style).missing.empty());
  // The same font compiled to .VEC keeps code page 437 only.
  EXPECT_EQ(Font::of(readFont(dir / "euro.glyphs")).find(U'€'), nullptr);
  std::ofstream(dir / "bad.glyphs") << "font bad\nadvance 4\nglyph U+20AC 1,1 x\n";
  EXPECT_THROW(readTypesetFont(dir / "bad.glyphs"), FontError);
  // Asking for a font just for the text "x" must still fail on the faulty euro glyph: a partial
  // read does not hide errors in glyphs that the text does not use.
  EXPECT_THROW(readTypesetFont(dir / "bad.glyphs", "x"), FontError);
  fs::remove_all(dir);
}

// A source read as a typeset font holds the glyphs its compiled form holds, point for point,
// and what cannot be read is reported in readFont's words: a missing file, a folder, a source
// with a faulty glyph, a source with a keyword it does not know.
TEST(TypesetFont, ASourceIsItsCompiledGlyphsAndFailsAsReadFontDoes) {
  const fs::path hershey = VECFONT_SOURCE_DIR "/fonts/hershey/futural.glyphs";
  const Font source = readTypesetFont(hershey);
  const Font compiled = Font::of(readFont(hershey));
  // Walks the compiled font's code points, not the source's, since a source may hold more than its
  // compiled form does.
  for (char32_t cp : compiled.codePoints()) {
    const Font::Glyph* a = source.find(cp);
    const Font::Glyph* b = compiled.find(cp);
    ASSERT_NE(a, nullptr) << static_cast<unsigned>(cp);
    ASSERT_EQ(a->strokeCount, b->strokeCount) << static_cast<unsigned>(cp);
    EXPECT_EQ(a->advance, b->advance);
    for (uint32_t s = 0; s < a->strokeCount; ++s) {
      // Glyphs, strokes and points lie in flat arrays: a glyph gives its first stroke and their
      // number, a stroke its first point and their number. The two fonts may place the same glyph
      // at different offsets, so indices are taken from each font's own records.
      const Font::Stroke& sa = source.strokes()[a->firstStroke + s];
      const Font::Stroke& sb = compiled.strokes()[b->firstStroke + s];
      ASSERT_EQ(sa.count, sb.count);
      for (uint32_t k = 0; k < sa.count; ++k)
        EXPECT_EQ(source.points()[sa.first + k], compiled.points()[sb.first + k]);
    }
  }
  const fs::path dir = fs::temp_directory_path() / ("vecfont-tsfail-" + std::to_string(getpid()));
  fs::create_directories(dir / "folder.glyphs");
  std::ofstream(dir / "bad.glyphs") << "font bad\nadvance 4\nglyph 65 1,1 x\n";
  std::ofstream(dir / "keyword.glyphs") << "font keyword\nbase nowhere.glyphs\nadvance 4\n";
  for (const char* name : {"missing.glyphs", "folder.glyphs", "bad.glyphs", "keyword.glyphs"}) {
    SCOPED_TRACE(name);
    std::string expected;
    try {
      readFont(dir / name);
    } catch (const FontError& e) {
      expected = e.what();
    }
    // Makes sure that readFont did refuse the file; otherwise there would be no message to hold
    // readTypesetFont to.
    ASSERT_FALSE(expected.empty());
    try {
      readTypesetFont(dir / name);
      ADD_FAILURE() << "read";
    } catch (const FontError& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
  }
  fs::remove_all(dir);
}

TEST(TypesetFont, CapHeightIsTheInkOfHOrOfTheCapitals) {
  for (const fs::path& path : shippedFonts()) {
    const Font font = Font::of(readFont(path));
    const Font::Glyph* h = font.find(U'H');
    ASSERT_NE(h, nullptr) << path;
    EXPECT_EQ(font.capHeight(), h->ink->bottom - h->ink->top) << path;
    EXPECT_GT(font.capHeight(), 3) << path;
  }
  std::vector<std::string> noH(256);
  noH['I'] = "D5";
  noH['T'] = "R4BL2D7";
  EXPECT_EQ(Font::of(GlyphTable::of(noH)).capHeight(), 7);
}

// A font of boxes: every letter a unit-wide box 6 high with advance 2 ("H" included, so the
// cap height is 6); a space advances 2 with no ink.
Font boxFont() {
  // Traced, a letter goes blind to (0,2), draws down to (0,8), across to (1,8), up to (1,2) and
  // back to (0,2), then moves blind to (2,0). Its ink is 2 to 8 in y. The closing BU2 matters:
  // without it the advance would have a y part and the letters would climb or sink along the line.
  std::vector<std::string> glyphs(256);
  for (int c = 'A'; c <= 'Z'; ++c) glyphs[static_cast<size_t>(c)] = "BD2D6R1U6L1BR2BU2";
  glyphs['?'] = "BD2R1BR1BU2";
  glyphs[' '] = "BR2";
  glyphs['"'] = "BD2D1BR1BU3";
  glyphs['.'] = "BD8R0BR2BU8";
  return Font::of(GlyphTable::of(glyphs));
}

// The left ends of the lines of a typeset text, per line (by the tops of their strokes).
std::vector<std::pair<double, double>> lineExtents(const Typeset& t, double pitch) {
  // A line without ink keeps the start values, with left greater than right, and so cannot be
  // taken for a real extent.
  std::vector<std::pair<double, double>> out(static_cast<size_t>(t.lines), {1e9, -1e9});
  for (const Polyline& line : t.drawing.lines) {
    double top = 1e9;
    for (const PagePoint& p : line.points) top = std::min(top, p.y);
    // The line number comes from the top of a stroke, with rounding to absorb the offset of the
    // ink. At a pitch of 9 a top of 0 gives -0.22, rounded to 0, and a top of 9 gives 0.78,
    // rounded to 1. This relies on letters whose strokes start at the same height.
    const size_t n = static_cast<size_t>(std::lround((top - 2) / pitch));
    if (n >= out.size()) continue;
    for (const PagePoint& p : line.points)
      out[n] = {std::min(out[n].first, p.x), std::max(out[n].second, p.x)};
  }
  return out;
}

TEST(Layout, WrapsAtSpacesJustifiesAndAligns) {
  const Font font = boxFont();
  const double pitch = font.lineHeight();  // unit 1 mm
  EXPECT_EQ(pitch, 6 + 1 + 2);
  struct Case {
    const char* text;
    double width;
    bool justify;
    Align align;
    std::vector<std::pair<double, double>> lines;  // the ink's left and right of each line
  };
  // A letter's ink is [0, 1] of its advance of 2, so a word of n letters is 2n wide and
  // inks 0 to 2n - 1.
  const Case cases[] = {
      {"AB CD", 0, false, Align::Left, {{0, 9}}},
      {"AB CD", 7, false, Align::Left, {{0, 3}, {0, 3}}},
      {"AB CD EF", 10, false, Align::Left, {{0, 9}, {0, 3}}},
      {"AB CD EF", 12, false, Align::Left, {{0, 9}, {0, 3}}},
      {"AB CD EF", 12, true, Align::Left, {{0, 11}, {0, 3}}},  // the last line stays
      {"AB CD EF", 12, true, Align::Right, {{0, 11}, {8, 11}}},
      {"AB CD EF", 12, false, Align::Right, {{2, 11}, {8, 11}}},
      {"AB CD EF", 12, false, Align::Centre, {{1, 10}, {4, 7}}},
      {"ABCDEFGH", 7, false, Align::Left, {{0, 5}, {0, 5}, {0, 3}}},  // a long word broken
      {"A ABCDEFGH", 7, false, Align::Left, {{0, 1}, {0, 5}, {0, 5}, {0, 3}}},
      {"AB\nCD", 0, false, Align::Right, {{0, 3}, {0, 3}}},
      {"ABC\nA", 0, false, Align::Right, {{0, 5}, {4, 5}}},  // within the longest line
      {"ABC\r\nA", 0, false, Align::Centre, {{0, 5}, {2, 3}}},
      {"AB   CD", 7, false, Align::Left, {{0, 3}, {0, 3}}},  // the spaces fall at the break
      {"  AB", 10, false, Align::Left, {{4, 7}}},            // an indent stays
  };
  for (const Case& c : cases) {
    Style style;
    style.unit = 1;
    style.width = c.width;
    style.justify = c.justify;
    style.align = c.align;
    // A pen of 0 leaves the ink box equal to the box of the points, so the expected numbers need
    // no half pen added.
    style.penWidth = 0;
    const Typeset t = typesetText(font, c.text, style);
    ASSERT_EQ(t.lines, static_cast<int>(c.lines.size())) << c.text << " at " << c.width;
    auto got = lineExtents(t, pitch);
    for (size_t n = 0; n < c.lines.size(); ++n) {
      EXPECT_NEAR(got[n].first, c.lines[n].first, 1e-9) << c.text << " line " << n;
      EXPECT_NEAR(got[n].second, c.lines[n].second, 1e-9) << c.text << " line " << n;
    }
    if (c.width > 0) {
      EXPECT_NEAR(t.drawing.width, c.width, 1e-9) << c.text;
    }
    EXPECT_TRUE(t.missing.empty());
  }
}

// Style lengths such as letter spacing, pen and margin are in millimetres, while the glyphs are
// scaled by the unit. One style is changed step by step, and a setting is put back before the next
// one is tried, so that each size can be worked out by itself.
TEST(Layout, LineAndLetterSpacingMarginPenAndAngle) {
  const Font font = boxFont();
  Style style;
  style.unit = 0.5;
  style.penWidth = 0.2;
  const Typeset plain = typesetText(font, "A\nA", style);
  // Two boxes 3 mm high, a line pitch of 9 units.
  EXPECT_NEAR(plain.drawing.height, 4.5 + 3 + 0.2, 1e-9);
  EXPECT_NEAR(plain.drawing.width, 0.5 + 0.2, 1e-9);
  EXPECT_EQ(plain.drawing.penWidth, 0.2);
  style.lineSpacing = 2;
  EXPECT_NEAR(typesetText(font, "A\nA", style).drawing.height, 9 + 3 + 0.2, 1e-9);
  style.lineSpacing = 1;
  style.letterSpacing = 1.5;
  // The second A starts one advance (2 * 0.5 = 1) plus 1.5 further on, its ink is 0.5 wide, and
  // the pen adds 0.2: 3.2 mm. The spacing is not multiplied by the unit and is not added after the
  // last letter.
  EXPECT_NEAR(typesetText(font, "AA", style).drawing.width, 0.5 + 1 + 1.5 + 0.2, 1e-9);
  style.letterSpacing = 0;
  style.margin = 2;
  const Typeset margin = typesetText(font, "A", style);
  EXPECT_NEAR(margin.drawing.width, 0.7 + 4, 1e-9);
  EXPECT_NEAR(margin.ink.left, 2, 1e-9);
  EXPECT_NEAR(margin.ink.right, 2.7, 1e-9);
  style.margin = 0;
  style.angle = 90;  // a line standing up
  const Typeset up = typesetText(font, "AAAA", style);
  // Lying flat, four letters ink 3 advances of 1 mm plus 0.5, or 3.5 mm, by 3 mm high. The quarter
  // turn swaps the two, and the pen still adds 0.2 to both.
  EXPECT_NEAR(up.drawing.width, 3 + 0.2, 1e-9);
  EXPECT_NEAR(up.drawing.height, 3.5 + 0.2, 1e-9);
  style.background = Rgb{1, 2, 3};
  style.ink = Rgb{9, 8, 7};
  const Typeset coloured = typesetText(font, "A", style);
  EXPECT_EQ(coloured.drawing.background, (Rgb{1, 2, 3}));
  EXPECT_EQ(coloured.drawing.lines[0].colour, (Rgb{9, 8, 7}));
}

TEST(Layout, FallbacksAndOneRecordOfWhatIsMissing) {
  const Font font = boxFont();
  Style style;
  style.unit = 1;
  // „A“ uses the plain quote; € and ß are missing, drawn as '?'; a non-breaking space the font
  // lacks is a space that does not break.
  const Typeset t = typesetText(font, "\u201EA\u201C \u20AC\u00DF\u20AC\u2026", style);
  // A missing character is recorded once, in the order of first use, although the euro sign occurs
  // twice. Characters drawn through a plain form, such as the quotes and the ellipsis, do not
  // count as missing.
  EXPECT_EQ(t.missing, (std::vector<char32_t>{U'€', U'ß'}));
  // AB, the space and CD are 10 wide against a width of 7, so the text cannot stay on one line
  // even though the space offers no break.
  const Typeset nb = typesetText(font, "AB\u00A0CD", [] {
    Style s;
    s.unit = 1;
    s.width = 7;
    return s;
  }());
  EXPECT_EQ(nb.lines, 2) << "broken within the word it joins, not at the space";
  EXPECT_TRUE(nb.missing.empty());
  // A plain form may be several characters long, and an empty string says that there is none.
  EXPECT_EQ(plainForm(U'\u2014'), U"-");
  EXPECT_EQ(plainForm(U'\u2026'), U"...");
  EXPECT_EQ(plainForm(U'x'), U"");
}

// Setting into a reused Typeset gives what a fresh one gets, whatever it held before: a
// longer text, a shorter one, other colours, missing characters, a failed setting.
TEST(Layout, AReusedTypesetHoldsOnlyTheNewSetting) {
  const Font font = Font::of(readFont(VECFONT_SOURCE_DIR "/fonts/FUTURAL.VEC"));
  Style plain;
  Style wide = plain;
  wide.width = 60;
  wide.justify = true;
  wide.ink = Rgb{200, 0, 0};
  wide.background = Rgb{255, 255, 255};
  wide.angle = 30;
  // The order does the work: short settings follow long ones, and plain ones follow a coloured,
  // turned one with missing characters, so that anything left over from the step before would show
  // as a difference. The styles are held by pointer and must outlive the table.
  const struct {
    std::string text;
    const Style* style;
  } sequence[] = {
      {"The quick brown fox jumps over the lazy dog.\nAnd again.", &plain},
      {"Hi", &plain},
      {"\u20AC missing \u4E00", &wide},
      {"", &plain},
      {"A longer paragraph that wraps at sixty millimetres and is justified.", &wide},
      {".", &plain},
  };
  Typeset reused;
  for (const auto& step : sequence) {
    SCOPED_TRACE(step.text);
    const Typeset fresh = typesetText(font, step.text, *step.style);
    typesetText(font, step.text, *step.style, reused);
    ASSERT_EQ(reused.drawing.lines.size(), fresh.drawing.lines.size());
    for (size_t k = 0; k < fresh.drawing.lines.size(); ++k) {
      EXPECT_EQ(reused.drawing.lines[k].points, fresh.drawing.lines[k].points) << k;
      EXPECT_EQ(reused.drawing.lines[k].colour, fresh.drawing.lines[k].colour) << k;
    }
    EXPECT_EQ(reused.drawing.width, fresh.drawing.width);
    EXPECT_EQ(reused.drawing.height, fresh.drawing.height);
    EXPECT_EQ(reused.drawing.background, fresh.drawing.background);
    EXPECT_EQ(reused.missing, fresh.missing);
    EXPECT_EQ(reused.lines, fresh.lines);
    EXPECT_EQ(reused.hasInk, fresh.hasInk);
    EXPECT_EQ(reused.ink.left, fresh.ink.left);
    EXPECT_EQ(reused.ink.bottom, fresh.ink.bottom);
  }
  // A failure part way leaves a Typeset that the next call fills whole.
  Style narrow = plain;
  // Half a millimetre is too narrow for a letter, so this call throws while `reused` still carries
  // its earlier use.
  narrow.width = 0.5;
  EXPECT_THROW(typesetText(font, "Wide words", narrow, reused), TypesetError);
  const Typeset fresh = typesetText(font, "ok", plain);
  typesetText(font, "ok", plain, reused);
  ASSERT_EQ(reused.drawing.lines.size(), fresh.drawing.lines.size());
  for (size_t k = 0; k < fresh.drawing.lines.size(); ++k)
    EXPECT_EQ(reused.drawing.lines[k].points, fresh.drawing.lines[k].points) << k;
}

// The ink box is the box of the points placed, grown by half the pen, and the margin frames it:
// unturned, turned either way, wrapped and justified, letters drawn closer, with and without
// a margin, on a line that starts with spaces or holds only them.
TEST(Layout, TheInkBoxIsTheBoxOfThePointsWithinTheMargin) {
  const Font font = Font::of(readFont(VECFONT_SOURCE_DIR "/fonts/FUTURAL.VEC"));
  // The text "   \nA" has a first line without ink. Its ink must still begin at the margin, so the
  // blank line adds no height at the top of the page.
  const struct {
    const char* text;
    double angle, width, letterSpacing, margin;
    bool justify;
  } cases[] = {
      {"Hello, World!\n  gjpqy", 0, 0, 0, 0, false},
      {"Hello, World!\n  gjpqy", 0, 0, 0, 3, false},
      {"Hello, World!\n  gjpqy", 30, 0, 0, 1, false},
      {"Hello, World!\n  gjpqy", -90, 0, 0, 0, false},
      {"Hello, World!\n  gjpqy", 180, 0, 0, 2, false},
      {"Wrapped and justified words, over lines.", 0, 40, 0, 0, true},
      {"Wrapped and justified words, over lines.", 45, 40, 0, 2, true},
      {"Closer, closer", 0, 0, -2, 0, false},
      {"   \nA", 0, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.angle));
    Style style;
    style.unit = 0.4;
    style.penWidth = 0.3;
    style.angle = c.angle;
    style.width = c.width;
    style.justify = c.justify;
    style.letterSpacing = c.letterSpacing;
    style.margin = c.margin;
    const Typeset set = typesetText(font, c.text, style);
    // Without ink the extremes below would keep their start values of 1e300 and the comparisons
    // would mean nothing.
    ASSERT_TRUE(set.hasInk);
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (const Polyline& line : set.drawing.lines)
      for (const PagePoint& p : line.points) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
      }
    const double half = style.penWidth / 2;
    EXPECT_NEAR(set.ink.left, left - half, 1e-9);
    EXPECT_NEAR(set.ink.top, top - half, 1e-9);
    EXPECT_NEAR(set.ink.right, right + half, 1e-9);
    EXPECT_NEAR(set.ink.bottom, bottom + half, 1e-9);
    // With no width the page hugs the ink, and its size follows exactly from the ink and the
    // margin. With a width, lines may end short of it and leave room on the page, so just the
    // bounds are checked.
    if (c.width == 0) {
      EXPECT_NEAR(set.ink.left, c.margin, 1e-9);
      EXPECT_NEAR(set.ink.top, c.margin, 1e-9);
      EXPECT_NEAR(set.drawing.width, set.ink.right + c.margin, 1e-9);
      EXPECT_NEAR(set.drawing.height, set.ink.bottom + c.margin, 1e-9);
    } else {
      EXPECT_GE(set.ink.left, c.margin - 1e-9);
      EXPECT_GE(set.ink.top, c.margin - 1e-9);
      EXPECT_LE(set.ink.right, set.drawing.width - c.margin + 1e-9);
      EXPECT_LE(set.ink.bottom, set.drawing.height - c.margin + 1e-9);
    }
  }
}

TEST(Layout, ImpossibleRequestsAreErrorsThatSaySo) {
  const Font font = boxFont();
  const struct {
    const char* text;
    Style style;
    const char* message;
  } cases[] = {
      {"AB",
       [] {
         Style s;
         s.unit = 1;
         s.width = 0.5;
         return s;
       }(),
       "narrower than one of its"},
      {"A",
       [] {
         Style s;
         s.unit = std::nan("");
         return s;
       }(),
       "the glyph unit"},
      {"A",
       [] {
         Style s;
         s.width = -1;
         return s;
       }(),
       "the line width"},
      {"A",
       [] {
         Style s;
         s.penWidth = HUGE_VAL;
         return s;
       }(),
       "the stroke width"},
      {"A",
       [] {
         Style s;
         s.lineSpacing = -1;
         return s;
       }(),
       "the line spacing"},
  };
  for (const auto& c : cases) {
    try {
      typesetText(font, c.text, c.style);
      ADD_FAILURE() << c.message;
    } catch (const TypesetError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  std::vector<std::string> faulty(256);
  faulty['A'] = "R1Q";
  faulty['B'] = "R1";
  const Font bad = Font::of(GlyphTable::of(faulty));
  // A faulty glyph is an error for a text that uses it and no hindrance to one that does not: "BB"
  // is set, "BA" throws and names the character with the cause from readGlyph.
  EXPECT_NO_THROW(typesetText(bad, "BB", Style{}));
  try {
    typesetText(bad, "BA", Style{});
    ADD_FAILURE();
  } catch (const TypesetError& error) {
    EXPECT_STREQ(error.what(),
                 "the glyph of 'A' (U+0041) cannot be read: byte 2: 'Q' is no command");
  }
  // The height asked for includes the pen: (6.5 - 0.5) / 6 units gives a unit of 1. A height of 1
  // with a pen of 1 leaves nothing for the letter itself and is refused.
  EXPECT_THROW(unitForCapHeight(font, 1, 1), TypesetError);
  EXPECT_NEAR(unitForCapHeight(font, 6.5, 0.5), 1, 1e-12);
}

TEST(Layout, PointsGrowWithTheTextAndAreBounded) {
  const Font font = boxFont();
  Style style;
  const auto pointsOf = [&](const std::string& text) {
    size_t n = 0;
    for (const Polyline& l : typesetText(font, text, style).drawing.lines) n += l.points.size();
    return n;
  };
  // Equality shows that no points are shared or added between letters: a thousand letters cost a
  // thousand times the points of one.
  EXPECT_EQ(pointsOf(std::string(1000, 'A')), 1000 * pointsOf("A"));
  std::vector<std::string> dense(256);
  std::string macro;
  while (macro.size() + 4 <= 32000) macro += "R1L1";
  dense['A'] = macro;  // 16,001 points
  const Font heavy = Font::of(GlyphTable::of(dense));
  // A hundred of these glyphs make about 1.6 million points and pass; six hundred make about 9.6
  // million and are refused, so the bound lies between the two.
  EXPECT_NO_THROW(typesetText(heavy, std::string(100, 'A'), style));
  EXPECT_THROW(typesetText(heavy, std::string(600, 'A'), style), TypesetError);
}

// A font read for one text compiles only what the text can draw, yet sets it exactly as the
// whole font does: the same SVG and PNG bytes, the same font-wide ink, cap height and line
// height, for texts with fallbacks, missing characters, wrapping and justification.
TEST(TypesetFont, AFontReadForATextSetsItAsTheWholeFontDoes) {
  // UTF-8 is written as escapes, and the literals are split because a hex escape takes in every
  // hex digit after it: an "e" directly after \x9F would become part of the number.
  const std::vector<std::string> texts = {
      "Hello world",
      "\xE2\x80\x9E"
      "Gr\xC3\xBC\xC3\x9F"
      "e\xE2\x80\x9C \xE2\x80\x93 f\xC3\xBCr \xC3\x84rger\xE2\x80\xA6",
      "Line one\nline two, with a longer stretch that has to wrap at the width",
      "",
      "\xE2\x82\xAC \xE4\xB8\xAD ~{}|",
      "x"};
  for (const fs::path& file : fs::directory_iterator(VECFONT_SOURCE_DIR "/fonts/hershey")) {
    if (file.extension() != ".glyphs") continue;
    const Font whole = readTypesetFont(file);
    for (const std::string& text : texts) {
      SCOPED_TRACE(file.filename().string() + ": " + text);
      const Font part = readTypesetFont(file, text);
      // Metrics must not depend on the text: "x" uses no H and the empty text no letter, yet the
      // ink, cap height and line height have to equal those of the whole font, or the layout would
      // shift.
      ASSERT_EQ(whole.ink().has_value(), part.ink().has_value());
      if (whole.ink()) {
        EXPECT_EQ(whole.ink()->left, part.ink()->left);
        EXPECT_EQ(whole.ink()->top, part.ink()->top);
        EXPECT_EQ(whole.ink()->right, part.ink()->right);
        EXPECT_EQ(whole.ink()->bottom, part.ink()->bottom);
      }
      EXPECT_EQ(whole.capHeight(), part.capHeight());
      EXPECT_EQ(whole.lineHeight(), part.lineHeight());
      for (bool justify : {false, true}) {
        Style style;
        // Both settings share one style, with the unit taken from the whole font, so a difference
        // in the output can come from nothing but the two fonts.
        style.unit = unitForCapHeight(whole, 8, style.penWidth);
        style.width = justify ? 60 : 0;
        style.justify = justify;
        style.align = justify ? Align::Centre : Align::Left;
        const Typeset a = typesetText(whole, text, style);
        const Typeset b = typesetText(part, text, style);
        EXPECT_EQ(a.missing, b.missing);
        EXPECT_EQ(vecfont::drawingSvg(a.drawing), vecfont::drawingSvg(b.drawing));
        std::string pngA, pngB;
        // The calls fill pngA and pngB as they return, so the bytes are compared in a statement of
        // their own, after both have run.
        EXPECT_EQ(vecfont::drawingPng(a.drawing, 96, pngA),
                  vecfont::drawingPng(b.drawing, 96, pngB));
        EXPECT_EQ(pngA, pngB);
      }
    }
  }
}

}  // namespace
}  // namespace vecfont::typeset
