// SVG documents of a Drawing: numbers, the page in millimetres, the strokes, and the document
// as real readers see it (xmllint parses it, rsvg-convert draws the strokes where they are).
#include "vecfont/writers/drawing_svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "png_read.h"
#include "svg_compare.h"
#include "test_support.h"

namespace vecfont {
namespace {

using testing::TempDir;

// Checks the SVG text written for a drawing, first by searching it for exact attributes and path
// data, then by passing a written file to xmllint and rsvg-convert and looking at the pixels.
// page() makes a drawing without lines, and each test adds its own strokes before calling the
// writer. The text checks depend on the exact order and spacing of attributes, so a harmless
// change of layout in the writer also fails them.
Drawing page(double width, double height, double penWidth = 0.35,
             std::optional<Rgb> background = std::nullopt) {
  Drawing d;
  d.width = width;
  d.height = height;
  d.penWidth = penWidth;
  d.background = background;
  return d;
}

// Values are written without an exponent, since 1e20 is spelled out in full. Non-finite values and
// the tiny 1e-12 become "0", while 1e-7 keeps its digits. The loop at the end includes 0.2 + 0.1,
// which differs from 0.3 in its last bit and so needs 17 digits to read back.
TEST(DrawingSvg, NumbersAreShortestExactDecimals) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {123456.75, "123456.75"},
      {1e-12, "0"},
      {-1e-12, "0"},
      {1e-7, "0.0000001"},
      {nan, "0"},
      {inf, "0"},
      {-inf, "0"},
      {1e20, "100000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(drawingNumber(c.value), c.text) << c.value;
  // Every number reads back as the same double.
  for (double v : {0.1, 0.2 + 0.1, 25.4 / 96, 3.14159265358979, 1e-5})
    EXPECT_EQ(std::strtod(drawingNumber(v).c_str(), nullptr), v);
}

TEST(DrawingSvg, PageInMillimetresWithStrokesOfThePenWidth) {
  Drawing d = page(80, 12.5, 0.4);
  d.lines.push_back({{{1, 2}, {3.25, 4}}, {0, 0, 0}});
  const std::string svg = drawingSvg(d);
  // The viewBox repeats the size in millimetres, which makes one user unit one millimetre;
  // coordinates and the stroke width can then be written unscaled.
  EXPECT_NE(svg.find("width=\"80mm\" height=\"12.5mm\" viewBox=\"0 0 80 12.5\""), std::string::npos)
      << svg;
  EXPECT_NE(svg.find("stroke-width=\"0.4\""), std::string::npos);
  EXPECT_NE(svg.find("stroke-linecap=\"round\" stroke-linejoin=\"round\""), std::string::npos);
  EXPECT_NE(svg.find("fill=\"none\""), std::string::npos);
  EXPECT_NE(svg.find("d=\"M1 2L3.25 4\""), std::string::npos) << svg;
  // crispEdges would ask renderers to favour sharp edges over smooth ones.
  EXPECT_EQ(svg.find("crispEdges"), std::string::npos);
  EXPECT_EQ(svg.find("<rect"), std::string::npos) << "transparent by default";
}

TEST(DrawingSvg, PathsByColourDotsAndBackground) {
  Drawing d = page(10, 10, 0.35, Rgb{255, 255, 255});
  d.lines.push_back({{{1, 1}, {2, 2}}, {255, 0, 0}});
  d.lines.push_back({{{3, 3}, {4, 4}}, {255, 0, 0}});
  d.lines.push_back({{{5, 5}}, {0, 0, 255}});
  // Red comes back after blue, yet it is expected in the first red layer and in the same path as
  // the other two: strokes are gathered by pen, not kept in the order of d.lines.
  d.lines.push_back({{{6, 6}, {7, 7}}, {255, 0, 0}});
  const std::string svg = drawingSvg(d);
  EXPECT_NE(svg.find("<rect width=\"10\" height=\"10\" fill=\"#ffffff\"/>"), std::string::npos);
  // Neighbours of one colour share a path; a colour coming back starts a new one, so the order
  // in which the ink lies is kept.
  // One layer a pen, the pens in the order of their first stroke.
  const size_t red =
      svg.find("<g inkscape:groupmode=\"layer\" id=\"pen1\" inkscape:label=\"1 #ff0000\"");
  const size_t blue =
      svg.find("<g inkscape:groupmode=\"layer\" id=\"pen2\" inkscape:label=\"2 #0000ff\"");
  ASSERT_NE(red, std::string::npos) << svg;
  ASSERT_NE(blue, std::string::npos) << svg;
  EXPECT_LT(red, blue);
  // Searching from the layer's own position keeps text before it from satisfying the check.
  EXPECT_NE(svg.find("stroke=\"#ff0000\"", red), std::string::npos) << svg;
  EXPECT_NE(svg.find("<path d=\"M1 1L2 2 M3 3L4 4 M6 6L7 7\"", red), std::string::npos) << svg;
  // A lone "M" paints nothing in SVG. The zero-length "h0" gives the round caps something to sit
  // on, which shows as a dot.
  EXPECT_NE(svg.find("<path d=\"M5 5h0\"", blue), std::string::npos) << svg;
  // Starting 30 characters on skips the "groupmode" of the blue layer itself, so only a third
  // layer would be found.
  EXPECT_EQ(svg.find("groupmode", blue + 30), std::string::npos) << "two pens, two layers";
  // SVG paints in document order, so the background has to precede the strokes or it would cover
  // them.
  EXPECT_LT(svg.find("<rect"), svg.find("<path"));
}

TEST(DrawingSvg, PointsThatAreNotNumbersAreLeftOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // An infinite width, a negative height and a pen that is not a number are each expected to come
  // out as 0.
  Drawing d = page(std::numeric_limits<double>::infinity(), -3, nan);
  // One bad coordinate drops the whole point, and its neighbours are joined across the gap: (1, 1)
  // goes straight to (3, 3).
  d.lines.push_back({{{nan, 1}, {1, 1}, {2, nan}, {3, 3}}, {}});
  d.lines.push_back({{{nan, nan}}, {}});
  d.lines.push_back({{}, {}});
  const std::string svg = drawingSvg(d);
  // These searches cover the whole document, so no label or attribute name may contain "nan" or
  // "inf" either.
  EXPECT_EQ(svg.find("nan"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("inf"), std::string::npos) << svg;
  EXPECT_NE(svg.find("d=\"M1 1L3 3\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("width=\"0mm\" height=\"0mm\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("stroke-width=\"0\""), std::string::npos) << svg;
}

TEST(DrawingSvg, XmllintAndRsvgReadIt) {
  // The shell returns non-zero when the program is missing, and the test is then skipped rather
  // than failed.
  if (std::system("xmllint --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
  if (!svgtest::haveRsvg()) GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin)";
  TempDir dir("drawsvg");
  // A page of 20 x 10 mm, a black bar 1 mm thick from 2 mm to 18 mm at 5 mm down.
  Drawing d = page(20, 10, 1, Rgb{255, 255, 255});
  // The bar covers 4.5 to 5.5 mm down, which is rows 45 to 54 at 10 pixels a millimetre; rows 46
  // and 53 lie just inside it, 42 and 58 outside.
  d.lines.push_back({{{2, 5}, {18, 5}}, {0, 0, 0}});
  ASSERT_EQ(writeDrawingSvg(d, dir.path() / "bar.svg"), "");
  const std::string lint = "xmllint --noout '" + (dir.path() / "bar.svg").string() + "'";
  EXPECT_EQ(std::system(lint.c_str()), 0);
  // At 10 pixels a millimetre.
  const std::string raster = "rsvg-convert -w 200 -h 100 -o '" + (dir.path() / "bar.png").string() +
                             "' '" + (dir.path() / "bar.svg").string() + "'";
  ASSERT_EQ(std::system(raster.c_str()), 0);
  const pngtest::Picture p = pngtest::readPng(dir.path() / "bar.png");
  ASSERT_EQ(p.width, 200);
  // Black on white leaves intermediate greys at smoothed edges, so the probes keep a pixel or more
  // away from them.
  auto dark = [&](int x, int y) { return p.at(x, y)[0] < 64; };
  EXPECT_TRUE(dark(100, 50));
  EXPECT_TRUE(dark(100, 46));
  EXPECT_TRUE(dark(100, 53));
  EXPECT_FALSE(dark(100, 42)) << "the stroke is the pen's width, 1 mm";
  EXPECT_FALSE(dark(100, 58));
  // The cap extends the end at 2 mm by 0.5 mm, to pixel 15: 16 is inside it and 12 is clear.
  EXPECT_TRUE(dark(16, 50)) << "round cap reaches half the pen beyond the end";
  EXPECT_FALSE(dark(12, 50));
}

}  // namespace
}  // namespace vecfont
