// Anti-aliased PNG and PDF of a Drawing through Cairo: the picture's size at a dpi, strokes
// where the drawing has them and as wide as the pen, smooth edges, the background, and PDF
// pages that poppler reads at the drawing's size.
#include "vecfont/writers/cairo_drawing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <set>
#include <string>

#include "png_read.h"
#include "test_support.h"

namespace vecfont {
namespace {

using testing::TempDir;

// A page 20 x 10 mm with a horizontal bar 1 mm thick at 5 mm from 2 mm to 18 mm.
Drawing bar(std::optional<Rgb> background = std::nullopt) {
  Drawing d;
  d.width = 20;
  d.height = 10;
  d.penWidth = 1;
  d.background = background;
  d.lines.push_back({{{2, 5}, {18, 5}}, {200, 0, 0}});
  return d;
}

TEST(CairoDrawing, PngOfThePageAtItsDpiWithStrokesOfThePenWidth) {
  ASSERT_TRUE(cairoAvailable());
  TempDir dir("cairo");
  const struct {
    double dpi;
    int width, height;
  } cases[] = {{25.4 * 10, 200, 100}, {96, 76, 38}, {25.4 * 2.5, 50, 25}};
  for (const auto& c : cases) {
    ASSERT_EQ(writeDrawingPng(bar(), c.dpi, dir.path() / "bar.png"), "");
    const pngtest::RgbaPicture p = pngtest::readPngRgba(dir.path() / "bar.png");
    EXPECT_EQ(p.width, c.width) << c.dpi;
    EXPECT_EQ(p.height, c.height) << c.dpi;
  }
  ASSERT_EQ(writeDrawingPng(bar(), 254, dir.path() / "bar.png"), "");
  const pngtest::RgbaPicture p = pngtest::readPngRgba(dir.path() / "bar.png");
  ASSERT_EQ(p.width, 200);
  // Transparent but for the bar, which is 10 pixels thick, in its colour.
  EXPECT_EQ(p.alpha(0, 0), 0);
  EXPECT_EQ(p.alpha(100, 40), 0);
  EXPECT_EQ(p.alpha(100, 60), 0);
  EXPECT_EQ(p.alpha(100, 46), 255);
  EXPECT_EQ(p.alpha(100, 53), 255);
  EXPECT_EQ(p.at(100, 50)[0], 200);
  EXPECT_EQ(p.at(100, 50)[1], 0);
  EXPECT_EQ(p.alpha(16, 50), 255) << "the round cap reaches half the pen beyond the end";
  EXPECT_EQ(p.alpha(13, 50), 0);
  // Smooth: a slanted line has pixels between clear and opaque.
  Drawing slant = bar();
  slant.lines[0].points = {{2, 2}, {18, 7}};
  ASSERT_EQ(writeDrawingPng(slant, 254, dir.path() / "slant.png"), "");
  const pngtest::RgbaPicture s = pngtest::readPngRgba(dir.path() / "slant.png");
  std::set<int> alphas;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) alphas.insert(s.alpha(x, y));
  EXPECT_GT(alphas.size(), 20u) << "anti-aliased edges";
}

TEST(CairoDrawing, BackgroundAndDots) {
  TempDir dir("cairo");
  Drawing d = bar(Rgb{255, 255, 255});
  d.lines.push_back({{{10, 8.5}}, {0, 0, 255}});  // a lone point: a disc of the pen's width
  ASSERT_EQ(writeDrawingPng(d, 254, dir.path() / "d.png"), "");
  const pngtest::RgbaPicture p = pngtest::readPngRgba(dir.path() / "d.png");
  EXPECT_EQ(p.alpha(0, 0), 255);
  EXPECT_EQ(p.at(0, 0)[0], 255);
  EXPECT_EQ(p.at(0, 0)[2], 255);
  EXPECT_EQ(p.at(100, 85)[2], 255);
  EXPECT_EQ(p.at(100, 85)[0], 0) << "the dot is drawn";
  EXPECT_EQ(p.at(100, 92)[0], 255) << "and no larger than the pen";
}

TEST(CairoDrawing, RefusesWhatItCannotDrawSayingWhy) {
  std::string bytes;
  for (double dpi : {std::numeric_limits<double>::quiet_NaN(), 0.0, -96.0, 1e5})
    EXPECT_EQ(drawingPng(bar(), dpi, bytes),
              "cannot draw a PNG: the dpi must be a number from 1 to 10000");
  Drawing huge = bar();
  huge.width = 10000;  // a 10 m page at 96 dpi: 37796 pixels
  EXPECT_NE(drawingPng(huge, 96, bytes).find("the picture would be 37796x38 pixels"),
            std::string::npos);
  huge.width = std::numeric_limits<double>::infinity();
  EXPECT_EQ(drawingPng(huge, 96, bytes), "") << "a page that is no number is empty";
  TempDir dir("cairo");
  const std::string problem = writeDrawingPng(bar(), 96, dir.path() / "no" / "such" / "x.png");
  EXPECT_NE(problem.find("cannot write"), std::string::npos) << problem;
}

TEST(CairoDrawing, PdfPagesThatPopplerReadsAtTheDrawingsSize) {
  if (std::system("pdftoppm -v >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "pdftoppm is not installed (poppler-utils)";
  TempDir dir("cairo");
  ASSERT_EQ(writeDrawingPdf(bar(Rgb{255, 255, 255}), dir.path() / "bar.pdf"), "");
  const std::string pdf = testing::slurp(dir.path() / "bar.pdf");
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  // 20 x 10 mm at 254 dpi: 200 x 100 pixels, the bar across the middle.
  const std::string command = "pdftoppm -r 254 -png -singlefile '" +
                              (dir.path() / "bar.pdf").string() + "' '" +
                              (dir.path() / "page").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const pngtest::Picture p = pngtest::readPng(dir.path() / "page.png");
  EXPECT_NEAR(p.width, 200, 1);
  EXPECT_NEAR(p.height, 100, 1);
  EXPECT_LT(p.at(100, 50)[1], 32);
  EXPECT_GT(p.at(100, 50)[0], 150);
  EXPECT_EQ(p.at(100, 30)[1], 255);
  const std::string info = "pdfinfo '" + (dir.path() / "bar.pdf").string() + "' > '" +
                           (dir.path() / "info").string() + "'";
  ASSERT_EQ(std::system(info.c_str()), 0);
  EXPECT_NE(testing::slurp(dir.path() / "info").find("56.6929 x 28.3465 pts"), std::string::npos)
      << testing::slurp(dir.path() / "info");
}

}  // namespace
}  // namespace vecfont
