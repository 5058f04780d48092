// Fuzzes the plotter writers and the pen ordering over drawings made of the input: no crash,
// hang or undefined behaviour; the ordering keeps every segment and dot of the drawing cut at
// its page, adds none, and never travels more than the drawing order; every G-code line but
// the comments of the header is a command that fits GRBL's buffer.
//
// Input: byte 0 the page (low nibble: width in 16 mm steps, high nibble: height), byte 1 the
// pens for HPGL, then strokes: a byte with the colour (low 3 bits) and the number of points
// (high 5 bits, 0: a dot), each point two signed 16-bit coordinates in 1/64 mm, so that strokes
// reach beyond every side of the page. Coordinates 0x8000 are not numbers (NaN).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "vecfont/writers/drawing_plotter.h"
#include "vecfont/writers/page.h"
#include "vecfont/writers/pen_order.h"

namespace {

using namespace vecfont;

using Piece = std::tuple<uint8_t, double, double, double, double>;

// Every segment (ends sorted) and dot, with its colour's red.
std::vector<Piece> pieces(const Drawing& d) {
  std::vector<Piece> out;
  for (const Polyline& line : d.lines) {
    std::vector<PagePoint> points;
    for (const PagePoint& p : line.points)
      if (std::isfinite(p.x) && std::isfinite(p.y) && (points.empty() || !(points.back() == p)))
        points.push_back(p);
    if (points.size() == 1)
      out.emplace_back(line.colour.r, points[0].x, points[0].y, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) {
      PagePoint a = points[i - 1], b = points[i];
      if (std::tie(b.x, b.y) < std::tie(a.x, a.y)) std::swap(a, b);
      out.emplace_back(line.colour.r, a.x, a.y, b.x, b.y);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Drawing d;
  d.width = 16.0 * (data[0] & 15) + 1, d.height = 16.0 * (data[0] >> 4) + 1;
  PlotterSettings settings;
  settings.pens = 1 + data[1] % 16;
  size_t at = 2;
  auto coordinate = [&](size_t k) {
    const auto v = static_cast<int16_t>(data[k] | (data[k + 1] << 8));
    return v == INT16_MIN ? std::numeric_limits<double>::quiet_NaN() : v / 64.0;
  };
  while (at < size) {
    const uint8_t head = data[at++];
    Polyline line;
    line.colour = Rgb{static_cast<uint8_t>((head & 7) * 30), 0, 0};
    const size_t count = std::max(1, head >> 3);
    for (size_t k = 0; k < count && at + 4 <= size; ++k, at += 4)
      line.points.push_back({coordinate(at), coordinate(at + 2)});
    d.lines.push_back(std::move(line));
  }

  const Drawing cut = cutAtPage(d);
  for (const Polyline& line : cut.lines)
    for (const PagePoint& p : line.points)
      if (!(p.x >= 0 && p.y >= 0 && p.x <= cut.width && p.y <= cut.height)) std::abort();
  for (bool optimise : {true, false}) {
    PenOrderOptions options;
    options.optimise = optimise;
    PenTravel travel;
    const Drawing ordered = orderForPlotter(cut, options, &travel);
    if (pieces(ordered) != pieces(cut)) std::abort();
    if (travel.ordered > travel.drawingOrder + 1e-9) std::abort();
  }

  const PlotterFile hpgl = hpglOfDrawing(d, settings);
  if (!hpgl.error.empty() || hpgl.penColours.size() > static_cast<size_t>(settings.pens))
    std::abort();
  settings.laserPower = data[1] & 1 ? std::optional<int>(500) : std::nullopt;
  const PlotterFile gcode = gcodeOfDrawing(d, settings);
  std::istringstream lines(gcode.text);
  for (std::string line; std::getline(lines, line);)
    if (line[0] != '(' && !gcodeLineProblem(line).empty()) std::abort();  // comments aside
  return 0;
}
