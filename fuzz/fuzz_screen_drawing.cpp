// Fuzzes the screen's drawing made from the stroke log and the plotter files of it: any DRAW
// macro in either graphics mode, with and without fills, on paper of any colour; no crash, hang
// or undefined behaviour; every point lies on the page; no piece is drawn twice; the ordering
// keeps every piece; both plotter files are made.
//
// Input: byte 0 the mode (bit 0: 13 else 12), fills too (bit 1), the paper's attribute (bits
// 4..7), then the macro.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "vecfont/services/machine.h"
#include "vecfont/services/strokes.h"
#include "vecfont/writers/drawing_plotter.h"
#include "vecfont/writers/pen_order.h"
#include "vecfont/writers/plotter.h"

namespace {

using namespace vecfont;

constexpr uint64_t kFuzzWorkLimit = uint64_t{1} << 20;

using Piece = std::tuple<uint8_t, uint8_t, uint8_t, double, double, double, double>;

std::vector<Piece> pieces(const Drawing& d) {
  std::vector<Piece> out;
  for (const Polyline& line : d.lines) {
    const Rgb c = line.colour;
    if (line.points.size() == 1)
      out.emplace_back(c.r, c.g, c.b, line.points[0].x, line.points[0].y, line.points[0].x,
                       line.points[0].y);
    for (size_t i = 1; i < line.points.size(); ++i) {
      PagePoint a = line.points[i - 1], b = line.points[i];
      if (std::tie(b.x, b.y) < std::tie(a.x, a.y)) std::swap(a, b);
      out.emplace_back(c.r, c.g, c.b, a.x, a.y, b.x, b.y);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  StrokeLog log;
  MachineConfig config;
  config.workLimit = kFuzzWorkLimit;
  config.strokeLog = &log;
  Machine m(config);
  m.screen(data[0] & 1 ? 13 : 12);
  try {
    m.draw(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  } catch (const BasicError& e) {
    if (!fuzzing::isDrawingError(e.number())) std::abort();
  }
  ScreenDrawingOptions options;
  options.raster = data[0] & 2;
  options.paper = data[0] >> 4;
  const Drawing d = screenDrawing(m, log, options);
  for (const Polyline& line : d.lines) {
    if (line.points.empty()) std::abort();
    for (const PagePoint& p : line.points)
      if (!(p.x >= 0 && p.y >= 0 && p.x <= d.width && p.y <= d.height)) std::abort();
  }
  // Each piece once: no segment appears twice.
  const std::vector<Piece> all = pieces(d);
  if (std::adjacent_find(all.begin(), all.end()) != all.end()) std::abort();
  PenTravel travel;
  const Drawing ordered = orderForPlotter(d, {}, &travel);
  if (travel.ordered > travel.drawingOrder + 1e-9) std::abort();
  if (pieces(ordered) != all) std::abort();
  if (!hpglOfDrawing(d).error.empty() || !gcodeOfDrawing(d).error.empty()) std::abort();
  return 0;
}
