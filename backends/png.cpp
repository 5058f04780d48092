// PNG pictures of the screen (libpng's simplified writer, colour-mapped), and the text screen
// as UTF-8.
#include "backends/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "services/console_font.h"
#include "services/cp437.h"

namespace vecfont {

namespace {

constexpr int kCellWidth = 8, kCellHeight = 16;  // pixels of a text cell in the picture

// Both pointers are borrowed, so the pixel buffer and the palette must outlive the writePicture
// call. Each index in pixels must be below colours.
struct Picture {
  int width = 0, height = 0;
  int colours = 16;                 // palette entries written
  const uint8_t* pixels = nullptr;  // width*height palette indices
  const std::array<Rgb, 256>* palette = nullptr;
};

// The text cells drawn with the 8x16 console font: foreground in the low nibble of the
// attribute, background in bits 4 to 6 (bit 7 blinks on a real display and is not drawn).
std::vector<uint8_t> drawCells(const Console& console) {
  // 80 columns give a row of 640 pixels, which is also the stride used below.
  const int width = console.columns * kCellWidth;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * console.rows * kCellHeight);
  for (int row = 0; row < console.rows; ++row) {
    for (int column = 0; column < console.columns; ++column) {
      const TextCell& cell = console.cell(row, column);
      const uint8_t* glyph = consoleGlyph(cell.character, kCellHeight);
      const auto foreground = static_cast<uint8_t>(cell.attribute & 0x0F);
      // Attribute 0x9E gives foreground 14 and background 1: the shift leaves 9, and the mask
      // drops the blink bit.
      const auto background = static_cast<uint8_t>((cell.attribute >> 4) & 0x07);
      for (int y = 0; y < kCellHeight; ++y) {
        uint8_t* out = &pixels[static_cast<size_t>(row * kCellHeight + y) * width +
                               static_cast<size_t>(column) * kCellWidth];
        // The high bit is the leftmost pixel, so a glyph byte of 0xC0 paints the first two pixels
        // in the foreground.
        for (int x = 0; x < kCellWidth; ++x)
          out[x] = (glyph[y] & (0x80 >> x)) ? foreground : background;
      }
    }
  }
  return pixels;
}

std::string writePicture(const Picture& picture, const std::filesystem::path& path) {
  std::vector<png_color> colourMap(static_cast<size_t>(picture.colours));
  for (size_t i = 0; i < colourMap.size(); ++i)
    colourMap[i] = {(*picture.palette)[i].r, (*picture.palette)[i].g, (*picture.palette)[i].b};

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return "cannot write " + path.string() + ": " + std::strerror(errno);

  png_image image;
  // libpng expects the structure zeroed and its version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(picture.colours);
  // The zeros mean no conversion to 8 bits and a default row stride, so the rows must be packed
  // without padding, top row first.
  const bool written =
      png_image_write_to_stdio(&image, file, 0, picture.pixels, 0, colourMap.data()) != 0;
  std::string error;
  if (!written) error = "cannot write " + path.string() + ": " + image.message;
  png_image_free(&image);
  // Closing flushes buffered bytes, so a full disk may show up only here. An earlier libpng error
  // is kept, as it is the first cause.
  if (std::fclose(file) != 0 && error.empty())
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
  return error;
}

}  // namespace

std::string writeScreenPng(const Machine& machine, const std::filesystem::path& path) {
  const Screen& screen = machine.screenBuffer();
  // A graphics mode whose buffer does not match its dimensions falls through to the text picture,
  // so libpng never reads past the pixels.
  if (machine.screenMode() != 0 && screen.width > 0 && screen.height > 0 &&
      screen.pixels.size() == static_cast<size_t>(screen.width) * screen.height) {
    Picture picture;
    picture.width = screen.width;
    picture.height = screen.height;
    picture.colours = machine.screenMode() == 13 ? 256 : 16;
    picture.palette = picture.colours == 256 ? &palette256() : &palette16();
    // A colour-mapped picture must not name entries beyond its map.
    std::vector<uint8_t> masked;
    picture.pixels = screen.pixels.data();
    if (picture.colours == 16) {
      masked.resize(screen.pixels.size());
      // Index 0x1F becomes 15, for example. The copy leaves the machine's screen untouched.
      for (size_t i = 0; i < masked.size(); ++i) masked[i] = screen.pixels[i] & 0x0F;
      picture.pixels = masked.data();
    }
    return writePicture(picture, path);
  }
  const Console& console = machine.console();
  std::vector<uint8_t> pixels = drawCells(console);
  Picture picture;
  picture.width = console.columns * kCellWidth;
  picture.height = console.rows * kCellHeight;
  // The default of 16 colours fits, since drawCells yields indices from 0 to 15.
  picture.pixels = pixels.data();
  picture.palette = &palette16();
  return writePicture(picture, path);
}

std::string textScreenUtf8(const Machine& machine) {
  const Console& console = machine.console();
  std::string text, row;
  for (int r = 0; r < console.rows; ++r) {
    row.clear();
    for (int c = 0; c < console.columns; ++c)
      row.push_back(static_cast<char>(console.cell(r, c).character));
    // The explicit length keeps the NUL in the set, so cells holding 0 count as blanks. "AB"
    // followed by blanks gives end 1 and keeps two characters; a wholly blank row gives npos and
    // becomes an empty line.
    size_t end = row.find_last_not_of(std::string_view(" \0", 2));
    row.resize(end == std::string::npos ? 0 : end + 1);
    text += cp437ToUtf8(row, true);
    text += '\n';
  }
  return text;
}

}  // namespace vecfont
