// PNG pictures of the screen (libpng's simplified writer, colour-mapped), and the text screen
// as UTF-8. libpng is loaded at run time (dlopen) by the first picture, so that the commands that
// write none do not pay for loading it at start.
#include "vecfont/writers/png.h"

#include <dlfcn.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vecfont/services/cp437.h"
#include "vecfont/services/screen_image.h"
#include "vecfont/writers/file.h"

namespace vecfont {

namespace {

struct Picture {
  int width = 0, height = 0;
  int colours = 16;                 // palette entries written
  const uint8_t* pixels = nullptr;  // width*height palette indices
  const std::array<Rgb, 256>* palette = nullptr;
};

// The two functions of libpng the writer uses, loaded once for the rest of the process. Empty
// `error`: loaded.
struct PngLibrary {
  decltype(&::png_image_write_to_memory) writeToMemory = nullptr;
  decltype(&::png_image_free) free = nullptr;
  std::string error;
};

const PngLibrary& pngLibrary() {
  static const PngLibrary loaded = [] {
    PngLibrary out;
    // The library of the headers compiled against: the same interface version.
    const std::string name = "libpng" + std::to_string(PNG_LIBPNG_VER_DLLNUM) + ".so." +
                             std::to_string(PNG_LIBPNG_VER_SONUM);
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* reason = dlerror();
      out.error = std::string("libpng cannot be loaded (") + (reason ? reason : "no reason given") +
                  "); install libpng16-16";
      return out;
    }
    out.writeToMemory = reinterpret_cast<decltype(&::png_image_write_to_memory)>(
        dlsym(handle, "png_image_write_to_memory"));
    out.free = reinterpret_cast<decltype(&::png_image_free)>(dlsym(handle, "png_image_free"));
    if (!out.writeToMemory || !out.free)
      out.error = "the libpng library lacks its simplified writer";
    return out;
  }();
  return loaded;
}

// Encodes `image` (its header filled in) into `out`; empty on success, else libpng's reason.
std::string encode(png_image& image, const void* pixels, const void* colourMap, std::string& out) {
  const PngLibrary& png = pngLibrary();
  if (!png.error.empty()) return png.error;
  // One pass into room for a quarter of the raw pixels, which pictures of text and screens
  // need much less than; only a picture that needs more is encoded again, into what it needs.
  const png_alloc_size_t raw = PNG_IMAGE_DATA_SIZE(image);
  png_alloc_size_t size = raw / 4 + 4096;
  out.resize(size);
  std::string error;
  if (!png.writeToMemory(&image, out.data(), &size, 0, pixels, 0, colourMap)) {
    if (size <= out.size()) {
      error = image.message;
    } else {
      out.resize(size);
      if (!png.writeToMemory(&image, out.data(), &size, 0, pixels, 0, colourMap))
        error = image.message;
    }
  }
  out.resize(error.empty() ? size : 0);
  png.free(&image);
  return error;
}

// Encodes `width` x `height` pixels of `format` (a colour map of `colours` entries for the
// colour-mapped format) into `out`; empty on success, else the reason.
std::string encodePixels(int width, int height, png_uint_32 format, const void* pixels,
                         const void* colourMap, int colours, std::string& out,
                         PngEffort effort = PngEffort::compact) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  image.colormap_entries = static_cast<png_uint_32>(colours);
  if (effort == PngEffort::fast) image.flags |= PNG_IMAGE_FLAG_FAST;
  return encode(image, pixels, colourMap, out);
}

// Encodes a picture with encodePng and writes it through writeFile.
template <class Image>
std::string encodeAndWrite(const Image& image, const std::filesystem::path& path) {
  std::string bytes;
  if (std::string error = encodePng(image, bytes); !error.empty())
    return "cannot write " + path.string() + ": " + error;
  return writeFile(path, bytes);
}

std::string writePicture(const Picture& picture, const std::filesystem::path& path) {
  std::vector<png_color> colourMap(static_cast<size_t>(picture.colours));
  for (size_t i = 0; i < colourMap.size(); ++i)
    colourMap[i] = {(*picture.palette)[i].r, (*picture.palette)[i].g, (*picture.palette)[i].b};
  std::string bytes;
  if (std::string error = encodePixels(picture.width, picture.height, PNG_FORMAT_RGB_COLORMAP,
                                       picture.pixels, colourMap.data(), picture.colours, bytes);
      !error.empty())
    return "cannot write " + path.string() + ": " + error;
  return writeFile(path, bytes);
}

