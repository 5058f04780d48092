// window_pixels A.png B.png: exit 0 when both pictures have the same size and the same RGB
// pixels (whatever their PNG encoding), else say where they differ and exit 1.
// window_pixels --window WINDOW.xwd PAGE.png: the same for a window as xwd captured it (32 bits
// a pixel) against a page enlarged to the window's size by whole multiples.
// window_pixels --fullscreen WINDOW.xwd PAGE.png: a window that covers the screen against the
// page enlarged by the largest whole multiple that fits, centred on black.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

bool load(const char* path, png_image& image, std::vector<unsigned char>& pixels) {
  image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    std::fprintf(stderr, "%s: %s\n", path, image.message);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "%s: %s\n", path, image.message);
    return false;
  }
  return true;
}

uint32_t field(const std::vector<unsigned char>& file, size_t index) {
  const unsigned char* p = &file[index * 4];
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// An xwd dump of a TrueColor window (ZPixmap, 32 bits a pixel) as RGB.
bool loadXwd(const char* path, png_image& image, std::vector<unsigned char>& pixels) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), {});
  if (file.size() < 100 || field(file, 1) != 7 || field(file, 2) != 2 || field(file, 11) != 32) {
    std::fprintf(stderr, "%s: not a 32-bit ZPixmap xwd file\n", path);
    return false;
  }
  const uint32_t header = field(file, 0), width = field(file, 4), height = field(file, 5);
  const uint32_t lsbFirst = field(file, 7) == 0, bytesPerLine = field(file, 12);
  const uint32_t masks[3] = {field(file, 14), field(file, 15), field(file, 16)};
  const size_t data = header + size_t{field(file, 19)} * 12;
  if (file.size() < data + size_t{bytesPerLine} * height) {
    std::fprintf(stderr, "%s: truncated\n", path);
    return false;
  }
  image = {};
  image.width = width;
  image.height = height;
  pixels.resize(size_t{width} * height * 3);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = &file[data + size_t{y} * bytesPerLine + x * 4];
      const uint32_t v =
          lsbFirst ? (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0])
                   : (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
      for (int c = 0; c < 3; ++c) {
        uint32_t mask = masks[c], shift = 0;
        while (mask && !(mask & 1)) mask >>= 1, ++shift;
        pixels[(size_t{y} * width + x) * 3 + c] = static_cast<unsigned char>((v >> shift) & 0xFF);
      }
    }
  return true;
}

// The page enlarged by whole multiples to width x height.
bool enlarge(png_image& image, std::vector<unsigned char>& pixels, uint32_t width,
             uint32_t height) {
  if (width % image.width || height % image.height) {
    std::fprintf(stderr, "the window %ux%u is no whole multiple of the page %ux%u\n", width, height,
                 image.width, image.height);
    return false;
  }
  const uint32_t fx = width / image.width, fy = height / image.height;
  std::vector<unsigned char> big(size_t{width} * height * 3);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        big[(size_t{y} * width + x) * 3 + c] =
            pixels[(size_t{y / fy} * image.width + x / fx) * 3 + c];
  pixels.swap(big);
  image.width = width;
  image.height = height;
  return true;
}

// The page enlarged by the largest whole multiple that fits width x height, centred on black.
bool letterbox(png_image& image, std::vector<unsigned char>& pixels, uint32_t width,
               uint32_t height) {
  const uint32_t f = std::min(width / image.width, height / image.height);
  if (f == 0) {
    std::fprintf(stderr, "the window %ux%u is smaller than the page %ux%u\n", width, height,
                 image.width, image.height);
    return false;
  }
  const uint32_t left = (width - image.width * f) / 2, top = (height - image.height * f) / 2;
  std::vector<unsigned char> big(size_t{width} * height * 3, 0);
  for (uint32_t y = 0; y < image.height * f; ++y)
    for (uint32_t x = 0; x < image.width * f; ++x)
      for (int c = 0; c < 3; ++c)
        big[(size_t{y + top} * width + x + left) * 3 + c] =
            pixels[(size_t{y / f} * image.width + x / f) * 3 + c];
  pixels.swap(big);
  image.width = width;
  image.height = height;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool window = argc == 4 && std::string_view(argv[1]) == "--window";
  const bool fullscreen = argc == 4 && std::string_view(argv[1]) == "--fullscreen";
  if (argc != 3 && !window && !fullscreen) {
    std::fprintf(stderr,
                 "usage: window_pixels A.png B.png | --window WINDOW.xwd PAGE.png | "
                 "--fullscreen WINDOW.xwd PAGE.png\n");
    return 2;
  }
  png_image a, b;
  std::vector<unsigned char> pa, pb;
  if (window || fullscreen) {
    if (!loadXwd(argv[2], a, pa) || !load(argv[3], b, pb)) return 2;
    if (!(window ? enlarge : letterbox)(b, pb, a.width, a.height)) return 2;
  } else if (!load(argv[1], a, pa) || !load(argv[2], b, pb)) {
    return 2;
  }
  if (a.width != b.width || a.height != b.height) {
    std::fprintf(stderr, "sizes differ: %ux%u and %ux%u\n", a.width, a.height, b.width, b.height);
    return 1;
  }
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < pa.size(); i += 3)
    if (pa[i] != pb[i] || pa[i + 1] != pb[i + 1] || pa[i + 2] != pb[i + 2])
      if (differing++ == 0) first = i / 3;
  if (differing) {
    std::fprintf(stderr, "%zu pixels differ, the first at (%zu,%zu)\n", differing, first % a.width,
                 first / a.width);
    return 1;
  }
  std::printf("%ux%u, identical pixels\n", a.width, a.height);
  return 0;
}
