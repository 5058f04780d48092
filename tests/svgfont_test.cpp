// SVG fonts: the export read back, every glyph's path against the strokes of the font source
// it was compiled from, its advance and its character.
#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <set>
#include <sstream>

#include "vecfont/fontkit/fontsource.h"
#include "vecfont/fontkit/svgfont.h"
#include "vecfont/services/cp437.h"

namespace {

namespace fs = std::filesystem;
using namespace vecfont;
using namespace vecfont::fontkit;

// Exports compiled fonts to SVG text, reads that text back with plain string searches, and
// compares it with the glyph sources. Both sides are reduced to a set of unit pieces, one from the
// source strokes and one from the path data, so equal sets mean equal drawings. The comparison
// runs over fonts with fixed baselines and over Hershey fonts whose baseline is measured from
// their X. A last test builds a font in memory to check escaping and which glyphs are left out.
struct ReadGlyph {
  // Stays -1 when the unicode attribute isn't exactly one CP437 character.
  int code = -1;
  // Empty when horiz-adv-x is absent, which then compares unequal to any expected number.
  std::optional<int> advance;
  std::string d;
};

std::string unescape(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  // The ampersand entity comes last: "&amp;lt;" must end as "&lt;", and decoding the ampersand
  // first would turn it into "<".
  for (auto [from, to] : entities)
    for (size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, strlen(from), to);
  return s;
}

std::optional<std::string> attribute(const std::string& element, const std::string& name) {
  // The leading space keeps a short name from matching the tail of a longer one, such as d inside
  // id.
  size_t at = element.find(" " + name + "=\"");
  if (at == std::string::npos) return std::nullopt;
  // The 3 covers the space, the equals sign and the opening quote.
  size_t start = at + name.size() + 3;
  size_t end = element.find('"', start);
  return unescape(element.substr(start, end - start));
}

struct ReadFont {
  std::vector<ReadGlyph> glyphs;
  int unitsPerEm = 0, ascent = 0, descent = 0;
};

ReadFont readBack(const std::string& svg) {
  ReadFont f;
  size_t face = svg.find("<font-face ");
  EXPECT_NE(face, std::string::npos);
  std::string faceElement = svg.substr(face, svg.find("/>", face) - face);
  f.unitsPerEm = std::stoi(attribute(faceElement, "units-per-em").value_or("0"));
  f.ascent = std::stoi(attribute(faceElement, "ascent").value_or("0"));
  f.descent = std::stoi(attribute(faceElement, "descent").value_or("0"));
  // The step past each match lets the next search find the following glyph instead of the same
  // one.
  for (size_t at = 0; (at = svg.find("<glyph ", at)) != std::string::npos; ++at) {
    std::string element = svg.substr(at, svg.find("/>", at) - at);
    ReadGlyph g;
    std::string ch = attribute(element, "unicode").value_or("");
    auto bytes = utf8ToCp437(ch);
    EXPECT_TRUE(bytes && bytes->size() == 1) << element;
    if (bytes && bytes->size() == 1) g.code = static_cast<unsigned char>((*bytes)[0]);
    if (auto a = attribute(element, "horiz-adv-x")) g.advance = std::stoi(*a);
    g.d = attribute(element, "d").value_or("");
    f.glyphs.push_back(g);
  }
  return f;
}

// Lines cut into their smallest lattice steps, so that strokes drawn in another order, turned
// round, joined or split compare alike; a dot is a step of length 0.
using Piece = std::array<int, 4>;

void addLine(std::set<Piece>& pieces, Point a, Point b) {
  int dx = b.x - a.x, dy = b.y - a.y;
  // The gcd is the number of lattice steps on the line: (0,0) to (6,4) gives 2, hence the pieces
  // (0,0)-(3,2) and (3,2)-(6,4).
  int g = std::gcd(std::abs(dx), std::abs(dy));
  if (g == 0) {
    pieces.insert({a.x, a.y, a.x, a.y});
    return;
  }
  for (int i = 0; i < g; ++i) {
    Point p{a.x + dx / g * i, a.y + dy / g * i}, q{a.x + dx / g * (i + 1), a.y + dy / g * (i + 1)};
    // The end with the smaller x, then the smaller y, goes first, so direction doesn't matter.
    if (std::make_pair(q.x, q.y) < std::make_pair(p.x, p.y)) std::swap(p, q);
    pieces.insert({p.x, p.y, q.x, q.y});
  }
}

std::set<Piece> sourcePieces(const Glyph& g) {
  std::set<Piece> pieces;
  for (const auto& s : g.strokes) {
    // Repeated points are skipped, as they would add dots to a real line; a stroke that never
    // leaves its first point becomes one dot.
    bool moved = false;
    for (size_t i = 1; i < s.size(); ++i)
      if (!(s[i] == s[i - 1])) {
        addLine(pieces, s[i - 1], s[i]);
        moved = true;
      }
    if (!moved && !s.empty()) addLine(pieces, s[0], s[0]);
  }
  return pieces;
}

// Path data back to glyph units: x / k, baseline - y / k.
std::set<Piece> pathPieces(const std::string& d, int baseline) {
  std::set<Piece> pieces;
  std::istringstream in(d);
  std::string op;
  std::optional<Point> pen;
  const int k = kSvgUnitsPerGlyphUnit;
  while (in >> op) {
    EXPECT_TRUE(op[0] == 'M' || op[0] == 'L') << op;
    // The command letter is joined to x, and y follows as a separate word.
    int x = std::stoi(op.substr(1)), y = 0;
    in >> y;
    // The division below would silently truncate a coordinate that is off the glyph grid.
    EXPECT_EQ(x % k, 0);
    EXPECT_EQ(y % k, 0);
    Point p{x / k, baseline - y / k};
    if (op[0] == 'L') {
      EXPECT_TRUE(pen.has_value()) << "a line before any move";
      if (pen) addLine(pieces, *pen, p);
    }
    // Moves and lines both set the pen, but a move alone adds no piece; a dot needs a line back to
    // the same point.
    pen = p;
  }
  return pieces;
}

void expectExportMatches(const FontSource& source, const fs::path& vec, int baseline) {
  FontFile file = readFontFile(vec);
  ASSERT_TRUE(file.problem.empty()) << file.problem;
  SvgFont svg = exportSvgFont(file, vec.stem().string());
  EXPECT_TRUE(svg.skipped.empty());
  EXPECT_EQ(svg.baseline, baseline);
  ReadFont back = readBack(svg.text);
  EXPECT_EQ(back.ascent, svg.ascent);
  EXPECT_EQ(back.descent, svg.descent);
  EXPECT_EQ(back.unitsPerEm, svg.ascent + svg.descent);
  std::set<int> seen;
  for (const auto& g : back.glyphs) {
    SCOPED_TRACE("code " + std::to_string(g.code));
    // Checked before the code is used as an index, since -1 would become a huge size_t. A failed
    // assertion leaves only this function, so the caller goes on to its next font.
    ASSERT_GE(g.code, 1);
    EXPECT_TRUE(seen.insert(g.code).second) << "twice";
    const Glyph& want = source.glyphs[static_cast<size_t>(g.code)];
    ASSERT_TRUE(want.defined);
    EXPECT_EQ(g.advance, want.advance * kSvgUnitsPerGlyphUnit);
    EXPECT_EQ(pathPieces(g.d, baseline), sourcePieces(want));
  }
  // The loop above checks just the glyphs that were exported; this one also catches defined glyphs
  // missing from the export. Code 0 is not compared.
  for (int c = 1; c < 256; ++c)
    EXPECT_EQ(seen.count(c) > 0, source.glyphs[static_cast<size_t>(c)].defined) << c;
}

TEST(SvgFont, EveryGlyphsPathIsTheStrokesOfItsSource) {
  struct Case {
    const char* source;
    const char* vec;
    int baseline;  // the foot of X
  };
  const Case cases[] = {
      {"ascii.glyphs", "ASCII.VEC", 8},
      {"small.glyphs", "SMALL.VEC", 5},
      {"outline.glyphs", "OUTLINE.VEC", 9},
  };
  const fs::path fonts = fs::path(VECFONT_SOURCE_DIR) / "fonts";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vec);
    expectExportMatches(readFontSource(fonts / c.source), fonts / c.vec, c.baseline);
  }
}

