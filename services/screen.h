// The framebuffer of the graphics modes: one byte per pixel, the mode's palette beside it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vecfont {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The default palettes: the 16 VGA colours (entries 16..255 black), and the VGA 256-colour
// default palette (6-bit DAC values widened to 8 bits as v*255/63).
const std::array<Rgb, 256>& palette16();
const std::array<Rgb, 256>& palette256();

// The picture of the current graphics mode. In mode 0 (text) width and height are 0 and the
// text cells of the console hold the picture.
struct Screen {
  int mode = 0;                                // 0, 12 or 13
  int width = 0, height = 0;                   // pixels: 640x480 (12), 320x200 (13)
  int colours = 16;                            // 16 (modes 0 and 12) or 256 (13)
  std::vector<uint8_t> pixels;                 // width*height attribute numbers, rows from the top
  std::array<Rgb, 256> palette = palette16();  // default palette of the mode, 8 bits a channel

  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

}  // namespace vecfont
