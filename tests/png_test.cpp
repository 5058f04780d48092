// Screen pictures: written with the mode's size and palette, read back with libpng.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>

#include "vecfont/services/console_font.h"
#include "vecfont/writers/png.h"

namespace vecfont {
namespace {

// Checks pictures by a round trip: a machine's screen or a synthetic image is encoded by the
// writer under test, then decoded by libpng, so both sides do not share one codec. Screen tests go
// through a file in the fixture's folder and come back as RGB with the size and colour-map facts
// kept beside the pixels. The encoder test stays in memory and compares RGBA bytes. The writers
// report failure as text, so an empty string means success. The last test leaves pictures aside
// and checks the text screen's UTF-8 form.
struct ReadBack {
  png_uint_32 width = 0, height = 0, colormapEntries = 0;
  bool colourMapped = false;
  std::vector<uint8_t> rgb;  // width*height*3
  Rgb at(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

// Decodes in libpng's two steps: the begin call fills in the size and the file's own format, the
// finish call converts the pixels to the format asked for. A failure is recorded without stopping
// the caller. When the begin call fails the width stays 0, so the callers' size assertions end the
// test before at() can index an empty vector.
ReadBack readPng(const std::filesystem::path& path) {
  ReadBack out;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << image.message;
    return out;
  }
  out.width = image.width;
  out.height = image.height;
  // The format still describes the file here. It must be looked at before PNG_FORMAT_RGB
  // overwrites it below, after which the colour-map flag would be gone.
  out.colourMapped = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  out.colormapEntries = image.colormap_entries;
  image.format = PNG_FORMAT_RGB;
  // The size follows from the format just set: 640 by 400 in RGB takes 640 * 400 * 3 = 768000
  // bytes.
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr))
    ADD_FAILURE() << image.message;
  return out;
}

class PngTest : public ::testing::Test {
 protected:
  // The test's name is part of the folder's name, so tests of this fixture running at the same
  // time do not delete each other's files.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("vecfont-png-" +
       std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(PngTest, TextScreenIsDrawnWithTheConsoleFont) {
  Machine m;
  m.print("A");
  m.locate(25, 80);
  // The false leaves out the line end, so the cursor is not sent on from row 25, where a scroll
  // would move the "A" out of the first cell.
  m.print("\xDB", false);  // a full block in the last cell
  ASSERT_EQ(writeScreenPng(m, dir / "text.png"), "");
  ReadBack png = readPng(dir / "text.png");
  ASSERT_EQ(png.width, 640u);
  ASSERT_EQ(png.height, 400u);
  EXPECT_TRUE(png.colourMapped);
  EXPECT_EQ(png.colormapEntries, 16u);
  const Rgb foreground = palette16()[7], background = palette16()[0];
  // Each font byte is one row of the glyph with its top bit leftmost: x = 0 tests 0x80, x = 7
  // tests 0x01.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(png.at(x, y), (kConsoleFont8x16['A'][y] & (0x80 >> x)) ? foreground : background)
          << x << "," << y;
  // Column 80 of row 25 covers x 632 to 639 and y 384 to 399. Its two opposite corners must be
  // lit, and x = 631 belongs to the blank cell before it.
  EXPECT_EQ(png.at(639, 399), foreground);
  EXPECT_EQ(png.at(632, 384), foreground);
  EXPECT_EQ(png.at(631, 399), background);
}

TEST_F(PngTest, GraphicsModesKeepTheirResolutionAndPalette) {
  struct Case {
    int mode;
    png_uint_32 width, height, entries;
    int colour;
  };
  // Colour 200 exists only in the 256-entry palette, so mode 13 would fail if its picture were
  // written with 16 colours.
  for (const Case& c : {Case{12, 640, 480, 16, 14}, Case{13, 320, 200, 256, 200}}) {
    Machine m;
    m.screen(c.mode);
    m.pset(3, 2, c.colour);
    // The last pixel of the last row shows up a picture cut short or a row of the wrong length.
    m.pset(c.width - 1, c.height - 1, 9);
    const auto path = dir / ("mode" + std::to_string(c.mode) + ".png");
    ASSERT_EQ(writeScreenPng(m, path), "");
    ReadBack png = readPng(path);
    ASSERT_EQ(png.width, c.width);
    ASSERT_EQ(png.height, c.height);
    EXPECT_TRUE(png.colourMapped);
    EXPECT_EQ(png.colormapEntries, c.entries);
    const auto& palette = c.entries == 256 ? palette256() : palette16();
    EXPECT_EQ(png.at(3, 2), palette[c.colour]);
    EXPECT_EQ(png.at(c.width - 1, c.height - 1), palette[9]);
    EXPECT_EQ(png.at(4, 2), palette[0]);
  }
}

TEST_F(PngTest, FailureNamesThePath) {
  Machine m;
  // SetUp makes only the parent folder, so the file cannot be created in this one.
  const auto path = dir / "no-such-folder" / "x.png";
  const std::string error = writeScreenPng(m, path);
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
}

// Encoded pictures decode to their pixels, at either effort, whether they compress well (a
// flat page with a bar) or not at all (noise, which needs more room than the encoder first
// gives it), down to one pixel; the fast effort maps up to 256 distinct values to a palette
// and writes more as RGBA.
TEST(PngEncoding, PicturesDecodeToTheirPixelsHoweverTheyCompress) {
  auto flat = [](int w, int h) {
    RgbaImage image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0)};
    // Sets only the alpha bytes of the middle row, giving two distinct values in all: transparent
    // black and opaque black.
    for (int x = 0; x < w; ++x) image.rgba[(static_cast<size_t>(h / 2) * w + x) * 4 + 3] = 255;
    return image;
  };
  auto noise = [](int w, int h) {
    RgbaImage image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    uint32_t state = 12345;
    for (uint8_t& byte : image.rgba) {
      // A fixed start value gives the same noise in each run. The top byte is taken because the
      // low bits of such a generator repeat after short periods.
      state = state * 1664525u + 1013904223u;
      byte = static_cast<uint8_t>(state >> 24);
    }
    return image;
  };
  // `count` distinct values, each pixel one of them, in an order that repeats none soon.
  auto values = [](int count) {
    RgbaImage image{64, 20, std::vector<uint8_t>(64 * 20 * 4)};
    for (int i = 0; i < 64 * 20; ++i) {
      const int v = (i * 37) % count;
      // The first two bytes hold v whole, which keeps all values distinct past 255: v = 0 gives
      // 0,0,7,255 and v = 256 gives 0,1,7,5. As 37 shares no factor with 2, 256 or 257, the 1280
      // pixels reach each value.
      const uint8_t pixel[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), 7,
                                static_cast<uint8_t>(v % 3 == 0 ? 255 : v % 251)};
      std::memcpy(&image.rgba[static_cast<size_t>(i) * 4], pixel, 4);
    }
    return image;
  };
  const struct {
    const char* name;
    RgbaImage image;
    bool mapped;  // at the fast effort, colour-mapped
  } cases[] = {{"flat", flat(300, 60), true},      {"noise", noise(300, 60), false},
               {"one pixel", noise(1, 1), true},   {"256 values", values(256), true},
               {"257 values", values(257), false}, {"2 values", values(2), true}};
  for (const auto& c : cases)
    for (PngEffort effort : {PngEffort::compact, PngEffort::fast}) {
      SCOPED_TRACE(std::string(c.name) + (effort == PngEffort::fast ? " fast" : " compact"));
      std::string bytes;
      ASSERT_EQ(encodePng(c.image, bytes, effort), "");
      png_image image;
      std::memset(&image, 0, sizeof image);
      image.version = PNG_IMAGE_VERSION;
      // libpng reads from this buffer until the finish call, so the string must stay unchanged
      // until then.
      ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
      EXPECT_EQ(static_cast<int>(image.width), c.image.width);
      EXPECT_EQ(static_cast<int>(image.height), c.image.height);
      // The compact effort is expected to write no colour map, even for pictures with few values.
      EXPECT_EQ((image.format & PNG_FORMAT_FLAG_COLORMAP) != 0,
                effort == PngEffort::fast && c.mapped);
      image.format = PNG_FORMAT_RGBA;
      std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
      ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
      EXPECT_EQ(rgba, c.image.rgba);
    }
  RgbaImage none;
  std::string bytes;
  EXPECT_EQ(encodePng(none, bytes), "the image has no pixels");
}

TEST(TextScreen, RowsInUtf8WithoutTrailingBlanks) {
  Machine m;
  // Bytes 94 and E1 are o-umlaut and sharp s in code page 437. The literal is split because the
  // following "e" would be read as another hex digit.
  m.print(
      "Gr\x94\xE1"
      "e  ");
  // The explicit length carries the NUL through; it takes a cell and comes out as a space.
  m.print(std::string("a\0b", 3));
  const std::string text = textScreenUtf8(m);
  const std::string start =
      "Gr\xC3\xB6\xC3\x9F"
      "e\na b\n\n";
  EXPECT_EQ(text.substr(0, start.size()), start);
  // Empty rows count too: each of the 25 screen rows gives one line end.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
}

}  // namespace
}  // namespace vecfont
