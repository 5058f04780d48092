// Comparing a vector picture with the screen: PNGs decoded, SVGs rasterised with rsvg-convert,
// and the comparison of lit pixels within one pixel.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "png_read.h"

namespace vecfont::svgtest {

namespace fs = std::filesystem;

using pngtest::Picture;
using pngtest::readPng;

inline bool haveRsvg() {
  return std::system("rsvg-convert --version >/dev/null 2>&1") == 0;
}

// The SVG rasterised at width x height by rsvg-convert.
inline Picture rasterise(const std::string& svg, int width, int height, const fs::path& dir,
                         const std::string& stem) {
  const fs::path in = dir / (stem + ".svg"), out = dir / (stem + ".png");
  std::ofstream(in, std::ios::binary) << svg;
  const std::string command = "rsvg-convert -w " + std::to_string(width) + " -h " +
                              std::to_string(height) + " -o '" + out.string() + "' '" +
                              in.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  return readPng(out);
}

inline bool sameColour(const uint8_t* a, const uint8_t* b) {
  return std::abs(a[0] - b[0]) <= 8 && std::abs(a[1] - b[1]) <= 8 && std::abs(a[2] - b[2]) <= 8;
}

// Where the vector picture and the screen disagree by more than one pixel, as a description
// of the first such place (empty when they agree). Only lit pixels (any colour but the
// background's) count, both ways: every lit pixel of one has a pixel of its colour within one
// pixel in the other. Where strokes of different colours overlap (or one erases another in the
// background colour) two rasterisers may let different strokes win a pixel and swallow a
// colour there entirely, so up to one lit pixel in a hundred may miss.
inline std::string disagreement(const Picture& screen, const Picture& vector) {
  if (screen.width != vector.width || screen.height != vector.height)
    return "sizes differ: " + std::to_string(vector.width) + "x" + std::to_string(vector.height);
  const int w = screen.width, h = screen.height;
  const uint8_t background[3] = {0, 0, 0};
  auto foundAround = [&](const Picture& in, int x, int y, const uint8_t* colour) {
    for (int yy = std::max(0, y - 1); yy <= std::min(h - 1, y + 1); ++yy)
      for (int xx = std::max(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx)
        if (sameColour(in.at(xx, yy), colour)) return true;
    return false;
  };
  int bad = 0, lit = 0;
  std::string first;
  auto report = [&](int x, int y, const char* what) {
    if (bad++ == 0) {
      std::ostringstream out;
      const uint8_t *s = screen.at(x, y), *v = vector.at(x, y);
      out << what << " at (" << x << "," << y << "): screen " << int(s[0]) << "," << int(s[1])
          << "," << int(s[2]) << ", vector " << int(v[0]) << "," << int(v[1]) << "," << int(v[2]);
      first = out.str();
    }
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* on = screen.at(x, y);
      const uint8_t* shown = vector.at(x, y);
      if (!sameColour(on, background)) {
        ++lit;
        if (!foundAround(vector, x, y, on)) report(x, y, "screen pixel not in the vector picture");
      }
      if (!sameColour(shown, background) && !foundAround(screen, x, y, shown))
        report(x, y, "vector pixel not on the screen");
    }
  }
  if (bad * 100 <= lit) return {};
  return std::to_string(bad) + " of " + std::to_string(lit) +
         " lit pixels disagree; the first: " + first;
}

}  // namespace vecfont::svgtest
