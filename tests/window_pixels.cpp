// window_pixels A.png B.png: exit 0 when both pictures have the same size and the same RGB
// pixels (whatever their PNG encoding), else say where they differ and exit 1.
#include <png.h>

#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_pixels A.png B.png\n");
    return 2;
  }
  png_image a, b;
  std::vector<unsigned char> pa, pb;
  if (!load(argv[1], a, pa) || !load(argv[2], b, pb)) return 2;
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
