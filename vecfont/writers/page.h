// Pages for drawings: the paper sizes by name, placing a drawing on a page, and cutting what
// lies beyond the page's edges, which every vector writer does before it writes.
//
//   vecfont::PageSize a4 = *vecfont::namedPage("A4");
//   vecfont::Drawing placed = vecfont::placeOnPage(drawing, a4, {20, 30});
//   vecfont::Drawing cut = vecfont::cutAtPage(placed);
#pragma once

#include <optional>
#include <string_view>

#include "vecfont/writers/drawing.h"

namespace vecfont {

// A paper size in millimetres, portrait (width <= height for the named sizes).
struct PageSize {
  double width = 0, height = 0;
};

// A3, A4, A5, A6 and letter (any case); nothing for other names.
std::optional<PageSize> namedPage(std::string_view name);

// The box around a drawing's points in page millimetres; nothing when it has none.
struct DrawingBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};
std::optional<DrawingBox> boxOf(const Drawing& drawing);

// The drawing moved so that the top left corner of its box is at `at` (millimetres from the
// page's top left), on a page of `page`'s size. A drawing with no points keeps them (none).
Drawing placeOnPage(const Drawing& drawing, PageSize page, PagePoint at);

// The drawing moved so that its box has `margin` millimetres on every side, on a page that
// size: what a drawing is written as when no page is asked for.
Drawing fitWithMargin(const Drawing& drawing, double margin);

// The parts of the drawing's strokes on its page (edges included): strokes that leave the page
// are split where they cross its edge, and dots beyond it are dropped.
Drawing cutAtPage(const Drawing& drawing);

// The part of the segment (x0,y0)-(x1,y1) inside [l, r] x [t, b] (edges included), as the
// fractions u0 <= u1 of the way from its start (Liang-Barsky); false when none of it is.
bool clipFractions(double x0, double y0, double x1, double y1, double l, double t, double r,
                   double b, double& u0, double& u1);

}  // namespace vecfont
