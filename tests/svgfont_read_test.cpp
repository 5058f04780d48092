// Reading SVG fonts: the path language, the XML that is refused (entities, DTDs of their own),
// the round trip from export, and Inkscape's single-line fonts against their own paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/test_support.h"
#include "vecfont/fontkit/readfont.h"
#include "vecfont/fontkit/svgfont.h"
#include "vecfont/services/cp437.h"

namespace vecfont {
namespace {

namespace fs = std::filesystem;
using namespace vecfont::fontkit;
using ::vecfont::testing::slurp;
using ::vecfont::testing::TempDir;

using Lines = std::vector<std::vector<std::pair<double, double>>>;

Lines flat(const std::string& d, double tolerance = 0.01) {
  std::size_t budget = 1 << 20;
  Lines out;
  for (const auto& s : flattenPath(d, tolerance, budget)) {
    out.emplace_back();
    for (const PathPoint& p : s) out.back().push_back({p.x, p.y});
  }
  return out;
}

TEST(SvgPath, StraightCommandsAbsoluteAndRelative) {
  struct Case {
    const char* d;
    Lines want;
  };
  const Case cases[] = {
      {"M0 0 L10 0", {{{0, 0}, {10, 0}}}},
      {"M0,0 10,0 10,10", {{{0, 0}, {10, 0}, {10, 10}}}},  // pairs after M are lines
      {"m1 1 l2 0 h3 v4 z", {{{1, 1}, {3, 1}, {6, 1}, {6, 5}, {1, 1}}}},
      {"M0 0 H10 V10 H0 Z", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}},
      {"M-.5.5L1e1-2", {{{-0.5, 0.5}, {10, -2}}}},  // numbers run together as SVG allows
      {"M0 0L1 1M5 5l1 0", {{{0, 0}, {1, 1}}, {{5, 5}, {6, 5}}}},
      {"M0 0 m2 2 l1 0", {{{2, 2}, {3, 2}}}},                      // a lone move draws nothing
      {"M0 0 Z m1 1 l1 1", {{{0, 0}, {0, 0}}, {{1, 1}, {2, 2}}}},  // a dot; then from its start
      {"M0 0 A 0 5 0 0 1 10 0", {{{0, 0}, {10, 0}}}},              // radius 0: a line
      {"M3 3 A 5 5 0 0 1 3 3", {}},                                // an arc to its start: nothing
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.d);
    EXPECT_EQ(flat(c.d), c.want);
  }
}

TEST(SvgPath, CurvesAndArcsStayWithinTheTolerance) {
  const double tol = 0.01;
  // A half circle by arc, both ways round: every point on the circle, chords' middles within
  // the tolerance, the sweep flag choosing the side.
  for (auto [d, sweep] :
       {std::pair{"M0 0 A5 5 0 0 1 10 0", true}, {"M0 0 a5 5 0 0 0 10 0", false}}) {
    SCOPED_TRACE(d);
    Lines l = flat(d, tol);
    ASSERT_EQ(l.size(), 1u);
    double side = 0;
    for (size_t i = 0; i < l[0].size(); ++i) {
      auto [x, y] = l[0][i];
      EXPECT_NEAR(std::hypot(x - 5, y), 5, 1e-9);
      side += y;
      if (i) {
        auto [px, py] = l[0][i - 1];
        EXPECT_LE(5 - std::hypot((x + px) / 2 - 5, (y + py) / 2), tol + 1e-12);
      }
    }
    // The sweep flag 1 turns the way of growing angles: through negative y from (0,0).
    EXPECT_EQ(side < 0, sweep);
  }
  // Radii too small to reach are scaled up: a half circle of the chord's half.
  const Lines small = flat("M0 0 A1 1 0 0 1 10 0", tol);
  ASSERT_EQ(small.size(), 1u);
  for (auto [x, y] : small[0]) EXPECT_NEAR(std::hypot(x - 5, y), 5, 1e-9);
  // A cubic, a smooth cubic, a quadratic and a smooth quadratic: points on the exact curves.
  auto cubicAt = [](double t, std::pair<double, double> p0, std::pair<double, double> p1,
                    std::pair<double, double> p2, std::pair<double, double> p3) {
    const double u = 1 - t;
    return std::pair{u * u * u * p0.first + 3 * u * u * t * p1.first + 3 * u * t * t * p2.first +
                         t * t * t * p3.first,
                     u * u * u * p0.second + 3 * u * u * t * p1.second + 3 * u * t * t * p2.second +
                         t * t * t * p3.second};
  };
  Lines c = flat("M0 0 C0 10 10 10 10 0 S20 -10 20 0", tol);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].back(), (std::pair<double, double>{20, 0}));
  // The smooth cubic's first control point mirrors (10,10) about (10,0): (10,-10).
  const auto mid = cubicAt(0.5, {10, 0}, {10, -10}, {20, -10}, {20, 0});
  double nearest = 1e9;
  for (auto [x, y] : c[0]) nearest = std::min(nearest, std::hypot(x - mid.first, y - mid.second));
  EXPECT_LT(nearest, 1.0);
  Lines q = flat("M0 0 Q5 10 10 0 T20 0", tol);
  ASSERT_EQ(q.size(), 1u);
  double lowest = 0, highest = 0;
  for (auto [x, y] : q[0]) lowest = std::min(lowest, y), highest = std::max(highest, y);
  EXPECT_NEAR(highest, 5, tol);  // the quadratic's top lies halfway to its control point
  EXPECT_NEAR(lowest, -5, tol);  // the smooth one mirrors it
}

