// The screen as a drawing: the stroke log's segments grouped by the exact line they lie on, each
// group walked from the last drawn to the first so that what a later segment covers is cut
// from the earlier ones, then the visible parts in drawing order, chained, in millimetres.
#include "vecfont/writers/plotter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "vecfont/services/console_font.h"
#include "vecfont/writers/page.h"

namespace vecfont {

namespace {

// Stroke log points are a 16-bit pen and a fraction of 1/256, well inside this; products of
// coordinates and reduced directions stay exact in 64 bits.
constexpr int64_t kFar = int64_t{1} << 30;

// A line through points of the 1/256 grid: the reduced direction (ux > 0, or ux == 0 and
// uy > 0) and uy*x - ux*y, the same for every point of it.
struct LineKey {
  int64_t ux, uy, offset;
  friend bool operator==(const LineKey&, const LineKey&) = default;
};
struct LineKeyHash {
  size_t operator()(const LineKey& k) const noexcept {
    uint64_t h = 0xcbf29ce484222325u;
    for (int64_t v : {k.ux, k.uy, k.offset}) h = (h ^ static_cast<uint64_t>(v)) * 0x100000001B3u;
    return static_cast<size_t>(h);
  }
};

struct LogSegment {
  int64_t x0, y0, x1, y1;  // 1/256 pixel, as drawn
  uint8_t colour;
  // The part inside its clip, as positions along its line (ux*x + uy*y), lo <= hi.
  double lo, hi;
  double t0;  // the position of (x0, y0)
};

struct LogDot {
  int64_t x, y;
  uint8_t colour;
};

// Disjoint covered stretches of one line, lo -> hi.
using Covered = std::map<double, double>;

// The parts of [lo, hi] that `covered` leaves free, appended to `out`.
void freeParts(const Covered& covered, double lo, double hi,
               std::vector<std::pair<double, double>>& out) {
  auto it = covered.upper_bound(lo);
  if (it != covered.begin() && std::prev(it)->second > lo) --it;
  double at = lo;
  for (; it != covered.end() && it->first < hi; ++it) {
    if (it->first > at) out.emplace_back(at, it->first);
    at = std::max(at, it->second);
  }
  if (at < hi) out.emplace_back(at, hi);
}

void cover(Covered& covered, double lo, double hi) {
  auto it = covered.upper_bound(lo);
  if (it != covered.begin() && std::prev(it)->second >= lo) --it;
  while (it != covered.end() && it->first <= hi) {
    lo = std::min(lo, it->first), hi = std::max(hi, it->second);
    it = covered.erase(it);
  }
  covered.emplace(lo, hi);
}

// The rows of strokes the raster makes of the log's fills, boxes and console text: one a row of
// a box, one a run of a fill, one a run of lit pixels in a row of a character.
size_t rasterRows(const StrokeLog& log) {
  size_t rows = 0;
  for (const StrokeItem& item : log.items()) {
    switch (item.kind) {
      case StrokeItem::Box:
        rows += static_cast<size_t>(std::max(0, item.box.bottom - item.box.top + 1));
        break;
      case StrokeItem::Area: rows += item.count; break;
      case StrokeItem::Text:
        for (uint32_t k = 0; k < item.count; ++k) {
          const uint8_t* glyph =
              consoleGlyph(static_cast<uint8_t>(log.text()[item.first + k]), item.cellHeight);
          for (int y = 0; y < item.cellHeight; ++y)
            for (int x = 0; x < 8; ++x)
              rows += (glyph[y] & (0x80 >> x)) && (x == 0 || !(glyph[y] & (0x80 >> (x - 1))));
        }
        break;
      case StrokeItem::Polyline: break;
    }
  }
  return rows;
}

}  // namespace

Drawing screenDrawing(const Machine& machine, const StrokeLog& log,
                      const ScreenDrawingOptions& options) {
  const Screen& screen = machine.screenBuffer();
  const bool text = machine.screenMode() == 0 || screen.width <= 0;
  const int width = text ? machine.console().columns * 8 : screen.width;
  const int height = text ? machine.console().rows * 16 : screen.height;
  ClipRect view = options.crop;
  if (view.right < view.left || view.bottom < view.top) view = {0, 0, width - 1, height - 1};
  const double sx = options.scale, sy = options.scale * (screen.mode == 13 ? 1.2 : 1.0);
  Drawing drawing;
  drawing.width = (view.right - view.left + 1) * sx;
  drawing.height = (view.bottom - view.top + 1) * sy;
  drawing.penWidth = options.scale;  // a line on the screen is a pixel wide
  if (text) return drawing;
  if (options.raster && options.mostRasterRows) {
    const size_t rows = rasterRows(log) + log.droppedRuns();
    if (rows > options.mostRasterRows)
      throw DrawingTooLarge("--raster would draw the fills and text as " + std::to_string(rows) +
                            " rows of strokes, more than a plotter file may hold (" +
                            std::to_string(options.mostRasterRows) + ")");
  }
  const std::array<Rgb, 256>& palette = options.palette ? *options.palette : screen.palette;
  auto colourOf = [&](uint8_t attribute) {
    return palette[screen.colours == 16 ? attribute & 0x0F : attribute];
  };

  // Every segment and dot in drawing order.
  std::vector<LogSegment> segments;
  std::vector<LogDot> dots;
  std::vector<std::pair<bool, uint32_t>> order;  // (is a dot, index), in drawing order
  // Filled boxes, 1/256 pixel, and how many segments and dots were drawn before each.
  struct Cover {
    double left, top, right, bottom;
    size_t after;
  };
  std::vector<Cover> boxes;
  auto addSegment = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint8_t colour,
                        const ClipRect& clip) {
    if (std::llabs(x0) > kFar || std::llabs(y0) > kFar || std::llabs(x1) > kFar ||
        std::llabs(y1) > kFar)
      return;
    const double l = std::max(clip.left, view.left) * 256.0,
                 t = std::max(clip.top, view.top) * 256.0,
                 r = (std::min(clip.right, view.right) + 1) * 256.0,
                 b = (std::min(clip.bottom, view.bottom) + 1) * 256.0;
    if (l >= r || t >= b) return;
    if (x0 == x1 && y0 == y1) {
      if (x0 < l || x0 >= r || y0 < t || y0 >= b) return;
      order.emplace_back(true, static_cast<uint32_t>(dots.size()));
      dots.push_back({x0, y0, colour});
      return;
    }
    double u0, u1;
    if (!clipFractions(double(x0), double(y0), double(x1), double(y1), l, t, r, b, u0, u1)) return;
    int64_t dx = x1 - x0, dy = y1 - y0;
    const int64_t g = std::gcd(dx, dy);
    dx /= g, dy /= g;
    if (dx < 0 || (dx == 0 && dy < 0)) dx = -dx, dy = -dy;
    const double t0 = double(dx * x0 + dy * y0), t1 = double(dx * x1 + dy * y1);
    const double a = t0 + u0 * (t1 - t0), e = t0 + u1 * (t1 - t0);
    order.emplace_back(false, static_cast<uint32_t>(segments.size()));
    segments.push_back({x0, y0, x1, y1, colour, std::min(a, e), std::max(a, e), t0});
  };
  const auto& items = log.items();
  const auto& points = log.points();
  const ClipRect whole{view.left, view.top, view.right, view.bottom};
  for (const StrokeItem& item : items) {
    if (item.kind == StrokeItem::Polyline) {
      const ClipRect& clip = log.clips()[item.clip];
      for (uint32_t k = 0; k + 1 < item.count; ++k) {
        const StrokePoint a = points[item.first + k], b = points[item.first + k + 1];
        addSegment(a.x, a.y, b.x, b.y, item.colour, clip);
      }
      continue;
    }
    if (item.kind == StrokeItem::Box) {
      // A filled box paints over what lies in it, whatever its colour.
      boxes.push_back({item.box.left * 256.0, item.box.top * 256.0, (item.box.right + 1) * 256.0,
                       (item.box.bottom + 1) * 256.0, order.size()});
    }
    if (!options.raster) continue;
    // Rows through the pixel centres.
    auto row = [&](int y, int x0, int x1) {
      addSegment(x0 * 256 + 128, y * 256 + 128, x1 * 256 + 128, y * 256 + 128, item.colour, whole);
    };
    switch (item.kind) {
      case StrokeItem::Box:
        for (int y = item.box.top; y <= item.box.bottom; ++y) row(y, item.box.left, item.box.right);
        break;
      case StrokeItem::Area:
        for (uint32_t k = 0; k < item.count; ++k) {
          const PixelRun& run = log.runs()[item.first + k];
          row(run.y, run.left, run.right);
        }
        break;
      case StrokeItem::Text:
        for (uint32_t k = 0; k < item.count; ++k) {
          const auto character = static_cast<uint8_t>(log.text()[item.first + k]);
          const uint8_t* glyph = consoleGlyph(character, item.cellHeight);
          const int left = item.box.left + static_cast<int>(k) * item.cellWidth;
          for (int y = 0; y < item.cellHeight; ++y)
            for (int x = 0; x < 8;) {
              if (!(glyph[y] & (0x80 >> x))) {
                ++x;
                continue;
              }
              int end = x;
              while (end < 8 && (glyph[y] & (0x80 >> end))) ++end;
              row(item.box.top + y, left + x, left + end - 1);
              x = end;
            }
        }
        break;
      case StrokeItem::Polyline: break;
    }
  }

