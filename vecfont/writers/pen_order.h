// The order a plotter draws a drawing's strokes in, to keep the travel with the pen up short.
// Strokes of one colour that meet end to end become one; each pen's strokes are then ordered
// from where the pen stands (nearest next end first, either direction), and the order is
// improved by reversing runs of it (2-opt with reversal) within a work bound that grows with the
// number of strokes, so the result is the same on every machine. The drawing order is improved
// the same way, and the shorter of the two kept.
//
//   vecfont::PenTravel travel;
//   vecfont::Drawing ordered = vecfont::orderForPlotter(drawing, {}, &travel);
//   // travel.ordered <= travel.drawingOrder, always
#pragma once

#include <cstddef>
#include <vector>

#include "vecfont/writers/drawing.h"

namespace vecfont {

struct PenOrderOptions {
  // false: keep the drawing order (strokes still grouped by pen, nothing joined or reversed).
  bool optimise = true;
  // Where the pen stands at the start, page millimetres; the plotter's origin is the page's
  // bottom left corner.
  std::optional<PagePoint> start;
};

// Pen-up travel in millimetres from the start through every stroke in order (the way back to the
// start not included), for three orders of the same strokes grouped by pen.
struct PenTravel {
  double drawingOrder = 0;      // as drawn
  double nearestNeighbour = 0;  // joined, then the nearest next end first, either direction
  double ordered = 0;           // what orderForPlotter returns
};

// The drawing's strokes grouped by pen (colours in the order of their first stroke), joined
// and ordered. Never more pen-up travel than the drawing order. Every segment and every dot is
// kept; no length is added (points that are not finite numbers are dropped). Cost about n log n in
// the number of strokes.
Drawing orderForPlotter(const Drawing& drawing, const PenOrderOptions& options = {},
                        PenTravel* travel = nullptr);

// The pen-up travel of `lines` in their order from `start`, millimetres.
double penUpTravel(const std::vector<Polyline>& lines, PagePoint start);

}  // namespace vecfont
