// The canvas: sizes and limits, the same DRAW as mode 12 with square pixels, clipping at its
// edges, and its pixels as RGBA and PNG.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "tests/test_support.h"
#include "vecfont/services/screen_image.h"
#include "vecfont/writers/png.h"
#include "vecfont/services/machine.h"

namespace vecfont {
namespace {

using testing::errorOf;

TEST(Canvas, SizesWithinTheLimitsAndErrorFiveBeyond) {
  struct Case {
    int width, height;
    int error;
  };
  // Two limits apply at once, the length of a side and the number of pixels. 4096x4096 is
  // 16,777,216 pixels and just passes; 4097x4096 has 4096 more and is refused although both sides
  // are short enough.
  const Case cases[] = {
      {1, 1, 0},
      {3000, 7, 0},
      {kCanvasMaxSide, 1, 0},
      {4096, 4096, 0},  // exactly kCanvasMaxPixels
      {0, 10, 5},
      {10, 0, 5},
      {-5, 10, 5},
      {kCanvasMaxSide + 1, 1, 5},
      {4097, 4096, 5},  // each side allowed, the whole too large
  };
  for (const Case& c : cases) {
    // Each case starts from mode 12 with one pixel in colour 3, so that a refused canvas has a
    // mode and a picture it could wrongly have wiped.
    Machine m;
    m.screen(12);
    m.pset(5, 5, 3);
    EXPECT_EQ(errorOf([&] { m.canvas(c.width, c.height); }), c.error) << c.width << "x" << c.height;
    if (c.error) {  // nothing changed
      EXPECT_EQ(m.screenMode(), 12);
      EXPECT_EQ(m.point(5.0, 5.0), 3);
      continue;
    }
    const Screen& s = m.screenBuffer();
    EXPECT_EQ(m.screenMode(), kCanvasMode);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
    EXPECT_EQ(s.colours, 256);
    EXPECT_EQ(s.palette, palette256());
    // With one argument, point gives the pen: 0 for x, 1 for y. A new canvas puts it in the
    // middle, halves dropped, so 3000x7 starts at (1500,3) and 1x1 at (0,0).
    EXPECT_EQ(m.point(0), static_cast<float>(c.width / 2));
    EXPECT_EQ(m.point(1), static_cast<float>(c.height / 2));
  }
}

TEST(Canvas, DrawsAsModeTwelveWhereBothShowThePicture) {
  // Turned, scaled and filled macros give the same pixels as on the 640x480 screen.
  const char* macros[] = {"C14 S8 TA30 R20 D10 L20 U10", "S12 TA-45 E5 F5 G5 H5 BM+2,0 P3,14",
                          "C9 A1 S6 R10 M+7,-3 NU4 L8", "C4 TA17 S20 U3 R3 D3"};
  for (const char* macro : macros) {
    Machine screen, canvas;
    screen.screen(12);
    // The canvas has mode 12's size so that both pens start at (320,240). The macros move only
    // relative to the pen, so another size would shift the whole picture.
    canvas.canvas(640, 480);
    screen.draw(macro);
    canvas.draw(macro);
    EXPECT_EQ(screen.graphics().penX, canvas.graphics().penX) << macro;
    EXPECT_EQ(screen.graphics().penY, canvas.graphics().penY) << macro;
    // The macros use colours below 16 only, so the mask takes nothing from the mode 12 pixel. The
    // canvas byte is compared whole: a stray high bit there fails the test.
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        ASSERT_EQ(screen.screenBuffer().at(x, y) & 0x0F, canvas.screenBuffer().at(x, y))
            << macro << " at " << x << "," << y;
  }
}

TEST(Canvas, ClipsAtItsOwnEdges) {
  Machine m;
  m.canvas(30, 20);
  // The point itself lies off the canvas, but it sets the pen and the colour: R40 names no colour
  // and must still draw in 7. It runs from x -5 to 35, over columns 0 to 29.
  m.pset(-5, 10, 7);
  m.draw("R40");  // crosses the whole canvas
  for (int x = 0; x < 30; ++x) EXPECT_EQ(m.point(x, 10), 7) << x;
  EXPECT_EQ(m.point(30.0, 10.0), -1);
  EXPECT_EQ(m.point(0), 35.0f);  // the pen goes on beyond the edge
  // Colour 200 does not fit in four bits, and D40 runs from row 0 past the last row, 19, which
  // must still be drawn.
  m.draw("C200 BM0,0 D40");
  EXPECT_EQ(m.point(0.0, 19.0), 200);  // 256 colours
}

TEST(Canvas, LeavesTheBasicModesAsTheyWere) {
  Machine m({.modes = {12}});
  m.canvas(50, 50);
  EXPECT_EQ(errorOf([&] { m.screen(13); }), 5);           // still a mode the display lacks
  EXPECT_EQ(errorOf([&] { m.screen(kCanvasMode); }), 5);  // no SCREEN reaches the canvas
  // The canvas leaves 50x50 pixels, 256 colours and another palette behind, so the mode change has
  // to set each of them anew, and the text rows too.
  m.screen(12);
  EXPECT_EQ(m.screenBuffer().width, 640);
  EXPECT_EQ(m.screenBuffer().colours, 16);
  EXPECT_EQ(m.screenBuffer().palette, palette16());
  EXPECT_EQ(m.console().rows, 30);
}

TEST(Canvas, PrintWritesCellsThatFit) {
  struct Case {
    int width, height, rows, columns;
  };
  // Cells are 8 pixels wide and 16 high, and parts of a cell are dropped: 100x40 gives 12 columns
  // and 2 rows. 5x5 would give none, so at least one row and one column is kept.
  const Case cases[] = {{640, 480, 30, 80}, {100, 40, 2, 12}, {5, 5, 1, 1}};
  for (const Case& c : cases) {
    Machine m;
    m.canvas(c.width, c.height);
    EXPECT_EQ(m.console().rows, c.rows);
    EXPECT_EQ(m.console().columns, c.columns);
    m.print("Hello, a line longer than the smallest canvas");  // wraps and scrolls, no fault
  }
}

TEST(Canvas, RgbaKeepsPaletteColoursAndMakesOneIndexSeeThrough) {
  Machine m;
  m.canvas(4, 2);
  m.pset(1, 0, 14);
  m.pset(2, 1, 100);
  const RgbaImage opaque = screenRgba(m);
  ASSERT_EQ(opaque.width, 4);
  ASSERT_EQ(opaque.height, 2);
  ASSERT_EQ(opaque.rgba.size(), 32u);
  auto pixel = [](const RgbaImage& image, int x, int y) {
    // Four bytes a pixel, rows from the top without padding: (2,1) on the 4 wide image starts at
    // byte (1*4+2)*4 = 24.
    const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  const Rgb yellow = palette256()[14], other = palette256()[100];
  EXPECT_EQ(pixel(opaque, 1, 0), (std::array<int, 4>{yellow.r, yellow.g, yellow.b, 255}));
  EXPECT_EQ(pixel(opaque, 2, 1), (std::array<int, 4>{other.r, other.g, other.b, 255}));
  EXPECT_EQ(pixel(opaque, 0, 0), (std::array<int, 4>{0, 0, 0, 255}));
  // The second argument is a palette index, not a colour. Pixels with index 0 become four zero
  // bytes; without the argument they are opaque black.
  const RgbaImage clear = screenRgba(m, 0);
  EXPECT_EQ(pixel(clear, 0, 0), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(clear, 1, 0), (std::array<int, 4>{yellow.r, yellow.g, yellow.b, 255}));

  // Written as an RGBA PNG and read back alike.
  testing::TempDir dir("canvas");
  const auto path = dir.path() / "c.png";
  ASSERT_EQ(writeRgbaPng(clear, path), "");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // After the header is read, format tells what the file holds. This check must come before the
  // next line overwrites it with the format wanted for the pixels.
  EXPECT_NE(image.format & PNG_FORMAT_FLAG_ALPHA, 0u);
  image.format = PNG_FORMAT_RGBA;
  // The size follows from image.format, so the format has to be set first. Row stride 0 below
  // means rows without gaps, which lets the buffer be compared directly with the image.
  std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
  EXPECT_EQ(back, clear.rgba);
  EXPECT_NE(writeRgbaPng(clear, dir.path() / "no/such/folder.png").find("no/such/folder.png"),
            std::string::npos);
}

TEST(Canvas, ScreenPngOfACanvasHasAllItsColours) {
  Machine m;
  m.canvas(3, 1);
  m.pset(2, 0, 200);
  testing::TempDir dir("canvas");
  ASSERT_EQ(writeScreenPng(m, dir.path() / "p.png"), "");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir.path() / "p.png").c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  const Rgb c = palette256()[200];
  // At three bytes a pixel, the pixel at x 2 takes bytes 6 to 8.
  EXPECT_EQ((std::array<int, 3>{rgb[6], rgb[7], rgb[8]}), (std::array<int, 3>{c.r, c.g, c.b}));
}

}  // namespace
}  // namespace vecfont
