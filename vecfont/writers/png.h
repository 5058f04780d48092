// Pictures of a machine's screen as PNG files.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "vecfont/services/machine.h"
#include "vecfont/services/screen_image.h"

namespace vecfont {

// Writes the current screen at the mode's own resolution: a palette PNG of the framebuffer in
// a graphics mode (16 entries in mode 12, 256 in mode 13, the default palettes), the text cells
// drawn with the 8x16 console font in mode 0 (640x400, attribute colours). Returns an empty
// string on success, else what went wrong, naming the path.
std::string writeScreenPng(const Machine& machine, const std::filesystem::path& path);

// Writes an RGBA image as an 8-bit RGBA PNG (alpha kept), through writeFile: whole or not at
// all. Returns an empty string on success, else what went wrong, naming the path.
std::string writeRgbaPng(const RgbaImage& image, const std::filesystem::path& path);
// Writes an RGB image as an 8-bit RGB PNG.
std::string writeRgbPng(const RgbImage& image, const std::filesystem::path& path);
// How hard the encoder works: `compact` tries every row filter and compresses well, always as
// RGBA; `fast` filters no row and compresses lightly, for a picture written once and soon (a
// label), and writes a colour-mapped file (palette and transparency, 8 bits a pixel at most)
// when the picture has at most 256 distinct RGBA values, else RGBA. Either decodes to exactly
// the image's pixels.
enum class PngEffort { compact, fast };

// Encodes an image as PNG bytes into `out`. Empty on success, else the reason.
std::string encodePng(const RgbaImage& image, std::string& out,
                      PngEffort effort = PngEffort::compact);
std::string encodePng(const RgbImage& image, std::string& out);
// The same into an open stream (standard output, say), which stays open; `name` is what a
// message calls it.
std::string writeRgbaPng(const RgbaImage& image, std::FILE* stream, const std::string& name);

// The console's text cells as UTF-8: one line per row, each ended by "\n", trailing blanks
// dropped, NUL shown as a blank. In a graphics mode these are the characters PRINT wrote into
// the picture (what drawing did to them since is not seen here).
std::string textScreenUtf8(const Machine& machine);

}  // namespace vecfont
