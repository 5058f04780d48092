// Small drawings that the writers' tests share.
#pragma once

#include <optional>

#include "vecfont/writers/drawing.h"

namespace vecfont::testing {

// A page 20 x 10 mm with a horizontal bar 1 mm thick at 5 mm from 2 mm to 18 mm.
inline Drawing bar(std::optional<Rgb> background = std::nullopt) {
  Drawing d;
  d.width = 20;
  d.height = 10;
  d.penWidth = 1;
  d.background = background;
  d.lines.push_back({{{2, 5}, {18, 5}}, {200, 0, 0}});
  return d;
}

}  // namespace vecfont::testing