// The pixels of `rgba` (`count` of them, 4 bytes each) as indices into a colour map of their
// distinct values, when they have at most 256: the map's entries (RGBA, 4 bytes each, in the
// order the pixels first show them) into `colourMap`, one index a pixel into `indices`. False
// when there are more values: then neither says anything.
bool colourMapped(const uint8_t* rgba, size_t count, std::vector<uint8_t>& indices,
                  std::vector<uint8_t>& colourMap) {
  // Open addressing over the pixels' 32-bit values; 1024 slots keep 256 values sparse.
  constexpr uint32_t kSlots = 1024;
  constexpr uint32_t kEmpty = 0xFFFFFFFF;  // no entry: a slot's entry number
  uint32_t keys[kSlots];
  uint32_t entryOf[kSlots];
  std::fill(std::begin(entryOf), std::end(entryOf), kEmpty);
  uint32_t values[256];
  uint32_t entries = 0;
  indices.resize(count);
  auto at = [rgba](size_t i) {
    uint32_t value;
    std::memcpy(&value, rgba + i * 4, 4);
    return value;
  };
  // Run by run: most of a label is long runs of its page.
  for (size_t i = 0; i < count;) {
    const uint32_t value = at(i);
    uint32_t slot = (value * 2654435761u) >> 22;
    while (entryOf[slot] != kEmpty && keys[slot] != value) slot = (slot + 1) & (kSlots - 1);
    if (entryOf[slot] == kEmpty) {
      if (entries == 256) return false;
      keys[slot] = value;
      entryOf[slot] = entries;
      values[entries++] = value;
    }
    size_t end = i + 1;
    while (end < count && at(end) == value) ++end;
    std::memset(&indices[i], static_cast<int>(entryOf[slot]), end - i);
    i = end;
  }
  colourMap.resize(static_cast<size_t>(entries) * 4);
  std::memcpy(colourMap.data(), values, colourMap.size());
  return true;
}

}  // namespace

std::string encodePng(const RgbaImage& rgba, std::string& out, PngEffort effort) {
  if (rgba.width <= 0 || rgba.height <= 0 ||
      rgba.rgba.size() != static_cast<size_t>(rgba.width) * rgba.height * 4)
    return "the image has no pixels";
  if (effort == PngEffort::fast) {
    // A picture of a few inks on one page has few distinct pixels: a colour-mapped file of a
    // byte a pixel is a quarter of the data to compress, and decodes to the same pixels.
    std::vector<uint8_t> indices, colourMap;
    if (colourMapped(rgba.rgba.data(), rgba.rgba.size() / 4, indices, colourMap))
      return encodePixels(rgba.width, rgba.height, PNG_FORMAT_RGBA_COLORMAP, indices.data(),
                          colourMap.data(), static_cast<int>(colourMap.size() / 4), out, effort);
  }
  return encodePixels(rgba.width, rgba.height, PNG_FORMAT_RGBA, rgba.rgba.data(), nullptr, 0, out,
                      effort);
}

std::string encodePng(const RgbImage& rgb, std::string& out) {
  if (rgb.width <= 0 || rgb.height <= 0 ||
      rgb.rgb.size() != static_cast<size_t>(rgb.width) * rgb.height * 3)
    return "the image has no pixels";
  return encodePixels(rgb.width, rgb.height, PNG_FORMAT_RGB, rgb.rgb.data(), nullptr, 0, out);
}

std::string writeRgbaPng(const RgbaImage& image, const std::filesystem::path& path) {
  return encodeAndWrite(image, path);
}

std::string writeRgbPng(const RgbImage& image, const std::filesystem::path& path) {
  return encodeAndWrite(image, path);
}

std::string writeRgbaPng(const RgbaImage& image, std::FILE* stream, const std::string& name) {
  std::string bytes;
  if (std::string error = encodePng(image, bytes); !error.empty())
    return "cannot write " + name + ": " + error;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() ||
      std::fflush(stream) != 0)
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
