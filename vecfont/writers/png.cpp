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

namespace vecfont {

namespace {

struct Picture {
  int width = 0, height = 0;
  int colours = 16;                 // palette entries written
  const uint8_t* pixels = nullptr;  // width*height palette indices
  const std::array<Rgb, 256>* palette = nullptr;
};

std::string writePicture(const Picture& picture, const std::filesystem::path& path) {
  std::vector<png_color> colourMap(static_cast<size_t>(picture.colours));
  for (size_t i = 0; i < colourMap.size(); ++i)
    colourMap[i] = {(*picture.palette)[i].r, (*picture.palette)[i].g, (*picture.palette)[i].b};

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return "cannot write " + path.string() + ": " + std::strerror(errno);

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(picture.colours);
  const bool written =
      png_image_write_to_stdio(&image, file, 0, picture.pixels, 0, colourMap.data()) != 0;
  std::string error;
  if (!written) error = "cannot write " + path.string() + ": " + image.message;
  png_image_free(&image);
  if (std::fclose(file) != 0 && error.empty())
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
  return error;
}

std::string writeRgba(const RgbaImage& rgba, std::FILE* file, const std::string& name) {
  if (rgba.width <= 0 || rgba.height <= 0 ||
      rgba.rgba.size() != static_cast<size_t>(rgba.width) * rgba.height * 4)
    return "cannot write " + name + ": the image has no pixels";
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(rgba.width);
  image.height = static_cast<png_uint_32>(rgba.height);
  image.format = PNG_FORMAT_RGBA;
  const bool written = png_image_write_to_stdio(&image, file, 0, rgba.rgba.data(), 0, nullptr) != 0;
  std::string error;
  if (!written) error = "cannot write " + name + ": " + image.message;
  png_image_free(&image);
  return error;
}

}  // namespace

std::string writeRgbaPng(const RgbaImage& image, const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return "cannot write " + path.string() + ": " + std::strerror(errno);
  std::string error = writeRgba(image, file, path.string());
  if (std::fclose(file) != 0 && error.empty())
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
  return error;
}

std::string writeRgbaPng(const RgbaImage& image, std::FILE* stream, const std::string& name) {
  std::string error = writeRgba(image, stream, name);
  if (std::fflush(stream) != 0 && error.empty())
    error = "cannot write " + name + ": " + std::strerror(errno);
  return error;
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
