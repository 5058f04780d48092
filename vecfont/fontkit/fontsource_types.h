// What the reader, the encoder and the outline tracer of font sources share. Private to the
// fontkit library: not installed, not for callers.
#pragma once

#include <cstddef>
#include <vector>

#include "vecfont/fontkit/fontsource.h"

namespace vecfont::fontkit::detail {

// Whether b lies on the way from a on to c, going on in a's direction.
inline bool collinearForward(Point a, Point b, Point c) {
  long cross = long(b.x - a.x) * (c.y - b.y) - long(b.y - a.y) * (c.x - b.x);
  long dot = long(b.x - a.x) * (c.x - b.x) + long(b.y - a.y) * (c.y - b.y);
  return cross == 0 && dot > 0;
}

// The outline of the unit cells under the strokes; throws CellBudget when drawing them would
// pass the budget left.
struct CellBudget {};
std::vector<Stroke> traceCells(const std::vector<Stroke>& strokes, std::size_t& cellsLeft);

}  // namespace vecfont::fontkit::detail
