// Pictures of a machine's screen as SVG, made from its stroke log (strokes.h): lines as 1-pixel
// paths with round caps and joins at the pen's full precision, filled areas as shapes, console
// text as the console font's pixels, each in its palette colour. A 320x200 screen keeps the
// 4:3 shape it has on a monitor (its pixels are taller than wide).
//
//   vecfont::StrokeLog log;
//   vecfont::Machine m({.strokeLog = &log});
//   ...
//   std::string problem = vecfont::writeScreenSvg(m, log, "page.svg");
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "vecfont/services/machine.h"
#include "vecfont/services/strokes.h"

namespace vecfont {

struct SvgOptions {
  // The part of the screen shown, in screen pixels, edges included; an empty rectangle (the
  // default): the whole screen.
  ClipRect crop;
  // The colour of each attribute; nullptr: the screen's palette.
  const std::array<Rgb, 256>* palette = nullptr;
  // An attribute that is see-through (the picture has no background, and what is drawn in it
  // is left out); -1: none.
  int transparent = -1;
  // The document's width and height in millimetres at this many a screen pixel, as the plotter
  // files have them (the viewBox stays in pixels); 0: in pixels.
  double millimetresPerPixel = 0.25;
};

// The SVG document of the current screen. In a graphics mode it is drawn from `log`, which
// must have been the machine's stroke log since its last SCREEN; in mode 0 from the text
// cells (640x400, the 8x16 console font, attribute colours), as the PNG pictures show it.
std::string screenSvg(const Machine& machine, const StrokeLog& log, const SvgOptions& options = {});

// Writes screenSvg to `path`. Returns an empty string on success, else what went wrong, naming
// the path; a log that left fills out (StrokeLog::droppedRuns) is refused, nothing written.
std::string writeScreenSvg(const Machine& machine, const StrokeLog& log,
                           const std::filesystem::path& path, const SvgOptions& options = {});

// Formats a length in 1/256 pixel as the shortest exact decimal ("100.5", "-3.00390625").
std::string svgNumber(int32_t value);

}  // namespace vecfont
