// Anti-aliased PNG pictures and vector PDF pages of a Drawing, drawn by Cairo. Cairo is loaded
// when the first such file is made, not when the program starts: a program that writes SVG
// or plotter files pays nothing for it, and one on a machine without Cairo still runs and is
// told why a PNG or PDF cannot be made.
//
//   std::string problem = vecfont::writeDrawingPng(drawing, 96, "label.png");
//   if (problem.empty()) problem = vecfont::writeDrawingPdf(drawing, "label.pdf");
#pragma once

#include <filesystem>
#include <string>

#include "vecfont/writers/drawing.h"

namespace vecfont {

// The most pixels of a PNG, and of one side (Cairo's own limit).
inline constexpr long kDrawingPngMaxSide = 32767;
inline constexpr long kDrawingPngMaxPixels = 1L << 26;

// Whether Cairo can be loaded here (loading it if it is not yet).
bool cairoAvailable();

// A PNG (RGBA, 8 bits a channel) of the drawing at `dpi` pixels an inch: the page rounded up
// to whole pixels, strokes of the pen width with round caps and joins, transparent where the
// drawing has no background. `png` receives the file's bytes. Returns an empty string, or
// what failed: Cairo missing, a dpi that is not a number from 1 to 10000, a picture beyond
// kDrawingPngMaxSide or kDrawingPngMaxPixels (naming its size), a failure of Cairo's.
std::string drawingPng(const Drawing& drawing, double dpi, std::string& png);

// A PDF of one page of the drawing's size, its polylines as vector strokes. As drawingPng; a
// drawing beyond kDrawingPdfMaxSideMm is refused, naming its size, since the page would cut it.
inline constexpr double kDrawingPdfMaxSideMm = 14400 * 25.4 / 72;  // 200 inches
std::string drawingPdf(const Drawing& drawing, std::string& pdf);

// drawingPng or drawingPdf written through writeFile: whole or not at all.
std::string writeDrawingPng(const Drawing& drawing, double dpi, const std::filesystem::path& path);
std::string writeDrawingPdf(const Drawing& drawing, const std::filesystem::path& path);

}  // namespace vecfont
