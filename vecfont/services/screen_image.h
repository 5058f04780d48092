// The current screen of a machine as an image: palette indices at the mode's own resolution
// (the framebuffer of a graphics mode, or the text cells drawn with the console font), and RGB
// images made from it. Pictures, overview sheets and the window all show the screen this way.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vecfont/services/machine.h"

namespace vecfont {

struct IndexedImage {
  int width = 0, height = 0;       // pixels
  std::vector<uint8_t> pixels;     // width*height palette indices, row by row from the top
  std::array<Rgb, 256> palette{};  // the mode's palette
};

struct RgbImage {
  int width = 0, height = 0;  // pixels
  std::vector<uint8_t> rgb;   // width*height*3 bytes, row by row from the top
};

// Pixels in RGBA, for programs that show the screen in a window, texture or UI of their own.
struct RgbaImage {
  int width = 0, height = 0;  // pixels
  std::vector<uint8_t> rgba;  // width*height*4 bytes: red, green, blue, alpha; rows from the top
};

// The text screen's picture: 8x16 pixels a cell, so 640x400 for 80x25.
constexpr int kTextCellWidth = 8, kTextCellHeight = 16;

// Renders the current screen into `image`, reusing its storage: in mode 12 or 13 the
// framebuffer, in mode 0 the console cells in their attributes' colours (foreground in the low
// nibble, background in bits 4 to 6) with the 8x16 console font.
void renderScreen(const Machine& machine, IndexedImage& image);

// The image in RGB.
RgbImage toRgb(const IndexedImage& image);

// The image in RGBA, every pixel opaque except those of palette index `transparent` (-1: none),
// which are (0, 0, 0, 0).
RgbaImage toRgba(const IndexedImage& image, int transparent = -1);

// The current screen as RGBA at the mode's own resolution, as writeScreenPng shows it (the
// text screen drawn with the console font); attribute `transparent` (-1: none) left see-through,
// e.g. 0 for the background of a canvas.
RgbaImage screenRgba(const Machine& machine, int transparent = -1);

// The image scaled to width x height by averaging the source area under each target pixel
// (a smooth reduction, a plain repetition when enlarging). Sizes must be positive.
RgbImage resample(const RgbImage& image, int width, int height);

}  // namespace vecfont
