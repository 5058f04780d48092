// Vector PDF pages of a Drawing, drawn by Cairo, and Cairo's picture of it, the reference that
// the PNG writer (drawing_png.h) is held to. Cairo is loaded when the first such file is made,
// not when the program starts: a program that writes SVG, PNG or plotter files pays nothing
// for it, and one on a machine without Cairo still runs and is told why a PDF cannot be made.
//
//   std::string problem = vecfont::writeDrawingPdf(drawing, "label.pdf");
#pragma once

#include <filesystem>
#include <string>

#include "vecfont/writers/drawing.h"
#include "vecfont/writers/drawing_png.h"

namespace vecfont {

// Whether Cairo can be loaded here (loading it if it is not yet).
bool cairoAvailable();

// Cairo's PNG (RGBA, 8 bits a channel) of the drawing at `dpi` pixels an inch, of the size
// drawingPixelSize gives, strokes of the pen width with round caps and joins, transparent
// where the drawing has no background. `png` receives the file's bytes. Returns an empty
// string, or what failed: Cairo missing, drawingPixelSize's problem, a failure of Cairo's.
std::string cairoDrawingPng(const Drawing& drawing, double dpi, std::string& png);

// A PDF of one page of the drawing's size, its polylines as vector strokes. As drawingPng; a
// drawing beyond kDrawingPdfMaxSideMm is refused, naming its size, since the page would cut it.
inline constexpr double kDrawingPdfMaxSideMm = 14400 * 25.4 / 72;  // 200 inches
std::string drawingPdf(const Drawing& drawing, std::string& pdf);

// drawingPdf written through writeFile: whole or not at all.
std::string writeDrawingPdf(const Drawing& drawing, const std::filesystem::path& path);

}  // namespace vecfont
