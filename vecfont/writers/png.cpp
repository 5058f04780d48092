// PNG pictures of the screen (libpng's simplified writer, colour-mapped), and the text screen
// as UTF-8.
#include "vecfont/writers/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "vecfont/services/screen_image.h"
#include "vecfont/services/cp437.h"
#include "vecfont/writers/file.h"

namespace vecfont {

namespace {

struct Picture {
  int width = 0, height = 0;
  int colours = 16;                 // palette entries written
  const uint8_t* pixels = nullptr;  // width*height palette indices
  const std::array<Rgb, 256>* palette = nullptr;
};

// Encodes `image` (its header filled in) into `out`; empty on success, else libpng's reason.
std::string encode(png_image& image, const void* pixels, const void* colourMap, std::string& out) {
  png_alloc_size_t size = 0;
  std::string error;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colourMap)) {
    error = image.message;
  } else {
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colourMap))
      error = image.message;
    else
      out.resize(size);
  }
  png_image_free(&image);
  return error;
}

std::string writePicture(const Picture& picture, const std::filesystem::path& path) {
  std::vector<png_color> colourMap(static_cast<size_t>(picture.colours));
  for (size_t i = 0; i < colourMap.size(); ++i)
    colourMap[i] = {(*picture.palette)[i].r, (*picture.palette)[i].g, (*picture.palette)[i].b};
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(picture.colours);
  std::string bytes;
  if (std::string error = encode(image, picture.pixels, colourMap.data(), bytes); !error.empty())
    return "cannot write " + path.string() + ": " + error;
  return writeFile(path, bytes);
}

}  // namespace

std::string encodePng(const RgbaImage& rgba, std::string& out) {
  if (rgba.width <= 0 || rgba.height <= 0 ||
      rgba.rgba.size() != static_cast<size_t>(rgba.width) * rgba.height * 4)
    return "the image has no pixels";
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(rgba.width);
  image.height = static_cast<png_uint_32>(rgba.height);
  image.format = PNG_FORMAT_RGBA;
  return encode(image, rgba.rgba.data(), nullptr, out);
}

std::string encodePng(const RgbImage& rgb, std::string& out) {
  if (rgb.width <= 0 || rgb.height <= 0 ||
      rgb.rgb.size() != static_cast<size_t>(rgb.width) * rgb.height * 3)
    return "the image has no pixels";
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(rgb.width);
  image.height = static_cast<png_uint_32>(rgb.height);
  image.format = PNG_FORMAT_RGB;
  return encode(image, rgb.rgb.data(), nullptr, out);
}

std::string writeRgbaPng(const RgbaImage& image, const std::filesystem::path& path) {
  std::string bytes;
  if (std::string error = encodePng(image, bytes); !error.empty())
    return "cannot write " + path.string() + ": " + error;
  return writeFile(path, bytes);
}

std::string writeRgbPng(const RgbImage& image, const std::filesystem::path& path) {
  std::string bytes;
  if (std::string error = encodePng(image, bytes); !error.empty())
    return "cannot write " + path.string() + ": " + error;
  return writeFile(path, bytes);
}

std::string writeRgbaPng(const RgbaImage& image, std::FILE* stream, const std::string& name) {
  std::string bytes;
  if (std::string error = encodePng(image, bytes); !error.empty())
    return "cannot write " + name + ": " + error;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() || std::fflush(stream) != 0)
    return "cannot write " + name + ": " + std::strerror(errno);
  return {};
}

std::string writeScreenPng(const Machine& machine, const std::filesystem::path& path) {
  IndexedImage image;
  renderScreen(machine, image);
  Picture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.colours = machine.screenMode() == 0 ? 16 : machine.screenBuffer().colours;
  picture.pixels = image.pixels.data();
  picture.palette = &image.palette;
  return writePicture(picture, path);
}

std::string textScreenUtf8(const Machine& machine) {
  const Console& console = machine.console();
  std::string text, row;
  for (int r = 0; r < console.rows; ++r) {
    row.clear();
    for (int c = 0; c < console.columns; ++c)
      row.push_back(static_cast<char>(console.cell(r, c).character));
    size_t end = row.find_last_not_of(std::string_view(" \0", 2));
    row.resize(end == std::string::npos ? 0 : end + 1);
    text += cp437ToUtf8(row, true);
    text += '\n';
  }
  return text;
}

}  // namespace vecfont