TEST(SvgPath, BadDataIsRefusedAndBigDataBounded) {
  struct Case {
    std::string d;
    const char* says;
  };
  std::string million = "M0 0";
  for (int k = 0; k < 1100000; ++k) million += " L1 1";
  const Case cases[] = {
      {"M0 0 L nan 0", "a number is missing"},
      {"M0 0 L inf 0", "a number is missing"},
      {"M0 0 L1e400 0", "lies beyond"},
      {"M 1e7 0", "lies beyond"},
      {"X0 0", "'X' is no path command"},
      {"0 0", "starts with a command letter"},
      {"M0 0 L1", "a number is missing"},
      {"M0 0 A1 1 0 2 0 1 1", "an arc flag is 0 or 1"},
      {million, "more points than the font may hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.d.substr(0, 30));
    std::size_t budget = 1 << 20;
    try {
      flattenPath(c.d, 0.01, budget);
      ADD_FAILURE() << "no error";
    } catch (const PathError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // A huge arc or curve becomes at most kMaxCurveChords chords.
  std::size_t budget = 1 << 20;
  auto big = flattenPath("M0 0 A900000 900000 0 1 1 1 0", 1e-6, budget);
  EXPECT_LE(big[0].size(), static_cast<size_t>(kMaxCurveChords) + 1);
}

std::string readError(const std::string& text) {
  try {
    parseSvgFont(text, "f.svg");
  } catch (const FontSourceError& e) {
    return e.what();
  }
  return "";
}

TEST(SvgFontRead, XmlThatCouldFetchOrExpandIsRefused) {
  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n";
  for (int k = 1; k < 10; ++k)
    laughs += " <!ENTITY lol" + std::to_string(k) + " \"" + std::string(10, '&') + "\">\n";
  laughs += "]>\n<svg><font><glyph unicode=\"&lol9;\" d=\"M0 0 L1 1\"/></font></svg>\n";
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"billion laughs", laughs, "f.svg:2: the document type holds declarations of its own"},
      {"outside entity",
       "<!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><svg><font/></svg>",
       "declarations of its own"},
      {"entity reference", "<svg><font><glyph unicode=\"&x;\"/></font></svg>",
       "&x; refers to an entity, and entities are not expanded"},
      {"no font", "<svg><path d=\"M0 0\"/></svg>", "not an SVG font (no <font> element)"},
      {"unclosed", "<svg><font>", "the element <font> is not closed"},
      {"mismatched", "<svg><font></svg></font>", "closes no open element"},
      {"attribute twice", "<svg><font id=\"a\" id=\"b\"/></svg>", "is set twice"},
      {"NaN advance", "<svg><font horiz-adv-x=\"nan\"/></svg>", "horiz-adv-x is no number"},
      {"bad path", "<svg><font>\n<glyph unicode=\"a\" d=\"M0 0 L1e9 0\"/></font></svg>",
       "f.svg:2: the path of the glyph 'a' (U+0061): at byte"},
      {"bad character reference", "<svg><font><glyph unicode=\"&#xD800;\"/></font></svg>",
       "is no character"},
      {"too large", std::string(kSvgFontMaxBytes + 1, ' '), "is larger than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = readError(c.text);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // An outside DTD that is only named (as Inkscape's fonts do) is never fetched and is fine.
  EXPECT_EQ(readError("<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                      "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" >\n<svg><!-- x -->"
                      "<defs><font horiz-adv-x=\"5\"/></defs></svg>"),
            "");
}

TEST(SvgFontRead, FaceGlyphsAndKeys) {
  const std::string text =
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><font id=\"T\" horiz-adv-x=\"500\">"
      "<font-face font-family=\"Test &amp; Co\" units-per-em=\"1000\" ascent=\"800\" "
      "descent=\"-200\" cap-height=\"700\"/>"
      "<missing-glyph horiz-adv-x=\"500\"/>"
      "<glyph unicode=\" \" horiz-adv-x=\"300\"/>"
      "<glyph unicode=\"&#x22;\" d=\"M100 700 L100 500\"/>"
      "<glyph unicode=\"\xC3\xA4\" horiz-adv-x=\"600\" d=\"M0 0 L600 0\"/>"
      "<glyph unicode=\"\xD0\x96\" horiz-adv-x=\"600\" d=\"M0 0 L600 800\"/>"
      "<glyph unicode=\"ffi\" d=\"M0 0 L1 1\"/>"
      "<glyph glyph-name=\"nameless\" d=\"M0 0 L1 1\"/>"
      "<glyph unicode=\" \" horiz-adv-x=\"999\"/>"
      "</font></defs></svg>";
  SvgFontData font = parseSvgFont(text, "t.svg");
  EXPECT_EQ(font.family, "Test & Co");
  EXPECT_EQ(font.unitsPerEm, 1000);
  EXPECT_EQ(font.descent, 200);
  EXPECT_EQ(font.capHeight, std::optional<double>(700));
  EXPECT_EQ(font.glyphs.size(), 4u);
  EXPECT_EQ(font.skipped, 3u);  // the ligature, the nameless glyph, the second blank
  EXPECT_EQ(font.glyphs.at(U' ').advance, 300);
  EXPECT_EQ(font.glyphs.at(U'"').advance, 500);  // the font's default
  EXPECT_TRUE(font.wholeNumbers);
  EXPECT_EQ(font.commonFactor, 100);
  SvgFontImport imp = importSvgFont(font);
  EXPECT_DOUBLE_EQ(imp.scale, 0.01);
  EXPECT_EQ(imp.baseline, 8);
  EXPECT_EQ(imp.font.glyphs[132].advance, 6);  // ä: code page 437 byte 132
  EXPECT_EQ(imp.font.glyphs[132].strokes, (std::vector<Stroke>{{{0, 8}, {6, 8}}}));
  EXPECT_EQ(imp.font.unicode.at(U'\u0416').strokes, (std::vector<Stroke>{{{0, 8}, {6, 0}}}));
  EXPECT_TRUE(looksLikeSvgFont(text));
  EXPECT_FALSE(looksLikeSvgFont("<svg><path d=\"M0 0\"/></svg>"));
  EXPECT_FALSE(looksLikeSvgFont("font 1\n"));
}

// A glyph's lines as undirected steps between neighbouring whole points, so that lines split
// or joined differently compare alike. Dots (a line of no length) are kept as themselves.
using Steps = std::set<std::tuple<int, int, int, int>>;

Steps stepsOf(const std::vector<Stroke>& strokes) {
  Steps steps;
  for (const Stroke& s : strokes) {
    if (s.size() == 1) steps.insert({s[0].x, s[0].y, s[0].x, s[0].y});
    for (size_t i = 1; i < s.size(); ++i) {
      const int dx = s[i].x - s[i - 1].x, dy = s[i].y - s[i - 1].y;
      const int g = std::gcd(std::abs(dx), std::abs(dy));
      if (g == 0) {
        steps.insert({s[i].x, s[i].y, s[i].x, s[i].y});
        continue;
      }
      for (int k = 0; k < g; ++k) {
        int x0 = s[i - 1].x + dx / g * k, y0 = s[i - 1].y + dy / g * k;
        int x1 = x0 + dx / g, y1 = y0 + dy / g;
        if (std::tie(x1, y1) < std::tie(x0, y0)) std::swap(x0, x1), std::swap(y0, y1);
        steps.insert({x0, y0, x1, y1});
      }
    }
  }
  return steps;
}

TEST(SvgFontRoundTrip, ExportThenImportGivesTheSameGlyphs) {
  const fs::path fonts = fs::path(VECFONT_SOURCE_DIR) / "fonts";
  for (const char* name : {"ASCII.VEC", "SMALL.VEC", "OUTLINE.VEC", "FUTURAL.VEC", "GREEK.VEC"}) {
    SCOPED_TRACE(name);
    FontFile file = readFontFile(fonts / name);
    ASSERT_TRUE(file.problem.empty());
    SvgFont first = exportSvgFont(file, name);
    SvgFontImport imp = importSvgFont(parseSvgFont(first.text, name));
    // The same font, exported again from the import, has the same glyphs: the same steps at
    // the same places and the same advances.
    FontFile again;
    again.name = name;
    const std::array<std::string, 256> lines = compileGlyphs(imp.font);
    again.lines.assign(lines.begin(), lines.end());
    SvgFontImport second = importSvgFont(parseSvgFont(exportSvgFont(again, name).text, name));
    EXPECT_EQ(second.baseline, imp.baseline);
    int compared = 0;
    for (int code = 1; code < 256; ++code) {
      const Glyph& a = imp.font.glyphs[code];
      const Glyph& b = second.font.glyphs[code];
      ASSERT_EQ(a.defined, b.defined) << code;
      if (!a.defined) continue;
      EXPECT_EQ(a.advance, b.advance) << code;
      EXPECT_EQ(stepsOf(a.strokes), stepsOf(b.strokes)) << code;
      ++compared;
    }
    EXPECT_EQ(compared, first.glyphs);
    // And the import's points are the exported glyph units: no scaling was needed.
    EXPECT_DOUBLE_EQ(imp.scale, 1.0 / kSvgUnitsPerGlyphUnit);
    EXPECT_EQ(imp.baseline, first.baseline);
  }
}

TEST(SvgFontLibrary, EveryInkscapeFontImportsAndAgreesWithItsPaths) {
  fs::path folder = "/usr/share/inkscape/extensions/svg_fonts";
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".svg") files.push_back(e.path());
  if (files.empty()) GTEST_SKIP() << "inkscape (its svg_fonts folder) is not installed";
  EXPECT_GE(files.size(), 18u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    SvgFontData font = readSvgFont(file);
    EXPECT_GE(font.glyphs.size(), 95u);
    SvgFontImport imp = importSvgFont(font);
    ASSERT_NO_THROW(compileUnicode(imp.font));
    // Each point of the import lies on the font's own path as flattened within the tolerance
    // (which the path tests hold to the curves), off it by no more than the grid's rounding.
    const double em = font.unitsPerEm;
    for (const auto& [cp, g] : font.glyphs) {
      const auto byte = cp >= 0x20 ? unicodeToCp437(cp) : std::nullopt;
      const Glyph& mine = byte ? imp.font.glyphs[*byte] : imp.font.unicode.at(cp);
      ASSERT_EQ(mine.strokes.size(), g.strokes.size());
      EXPECT_EQ(mine.advance, std::lround(g.advance * imp.scale));
      for (size_t s = 0; s < g.strokes.size(); ++s) {
        const auto& want = g.strokes[s];
        for (const Point& q : mine.strokes[s]) {
          const double x = (q.x + imp.left) / imp.scale, y = (imp.baseline - q.y) / imp.scale;
          double nearest = 1e18;
          for (size_t i = 1; i < want.size(); ++i) {
            // Distance from (x, y) to the chord of the path.
            const double ax = want[i - 1].x, ay = want[i - 1].y, bx = want[i].x, by = want[i].y;
            const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
            double t = len2 > 0 ? ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            nearest =
                std::min(nearest, std::hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay))));
          }
          if (want.size() == 1) nearest = std::hypot(x - want[0].x, y - want[0].y);
          EXPECT_LE(nearest, em / kSvgFontGrid) << "U+" << std::hex << static_cast<int>(cp);
        }
      }
    }
  }
}

}  // namespace
}  // namespace vecfont
