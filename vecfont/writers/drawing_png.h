// Anti-aliased PNG pictures of a Drawing: strokes of the pen's width with round caps and joins,
// rasterised by AGG (linked statically: nothing to load at start) and encoded by the PNG writer
// (libpng, loaded with the first picture). A label costs its process no more than libpng.
//
//   std::string problem = vecfont::writeDrawingPng(drawing, 96, "label.png");
//   if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
#pragma once

#include <filesystem>
#include <string>

#include "vecfont/services/screen_image.h"
#include "vecfont/writers/drawing.h"

namespace vecfont {

// The most pixels of a picture of a drawing, and of one side.
inline constexpr long kDrawingPngMaxSide = 32767;
inline constexpr long kDrawingPngMaxPixels = 1L << 26;

// The picture's size at `dpi` pixels an inch: the page rounded up to whole pixels, at least
// 1x1 (a page side that is no positive number counts as 0). Returns an empty string, or why
// there is no picture: a dpi that is not a number from 1 to 10000, or a picture beyond
// kDrawingPngMaxSide or kDrawingPngMaxPixels (naming its size in pixels).
std::string drawingPixelSize(const Drawing& drawing, double dpi, int& width, int& height);

// The drawing in RGBA (not premultiplied) at `dpi`, reusing `image`'s storage: transparent
// where the drawing has no background, each run of polylines of one colour covering what it
// covers once (where strokes of a colour cross, it is not painted twice). A lone point, or a
// polyline whose points all coincide, is a disc of the pen's width; points that are no numbers
// are left out; a pen that is no finite positive number draws nothing. Returns drawingPixelSize's
// problem, or an empty string.
std::string drawingRgba(const Drawing& drawing, double dpi, RgbaImage& image);

// drawingRgba encoded as PNG into `png` (PngEffort::fast: colour-mapped when it can be). Returns an
// empty string, or what failed, starting "cannot draw a PNG: " or "cannot encode a PNG: ".
std::string drawingPng(const Drawing& drawing, double dpi, std::string& png);

// drawingPng written through writeFile: whole or not at all.
std::string writeDrawingPng(const Drawing& drawing, double dpi, const std::filesystem::path& path);

}  // namespace vecfont