TEST(SvgFont, TheShippedHersheyFontsExportTheirStrokes) {
  const fs::path fonts = fs::path(VECFONT_SOURCE_DIR) / "fonts";
  for (auto [name, vec] : {std::pair{"futural", "FUTURAL.VEC"},
                           {"rowmand", "ROWMAND.VEC"},
                           {"scripts", "SCRIPTS.VEC"},
                           {"gothicger", "GOTHICGER.VEC"},
                           {"greek", "GREEK.VEC"}}) {
    SCOPED_TRACE(name);
    FontSource source = readFontSource(fonts / (std::string(name) + ".glyphs"));
    // Glyph y grows downwards, so the largest y among the points of X is its foot, used as the
    // baseline.
    int foot = 0;
    for (const auto& s : source.glyphs['X'].strokes)
      for (auto p : s) foot = std::max(foot, p.y);
    expectExportMatches(source, fonts / vec, foot);
  }
}

TEST(SvgFont, CharactersAndNamesAreEscaped) {
  FontFile file;
  file.name = "t.VEC";
  // The lines are indexed by character code, and those left empty yield no glyph.
  file.lines.assign(257, "");
  file.lines['&'] = "R2";
  file.lines['<'] = "R2";
  file.lines['"'] = "R2";
  file.lines['\''] = "R2";
  file.lines[0x84] = "R2";  // ä
  file.lines['X'] = "U6BD6R4";
  file.lines['Y'] = "S200";  // a rule break that draws: still exported
  file.lines['Z'] = "X";     // a run-time error: left out
  SvgFont svg = exportSvgFont(file, "A&B<\"'>");
  EXPECT_NE(svg.text.find("font-family=\"A&amp;B&lt;&quot;&apos;&gt;\""), std::string::npos);
  for (const char* ch : {"&amp;", "&lt;", "&quot;", "&apos;", "\xC3\xA4"})
    EXPECT_NE(svg.text.find(std::string("unicode=\"") + ch + "\""), std::string::npos) << ch;
  EXPECT_EQ(svg.skipped, std::vector<int>{'Z'});
  EXPECT_EQ(svg.text.find("unicode=\"Z\""), std::string::npos);
  ReadFont back = readBack(svg.text);
  // Nine lines are set less one: the four escaped characters, 0x84, X and Y make seven, with Z
  // skipped.
  EXPECT_EQ(back.glyphs.size(), 7u);
}

}  // namespace
