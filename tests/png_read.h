// Decoding a PNG to 8-bit RGB (or RGBA) in the tests, for comparing pictures pixel by pixel.
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vecfont::pngtest {

// An RGB picture decoded from a PNG.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// An RGBA picture (straight alpha) decoded from a PNG, for pictures with see-through parts.
struct RgbaPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  uint8_t alpha(int x, int y) const { return at(x, y)[3]; }
};

// Ends a read begun on `image`: the pixels in `format` into `pixels`, the size into `picture`;
// the picture stays empty when the read fails.
template <typename P>
P finishRead(png_image& image, uint32_t format, std::vector<uint8_t> P::*pixels) {
  P picture;
  image.format = format;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    png_image_free(&image);
    return picture;
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.*pixels = std::move(bytes);
  return picture;
}

// An empty picture when the file cannot be read or decoded.
inline Picture readPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  return finishRead<Picture>(image, PNG_FORMAT_RGB, &Picture::rgb);
}

// An empty picture when the file cannot be read or decoded.
inline RgbaPicture readPngRgba(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  return finishRead<RgbaPicture>(image, PNG_FORMAT_RGBA, &RgbaPicture::rgba);
}

// The same from a PNG's bytes.
inline RgbaPicture readPngRgbaBytes(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  return finishRead<RgbaPicture>(image, PNG_FORMAT_RGBA, &RgbaPicture::rgba);
}

}  // namespace vecfont::pngtest
