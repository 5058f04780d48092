// SVG path data flattened into polylines: every command of the path language (M L H V C S Q T
// A Z, absolute and relative), curves and arcs replaced by chords within a stated tolerance.
//
//   std::size_t budget = 100000;
//   auto lines = vecfont::fontkit::flattenPath("M0 0 h10 a5 5 0 0 1 0 10z", 0.01, budget);
//
// Errors are PathError, whose what() says what is wrong and where ("at byte 12: ...").
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace vecfont::fontkit {

struct PathPoint {
  double x = 0, y = 0;  // the path's own units and axes
};

class PathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The largest magnitude of a number in path data: beyond it the data is refused.
inline constexpr double kMaxPathNumber = 1e6;
// The most chords one curve or arc becomes, whatever its size.
inline constexpr int kMaxCurveChords = 1024;

// The subpaths of `d` as polylines (a subpath closed by Z ends at its start again). Each chord
// strays from its curve or arc by at most `tolerance` (> 0). Every point made is counted
// against `pointBudget`, which the call lowers; running out is a PathError. NaN, infinity and
// numbers beyond kMaxPathNumber are refused; an arc with a radius of 0 is a line, as SVG has it.
std::vector<std::vector<PathPoint>> flattenPath(std::string_view d, double tolerance,
                                                std::size_t& pointBudget);

}  // namespace vecfont::fontkit
