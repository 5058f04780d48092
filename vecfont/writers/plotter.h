// A machine's screen as a drawing in millimetres (drawing.h), made from its stroke log
// (strokes.h), for the vector writers (drawing_plotter.h, drawing_svg.h): what is drawn is what
// the screen shows, once.
// - A segment that a later line covers in part, in any colour, is cut to the parts still seen,
//   in the colour the screen shows; lines drawn in the paper's colour only hide. Overlaps are
//   found exactly, on the stroke log's 1/256-pixel points: collinear segments cover one another,
//   crossing lines hide no length. Retraced and repeated segments are drawn once.
// - What a later filled box (LINE ... BF, a VIEW or CLS fill of part of the screen) covers is
//   hidden; other fills hide nothing.
// - Lines are cut at their viewport and at the part of the screen shown.
// - Fills and console text only when asked, as rows of strokes through the pixel centres.
// Pixels become millimetres at one scale (0.25 mm a pixel unless told); a 320x200 screen's
// pixels are 6/5 as tall, as on a 4:3 monitor. The page is the part of the screen shown.
//
//   vecfont::Drawing drawing = vecfont::screenDrawing(machine, log, {});
//   vecfont::PlotterFile hpgl = vecfont::hpglOfDrawing(drawing);
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>

#include "vecfont/services/machine.h"
#include "vecfont/services/strokes.h"
#include "vecfont/writers/drawing.h"

namespace vecfont {

struct ScreenDrawingOptions {
  // Millimetres per screen pixel across, > 0.
  double scale = 0.25;
  // The part of the screen drawn, screen pixels, edges included; empty: the whole screen.
  ClipRect crop;
  // Also fills (P, filled boxes, CLS and VIEW in a colour other than the paper's) and console
  // text.
  bool raster = false;
  // The attribute of the paper: what is drawn in it is not drawn, but hides what it covers.
  int paper = 0;
  // The colour of each attribute; nullptr: the screen's palette.
  const std::array<Rgb, 256>* palette = nullptr;
  // With raster: the most rows of strokes the fills and console text may become, counted
  // before any is made; beyond it screenDrawing throws DrawingTooLarge. 0: no bound.
  size_t mostRasterRows = 0;
};

// The rows a plotter file's raster may hold: 2^22, as many as a file of 64 MiB (the most
// PlotterSettings::mostBytes allows unless told) holds at 16 bytes a row, about the shortest
// row either format writes; as many runs as a stroke log keeps.
inline constexpr size_t kMostRasterRows = kStrokeLogMostRuns;

// A drawing refused for its size; what() says why, with the bound.
class DrawingTooLarge : public std::length_error {
 public:
  using std::length_error::length_error;
};

// The drawing of the current screen. In text mode (no graphics), an empty drawing of the text
// screen's size. Throws DrawingTooLarge past options.mostRasterRows.
Drawing screenDrawing(const Machine& machine, const StrokeLog& log,
                      const ScreenDrawingOptions& options = {});

}  // namespace vecfont
