// Anti-aliased PNG of a Drawing: the picture's size at a dpi, strokes where the drawing has
// them and as wide as the pen, smooth edges, the background and dots; pictures close to
// Cairo's of the same drawings; points far off the picture or no numbers, and pens of every
// width; drawings large enough to be rasterised in parts.
#include "vecfont/writers/drawing_png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>

#include "drawing_fixtures.h"
#include "png_read.h"
#include "test_support.h"
#include "vecfont/fontkit/readfont.h"
#include "vecfont/typeset/font.h"
#include "vecfont/typeset/typeset.h"
#include "vecfont/writers/cairo_drawing.h"

namespace vecfont {
namespace {

using testing::TempDir;
namespace ts = vecfont::typeset;

using testing::bar;

pngtest::RgbaPicture picture(const Drawing& d, double dpi) {
  std::string bytes;
  EXPECT_EQ(drawingPng(d, dpi, bytes), "");
  return pngtest::readPngRgbaBytes(bytes);
}

TEST(DrawingPng, PngOfThePageAtItsDpiWithStrokesOfThePenWidth) {
  TempDir dir("drawing-png");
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

TEST(DrawingPng, BackgroundAndDots) {
  TempDir dir("drawing-png");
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

TEST(DrawingPng, RefusesWhatItCannotDrawSayingWhy) {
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
  TempDir dir("drawing-png");
  const std::string problem = writeDrawingPng(bar(), 96, dir.path() / "no" / "such" / "x.png");
  EXPECT_NE(problem.find("cannot write"), std::string::npos) << problem;
}

Drawing typeset(const char* font, const char* text, double capHeight, double angle = 0,
                std::optional<Rgb> background = std::nullopt) {
  const ts::Font f = ts::readTypesetFont(std::string(VECFONT_SOURCE_DIR "/fonts/") + font);
  ts::Style style;
  style.penWidth = capHeight / 9;
  style.unit = ts::unitForCapHeight(f, capHeight, style.penWidth);
  style.angle = angle;
  style.margin = 1;
  style.background = background;
  return ts::typesetText(f, text, style).drawing;
}

// Strokes crossing and doubling back in one colour, a dot on a stroke, three colours.
Drawing crossings() {
  Drawing d;
  d.width = 30;
  d.height = 20;
  d.penWidth = 1.5;
  d.lines.push_back({{{2, 2}, {28, 18}, {28, 2}, {2, 18}}, {0, 0, 0}});
  d.lines.push_back({{{15, 2}, {15, 18}}, {0, 0, 0}});
  d.lines.push_back({{{15, 10}}, {0, 0, 0}});
  d.lines.push_back({{{4, 10}, {26, 10}}, {0, 128, 255}});
  d.lines.push_back({{{8, 4}, {8, 4}}, {255, 0, 0}});
  return d;
}

// The writer's picture against Cairo's: the same size, the same ink within a small part, and
// pixel by pixel close, over text in several fonts, sizes and turns, thin and thick pens,
// backgrounds, and strokes that cross.
TEST(DrawingPng, CloseToCairosPictureOfTheSameDrawing) {
  if (!cairoAvailable()) GTEST_SKIP() << "Cairo cannot be loaded here";
  const struct {
    const char* name;
    Drawing drawing;
    double dpi;
    double ink = 0.03, places = 0.08;  // the parts of Cairo's ink they may differ by
  } cases[] = {
      {"futural 48 px capitals", typeset("FUTURAL.VEC", "Hello world", 48 * 25.4 / 96), 96},
      {"futural 9 px capitals", typeset("FUTURAL.VEC", "Hello world", 9 * 25.4 / 96), 96},
      {"a Hershey script turned", typeset("hershey/scripts.glyphs", "Grüße, Welt", 8, 25), 150},
      {"on white", typeset("FUTURAL.VEC", "Ink on paper", 6, 0, Rgb{255, 255, 255}), 200},
      {"strokes that cross", crossings(), 150},
      {"a thin pen",
       [] {
         Drawing d = crossings();
         d.penWidth = 0.05;
         return d;
       }(),
       96, 0.08, 0.15},  // Cairo covers 4 % less than the swept area here, and we 2 % more
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ours, cairos;
    ASSERT_EQ(drawingPng(c.drawing, c.dpi, ours), "");
    ASSERT_EQ(cairoDrawingPng(c.drawing, c.dpi, cairos), "");
    const pngtest::RgbaPicture a = pngtest::readPngRgbaBytes(ours),
                               b = pngtest::readPngRgbaBytes(cairos);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    ASSERT_GT(a.width, 0);
    // Ink: every channel's difference from the page (alpha on a transparent one).
    double inkA = 0, inkB = 0, differ = 0;
    long far = 0;
    const size_t n = a.rgba.size();
    for (size_t i = 0; i < n; ++i) {
      const bool alpha = i % 4 == 3;
      const int pageValue = c.drawing.background ? 255 : 0;
      if (c.drawing.background ? alpha : !alpha) continue;
      inkA += std::abs(a.rgba[i] - pageValue);
      inkB += std::abs(b.rgba[i] - pageValue);
      const int d = std::abs(a.rgba[i] - b.rgba[i]);
      differ += d;
      far += d > 96;
    }
    ASSERT_GT(inkB, 0);
    EXPECT_NEAR(inkA / inkB, 1.0, c.ink) << "the same ink";
    EXPECT_LT(differ / inkB, c.places) << "in the same places";
    EXPECT_LT(static_cast<double>(far), 0.002 * static_cast<double>(n)) << "few pixels far apart";
    std::set<int> levels;
    for (size_t i = 3; i < n; i += 4) levels.insert(a.rgba[i]);
    if (!c.drawing.background) {
      EXPECT_GT(levels.size(), 20u) << "smooth edges";
    }
  }
}

// The file holds exactly the pixels drawn: colour-mapped where they have at most 256 distinct
// values (a label's ink blended over a transparent page or a background, a few inks), RGBA
// where they have more (hundreds of colours).
TEST(DrawingPng, TheFileDecodesToExactlyThePixelsDrawn) {
  Drawing manyInks = crossings();
  manyInks.penWidth = 0.6;
  for (int k = 0; k < 300; ++k)
    manyInks.lines.push_back({{{1.0 + (k % 28), 1.0 + (k / 28) * 1.5}},
                              {static_cast<uint8_t>(k), static_cast<uint8_t>(255 - k % 256), 90}});
  const struct {
    const char* name;
    Drawing drawing;
    double dpi;
  } cases[] = {
      {"a label", typeset("hershey/futural.glyphs", "Hello world", 48 * 25.4 / 96), 96},
      {"a label on white", typeset("FUTURAL.VEC", "Ink on paper", 6, 0, Rgb{255, 255, 255}), 200},
      {"three inks", crossings(), 150},
      {"three inks on a colour",
       [] {
         Drawing d = crossings();
         d.background = Rgb{20, 40, 60};
         return d;
       }(),
       150},
      {"a bar on a colour", bar(Rgb{1, 2, 3}), 30},
      {"hundreds of inks", manyInks, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RgbaImage drawn;
    ASSERT_EQ(drawingRgba(c.drawing, c.dpi, drawn), "");
    std::set<uint32_t> values;
    for (size_t i = 0; i < drawn.rgba.size(); i += 4)
      values.insert(static_cast<uint32_t>(drawn.rgba[i]) << 24 | drawn.rgba[i + 1] << 16 |
                    drawn.rgba[i + 2] << 8 | drawn.rgba[i + 3]);
    std::string bytes;
    ASSERT_EQ(drawingPng(c.drawing, c.dpi, bytes), "");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
    EXPECT_EQ((image.format & PNG_FORMAT_FLAG_COLORMAP) != 0, values.size() <= 256)
        << values.size() << " values";
    png_image_free(&image);
    const pngtest::RgbaPicture decoded = pngtest::readPngRgbaBytes(bytes);
    EXPECT_EQ(decoded.width, drawn.width);
    EXPECT_EQ(decoded.height, drawn.height);
    EXPECT_TRUE(decoded.rgba == drawn.rgba);
  }
}

// A pen narrower than a pixel covers the area it sweeps: 115.06 mm of lines 0.05 mm wide, the
// caps and dots of five discs, less about 0.02 mm² where lines cross, at 96 dpi.
TEST(DrawingPng, APenNarrowerThanAPixelCoversItsArea) {
  Drawing d = crossings();
  d.penWidth = 0.05;
  const pngtest::RgbaPicture p = picture(d, 96);
  double alpha = 0;
  for (size_t i = 3; i < p.rgba.size(); i += 4) alpha += p.rgba[i] / 255.0;
  const double pxPerMm = 96 / 25.4;
  const double area = (115.06 * 0.05 + 5 * 3.14159 * 0.025 * 0.025 - 0.02) * pxPerMm * pxPerMm;
  EXPECT_NEAR(alpha / area, 1.0, 0.05) << alpha << " of " << area;
}

// A point far off the picture draws the part of its line that lies on it, as a near one on the
// same line does; a point that is no number is left out; the pen's width is drawn however wide
// it is, and a pen that is no finite positive number draws nothing.
TEST(DrawingPng, FarPointsNonNumbersAndEveryPen) {
  const double nan = std::numeric_limits<double>::quiet_NaN(),
               inf = std::numeric_limits<double>::infinity();
  Drawing near = bar();
  near.lines[0].points = {{2, 5}, {40, 5}};
  const pngtest::RgbaPicture reference = picture(near, 254);
  for (const PagePoint far : {PagePoint{1e9, 5}, PagePoint{1e13, 5}}) {
    Drawing d = bar();
    d.lines[0].points = {{2, 5}, far};
    EXPECT_EQ(picture(d, 254).rgba, reference.rgba) << far.x;
  }
  Drawing slanted = bar();
  slanted.lines[0].points = {{2, 2}, {2 + 1e10, 2 + 0.5e10}};
  const pngtest::RgbaPicture s = picture(slanted, 254);
  EXPECT_EQ(s.alpha(100, 60), 255) << "on the line y = 2 + (x - 2) / 2";
  EXPECT_EQ(s.alpha(100, 80), 0);
  Drawing holes = bar();
  holes.lines[0].points = {{2, 5}, {nan, 5}, {inf, 1}, {18, 5}};
  EXPECT_EQ(picture(holes, 254).rgba, picture(bar(), 254).rgba);
  for (const double pen : {0.0, -1.0, nan, inf}) {
    Drawing d = bar();
    d.penWidth = pen;
    const pngtest::RgbaPicture p = picture(d, 96);
    EXPECT_EQ(std::count(p.rgba.begin(), p.rgba.end(), 0), static_cast<long>(p.rgba.size())) << pen;
  }
  for (const double pen : {1e4, 1e12}) {
    Drawing d = bar();
    d.penWidth = pen;
    const pngtest::RgbaPicture p = picture(d, 96);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        ASSERT_EQ(p.alpha(x, y), 255) << pen << " " << x << "," << y;
  }
}

// A drawing whose outlines are more than the rasteriser holds at once is drawn whole.
TEST(DrawingPng, ALargeDrawingIsDrawnWhole) {
  Drawing d;
  d.width = d.height = 200;  // 2000 x 2000 pixels at 254 dpi
  d.penWidth = 0.1;
  for (int k = 0; k < 500; ++k) {
    const double y = 0.15 + 0.4 * k;  // one pixel's row, 1 + 4k
    d.lines.push_back({{{0.5, y}, {199.5, y}}, {0, 0, 0}});
  }
  const pngtest::RgbaPicture p = picture(d, 254);
  ASSERT_EQ(p.width, 2000);
  for (int k = 0; k < 500; k += 37) EXPECT_EQ(p.alpha(1000, 1 + 4 * k), 255) << k;
  EXPECT_EQ(p.alpha(1000, 1997), 255) << "the last line";
  EXPECT_EQ(p.alpha(1000, 3), 0) << "and between them nothing";
  EXPECT_EQ(p.alpha(1000, 1995), 0);
}

}  // namespace
}  // namespace vecfont
