// The screen as an image.
#include "vecfont/services/screen_image.h"

#include <algorithm>
#include <stdexcept>

#include "vecfont/services/console_font.h"

namespace vecfont {

namespace {

// Each cell turns into 16 rows of 8 pixels; a glyph is one byte a row, its highest bit the
// leftmost pixel. Set bits take the foreground and clear bits the background, so the cells
// together overwrite the whole image.
void renderText(const Console& console, IndexedImage& image) {
  image.width = console.columns * kTextCellWidth;
  image.height = console.rows * kTextCellHeight;
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
  image.palette = palette16();
  for (int row = 0; row < console.rows; ++row) {
    for (int column = 0; column < console.columns; ++column) {
      const TextCell& cell = console.cell(row, column);
      const uint8_t* glyph = consoleGlyph(cell.character, kTextCellHeight);
      const auto foreground = static_cast<uint8_t>(cell.attribute & 0x0F);
      // Three bits, so a background is one of colours 0..7 and bit 7 of the attribute has no
      // effect: 0x9E gives foreground 14 on background 1.
      const auto background = static_cast<uint8_t>((cell.attribute >> 4) & 0x07);
      for (int y = 0; y < kTextCellHeight; ++y) {
        // With 80 columns, row 1, column 2, y 3 starts at (16 + 3) * 640 + 16 = 12176.
        uint8_t* out = &image.pixels[static_cast<size_t>(row * kTextCellHeight + y) * image.width +
                                     column * kTextCellWidth];
        for (int x = 0; x < kTextCellWidth; ++x)
          out[x] = (glyph[y] & (0x80 >> x)) ? foreground : background;
      }
    }
  }
}

}  // namespace

void renderScreen(const Machine& machine, IndexedImage& image) {
  const Screen& screen = machine.screenBuffer();
  if (machine.screenMode() == 0 || screen.width <= 0 || screen.height <= 0) {
    renderText(machine.console(), image);
    return;
  }
  // Without a raster the framebuffer is empty though width and height are not, so the copy below
  // would leave fewer pixels than the size promises. Text mode has returned by now and needs no
  // raster.
  if (!machine.config().raster) throw std::logic_error("no picture: the machine keeps no pixels");
  image.width = screen.width;
  image.height = screen.height;
  image.pixels.assign(screen.pixels.begin(), screen.pixels.end());
  image.palette = screen.palette;
  // Sixteen colours show only the low nibble of an attribute, as pictures of the screen do.
  if (screen.colours == 16)
    for (uint8_t& p : image.pixels) p &= 0x0F;
}

RgbImage toRgb(const IndexedImage& image) {
  RgbImage out;
  out.width = image.width;
  out.height = image.height;
  out.rgb.resize(image.pixels.size() * 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // An index is one byte and the palette has 256 entries, so the lookup stays in range.
    const Rgb& c = image.palette[image.pixels[i]];
    out.rgb[i * 3] = c.r;
    out.rgb[i * 3 + 1] = c.g;
    out.rgb[i * 3 + 2] = c.b;
  }
  return out;
}

RgbaImage toRgba(const IndexedImage& image, int transparent) {
  RgbaImage out;
  out.width = image.width;
  out.height = image.height;
  out.rgba.resize(image.pixels.size() * 4);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    uint8_t* p = &out.rgba[i * 4];
    // Compared as int, so -1 matches no index.
    if (image.pixels[i] == transparent) {
      p[0] = p[1] = p[2] = p[3] = 0;
      continue;
    }
    const Rgb& c = image.palette[image.pixels[i]];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = 255;
  }
  return out;
}

// Throws std::logic_error, through renderScreen, in a graphics mode without a raster.
RgbaImage screenRgba(const Machine& machine, int transparent) {
  IndexedImage image;
  renderScreen(machine, image);
  return toRgba(image, transparent);
}

// Box filter in fixed point: every source pixel contributes by the area it shares with the
// target pixel, measured in units of 1/(width*height) so that all weights are integers.
RgbImage resample(const RgbImage& image, int width, int height) {
  RgbImage out;
  out.width = width;
  out.height = height;
  // An image without pixels leaves this black picture as the result.
  out.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  if (image.width <= 0 || image.height <= 0 || width <= 0 || height <= 0) return out;
  // 64 bits, because a sum reaches 255 * sw * sh, past 32-bit int for a 4096x4096 canvas.
  const int64_t sw = image.width, sh = image.height;
  for (int ty = 0; ty < height; ++ty) {
    // Target row ty covers source rows [ty*sh, (ty+1)*sh) in units of 1/height.
    const int64_t y0 = ty * sh, y1 = (ty + 1) * sh;
    for (int tx = 0; tx < width; ++tx) {
      const int64_t x0 = tx * sw, x1 = (tx + 1) * sw;
      int64_t sum[3] = {0, 0, 0};
      for (int64_t sy = y0 / height; sy * height < y1 && sy < sh; ++sy) {
        const int64_t wy = std::min(y1, (sy + 1) * height) - std::max(y0, sy * height);
        for (int64_t sx = x0 / width; sx * width < x1 && sx < sw; ++sx) {
          // Scaling 3 columns to 2, target 0 spans [0, 3): source 0 weighs 2 and source 1 weighs
          // 1; target 1 gives source 1 the other 1 and source 2 weighs 2.
          const int64_t wx = std::min(x1, (sx + 1) * width) - std::max(x0, sx * width);
          const uint8_t* p = &image.rgb[static_cast<size_t>((sy * sw + sx) * 3)];
          for (int c = 0; c < 3; ++c) sum[c] += p[c] * wx * wy;
        }
      }
      const int64_t total = sw * sh;  // (x1-x0)*(y1-y0)
      uint8_t* q = &out.rgb[(static_cast<size_t>(ty) * width + tx) * 3];
      // Half the total is added to round to nearest: one row of 10, 20, 30 scaled to 2 columns
      // gives (40 + 1) / 3 = 13 and (80 + 1) / 3 = 27.
      for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>((sum[c] + total / 2) / total);
    }
  }
  return out;
}

}  // namespace vecfont
