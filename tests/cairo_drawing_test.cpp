// PDF of a Drawing through Cairo: pages that poppler reads at the drawing's size, the strokes
// where the drawing has them.
#include "vecfont/writers/cairo_drawing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <set>
#include <string>

#include "drawing_fixtures.h"
#include "png_read.h"
#include "test_support.h"

namespace vecfont {
namespace {

using testing::TempDir;

using testing::bar;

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
