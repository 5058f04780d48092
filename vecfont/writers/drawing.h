// A drawing: polylines on a page in millimetres, each in one colour, in the order they were
// made. The typesetting engine makes them, the stroke log can be turned into one, and every
// writer (SVG, PDF, PNG, HPGL, G-code) takes one whole.
#pragma once

#include <optional>
#include <vector>

#include "vecfont/services/screen.h"

namespace vecfont {

// A point on the page: millimetres from its top left corner, y down.
struct PagePoint {
  double x = 0, y = 0;
  friend bool operator==(const PagePoint&, const PagePoint&) = default;
};

// One pen-down stroke. A single point is a dot (a full stop drawn as a zero-length line).
struct Polyline {
  std::vector<PagePoint> points;
  Rgb colour{0, 0, 0};
};

struct Drawing {
  double width = 0, height = 0;   // the page, millimetres
  double penWidth = 0.35;         // the stroke's width, millimetres
  std::vector<Polyline> lines;    // in drawing order
  std::optional<Rgb> background;  // none: transparent (or the paper, on a plotter)
};

}  // namespace vecfont