  // What of each segment is seen: the last drawn on a line first, covering what it spans.
  std::unordered_map<LineKey, std::vector<uint32_t>, LineKeyHash> lines;
  for (uint32_t i = 0; i < segments.size(); ++i) {
    const LogSegment& s = segments[i];
    int64_t dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const int64_t g = std::gcd(dx, dy);
    dx /= g, dy /= g;
    if (dx < 0 || (dx == 0 && dy < 0)) dx = -dx, dy = -dy;
    lines[{dx, dy, dy * s.x0 - dx * s.y0}].push_back(i);
  }
  std::vector<std::vector<std::pair<double, double>>> seen(segments.size());
  for (auto& [key, members] : lines) {
    Covered covered;
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
      const LogSegment& s = segments[*it];
      if (s.colour != options.paper) freeParts(covered, s.lo, s.hi, seen[*it]);
      cover(covered, s.lo, s.hi);
    }
  }
  // What a later filled box covers is hidden. Checked box by box against everything drawn
  // before it, up to a bound of work; a picture beyond it keeps what lies under its boxes.
  constexpr size_t kBoxWork = size_t{1} << 24;
  size_t boxWork = 0;
  for (const Cover& box : boxes) boxWork += box.after;
  std::vector<bool> dotCovered(dots.size(), false);
  if (boxWork <= kBoxWork)
    for (const Cover& box : boxes)
      for (size_t k = 0; k < box.after; ++k) {
        const auto [isDot, index] = order[k];
        if (isDot) {
          const LogDot& d = dots[index];
          if (d.x >= box.left && d.x < box.right && d.y >= box.top && d.y < box.bottom)
            dotCovered[index] = true;
          continue;
        }
        const LogSegment& g = segments[index];
        auto& parts = seen[index];
        if (parts.empty()) continue;
        double u0, u1;
        if (!clipFractions(double(g.x0), double(g.y0), double(g.x1), double(g.y1), box.left,
                           box.top, box.right, box.bottom, u0, u1))
          continue;
        int64_t dx = g.x1 - g.x0, dy = g.y1 - g.y0;
        const int64_t gcd = std::gcd(dx, dy);
        dx /= gcd, dy /= gcd;
        if (dx < 0 || (dx == 0 && dy < 0)) dx = -dx, dy = -dy;
        const double t1 = double(dx * g.x1 + dy * g.y1);
        const double a = g.t0 + u0 * (t1 - g.t0), e = g.t0 + u1 * (t1 - g.t0);
        Covered hidden;
        cover(hidden, std::min(a, e), std::max(a, e));
        std::vector<std::pair<double, double>> left;
        for (const auto& [lo, hi] : parts) freeParts(hidden, lo, hi, left);
        parts = std::move(left);
      }

  // A dot is seen when no later dot is on its point.
  std::vector<bool> dotSeen(dots.size(), false);
  {
    std::map<std::pair<int64_t, int64_t>, bool> later;
    for (size_t i = dots.size(); i-- > 0;)
      if (later.emplace(std::make_pair(dots[i].x, dots[i].y), true).second)
        dotSeen[i] = dots[i].colour != options.paper && !dotCovered[i];
  }

  // The parts seen, in drawing order, chained where one goes on from the last.
  // Clamped: a point where a line was cut at the edge may come out a rounding error beyond it.
  auto toPage = [&](double x, double y) {
    return PagePoint{std::clamp((x / 256 - view.left) * sx, 0.0, drawing.width),
                     std::clamp((y / 256 - view.top) * sy, 0.0, drawing.height)};
  };
  bool open = false;  // the last polyline may go on
  for (const auto& [isDot, index] : order) {
    if (isDot) {
      open = false;
      if (!dotSeen[index]) continue;
      const LogDot& d = dots[index];
      drawing.lines.push_back({{toPage(double(d.x), double(d.y))}, colourOf(d.colour)});
      continue;
    }
    const LogSegment& s = segments[index];
    auto& parts = seen[index];
    // Positions along the line back to points: (x0, y0) + f * (x1 - x0, y1 - y0).
    const int64_t dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const int64_t g = std::gcd(dx, dy);
    int64_t ux = dx / g, uy = dy / g;
    if (ux < 0 || (ux == 0 && uy < 0)) ux = -ux, uy = -uy;
    const double farEnd = double(ux * s.x1 + uy * s.y1);
    const bool forward = farEnd > s.t0;
    if (!forward) std::reverse(parts.begin(), parts.end());
    auto at = [&](double t) {
      const double f = (t - s.t0) / (farEnd - s.t0);
      return toPage(double(s.x0) + f * double(dx), double(s.y0) + f * double(dy));
    };
    const Rgb colour = colourOf(s.colour);
    bool first = true;
    for (const auto& [lo, hi] : parts) {
      if (!(hi > lo)) continue;
      const PagePoint a = at(forward ? lo : hi), b = at(forward ? hi : lo);
      if (open && first && drawing.lines.back().colour == colour &&
          drawing.lines.back().points.back() == a)
        drawing.lines.back().points.push_back(b);
      else
        drawing.lines.push_back({{a, b}, colour});
      first = false;
    }
    // The next segment goes on from this one only if its far end is seen.
    open =
        !parts.empty() && (forward ? parts.back().second == farEnd : parts.back().first == farEnd);
  }
  return drawing;
}

}  // namespace vecfont
