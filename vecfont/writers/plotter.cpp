// Plotter files: the stroke log clipped to each line's rectangle, each segment once, chained,
// and ordered by pen and by nearest next stroke.
#include "vecfont/writers/plotter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "vecfont/writers/document.h"
#include "vecfont/services/console_font.h"

namespace vecfont {

namespace {

struct Point {
  double x = 0, y = 0;  // screen pixels
  friend bool operator==(const Point&, const Point&) = default;
};

// A run of points drawn without lifting the pen, in one colour.
struct Chain {
  uint8_t colour = 0;
  std::vector<Point> points;
};

double length(const Point& a, const Point& b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// Liang-Barsky: the part of a-b inside the rectangle [l, r] x [t, b]; false if none.
bool clipSegment(Point& a, Point& b, double l, double t, double r, double bottom) {
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - l, r - a.x, a.y - t, bottom - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double u = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, u);
    else
      t1 = std::min(t1, u);
    if (t0 > t1) return false;
  }
  const Point a0 = a;
  if (t1 < 1) b = {a0.x + t1 * dx, a0.y + t1 * dy};
  if (t0 > 0) a = {a0.x + t0 * dx, a0.y + t0 * dy};
  return true;
}

struct SegmentKey {
  int32_t x0, y0, x1, y1;
  uint32_t clip;
  friend bool operator==(const SegmentKey&, const SegmentKey&) = default;
};
struct SegmentHash {
  size_t operator()(const SegmentKey& k) const noexcept {
    uint64_t h = 0xcbf29ce484222325u;
    for (uint64_t v : {uint64_t(uint32_t(k.x0)), uint64_t(uint32_t(k.y0)), uint64_t(uint32_t(k.x1)),
                       uint64_t(uint32_t(k.y1)), uint64_t(k.clip)})
      h = (h ^ v) * 0x100000001B3u;
    return static_cast<size_t>(h);
  }
};

// The chains of the log: polylines (each segment once, the last drawing of a segment winning),
// and with `raster` the fills and the console text as rows.
std::vector<Chain> collectChains(const StrokeLog& log, const ClipRect& view, bool raster,
                                 int paper) {
  const auto& items = log.items();
  const auto& points = log.points();
  const std::vector<bool> hidden = log.hiddenByLater();
  // Which segments survive: walking back, the first sighting of a segment is its last drawing.
  std::vector<std::vector<bool>> keep(items.size());
  std::unordered_set<SegmentKey, SegmentHash> seen;
  for (size_t i = items.size(); i-- > 0;) {
    const StrokeItem& item = items[i];
    if (item.kind != StrokeItem::Polyline || hidden[i]) continue;
    keep[i].assign(item.count, false);
    for (uint32_t k = 0; k + 1 < item.count; ++k) {
      StrokePoint a = points[item.first + k], b = points[item.first + k + 1];
      if (b.x < a.x || (b.x == a.x && b.y < a.y)) std::swap(a, b);
      keep[i][k] = seen.insert({a.x, a.y, b.x, b.y, item.clip}).second;
    }
  }
  std::vector<Chain> chains;
  const double vl = view.left, vt = view.top, vr = view.right + 1.0, vb = view.bottom + 1.0;
  for (size_t i = 0; i < items.size(); ++i) {
    const StrokeItem& item = items[i];
    if (item.colour == paper) continue;
    if (item.kind == StrokeItem::Polyline) {
      if (hidden[i]) continue;
      const ClipRect& c = log.clips()[item.clip];
      const double l = std::max<double>(c.left, vl), t = std::max<double>(c.top, vt),
                   r = std::min<double>(c.right + 1.0, vr),
                   b = std::min<double>(c.bottom + 1.0, vb);
      if (l >= r || t >= b) continue;
      bool open = false;  // the last chain continues this polyline
      for (uint32_t k = 0; k + 1 < item.count; ++k) {
        if (!keep[i][k]) {
          open = false;
          continue;
        }
        const StrokePoint pa = points[item.first + k], pb = points[item.first + k + 1];
        Point a{pa.x / 256.0, pa.y / 256.0}, e{pb.x / 256.0, pb.y / 256.0};
        if (!clipSegment(a, e, l, t, r, b)) {
          open = false;
          continue;
        }
        if (open && chains.back().points.back() == a) {
          if (!(e == a)) chains.back().points.push_back(e);
        } else {
          chains.push_back({item.colour, {a, e}});
        }
        open = e == Point{pb.x / 256.0, pb.y / 256.0};  // not cut off at its end
      }
      continue;
    }
    if (!raster) continue;
    // Rows through the pixel centres, each pixel run one stroke.
    auto row = [&](int y, int x0, int x1) {
      if (y < view.top || y > view.bottom) return;
      x0 = std::max(x0, view.left), x1 = std::min(x1, view.right);
      if (x0 > x1) return;
      chains.push_back({item.colour, {{x0 + 0.5, y + 0.5}, {x1 + 0.5, y + 0.5}}});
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
  return chains;
}

// Greedy nearest-next ordering of one pen's chains, either way round, from `from`. Ends are
// kept in a grid of buckets so that the search looks only nearby.
std::vector<Chain> orderChains(std::vector<Chain> chains, Point& from) {
  const size_t n = chains.size();
  if (n < 2) {
    if (n == 1) from = chains[0].points.back();
    return chains;
  }
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const Chain& c : chains)
    for (const Point& p : {c.points.front(), c.points.back()}) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(n))));
  const double cellW = std::max((maxX - minX) / side, 1e-9),
               cellH = std::max((maxY - minY) / side, 1e-9);
  auto cellOf = [&](const Point& p, int& cx, int& cy) {
    cx = std::clamp(static_cast<int>((p.x - minX) / cellW), 0, side - 1);
    cy = std::clamp(static_cast<int>((p.y - minY) / cellH), 0, side - 1);
  };
  std::vector<std::vector<uint32_t>> buckets(static_cast<size_t>(side) * side);
  for (uint32_t i = 0; i < n; ++i) {
    int cx, cy;
    cellOf(chains[i].points.front(), cx, cy);
    buckets[static_cast<size_t>(cy) * side + cx].push_back(i * 2);
    cellOf(chains[i].points.back(), cx, cy);
    buckets[static_cast<size_t>(cy) * side + cx].push_back(i * 2 + 1);
  }
  std::vector<bool> used(n, false);
  std::vector<Chain> out;
  out.reserve(n);
  Point at = from;
  for (size_t done = 0; done < n; ++done) {
    int cx, cy;
    cellOf(at, cx, cy);
    double best = 1e300;
    uint32_t bestEnd = 0;
    for (int ring = 0; ring < side; ++ring) {
      // Every point outside this ring of cells lies at least ring cells away.
      const double reach = (ring - 1) * std::min(cellW, cellH);
      if (ring > 0 && reach > best) break;
      for (int y = cy - ring; y <= cy + ring; ++y) {
        if (y < 0 || y >= side) continue;
        const bool edgeRow = y == cy - ring || y == cy + ring;
        for (int x = cx - ring; x <= cx + ring; x += edgeRow ? 1 : 2 * ring) {
          if (x >= 0 && x < side) {
            auto& bucket = buckets[static_cast<size_t>(y) * side + x];
            // Drop the ends of used chains as they are met.
            std::erase_if(bucket, [&](uint32_t e) { return used[e / 2]; });
            for (uint32_t e : bucket) {
              const Chain& c = chains[e / 2];
              const double d = length(at, e % 2 ? c.points.back() : c.points.front());
              if (d < best) best = d, bestEnd = e;
            }
          }
        }
      }
    }
    used[bestEnd / 2] = true;
    Chain c = std::move(chains[bestEnd / 2]);
    if (bestEnd % 2) std::reverse(c.points.begin(), c.points.end());
    at = c.points.back();
    out.push_back(std::move(c));
  }
  from = at;
  return out;
}

std::string millimetres(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  std::string s = text;
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

}  // namespace

bool validPenCommand(const std::string& command) {
  if (command.size() > 200) return false;
  for (char c : command)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}

std::string plotterFile(const Machine& machine, const StrokeLog& log, const PlotterOptions& options,
                        PlotterReport* report) {
  const Screen& screen = machine.screenBuffer();
  const bool text = machine.screenMode() == 0 || screen.width <= 0;
  ClipRect view = options.crop;
  const int width = text ? machine.console().columns * 8 : screen.width;
  const int height = text ? machine.console().rows * 16 : screen.height;
  if (view.right < view.left || view.bottom < view.top) view = {0, 0, width - 1, height - 1};

  std::vector<Chain> chains;
  if (!text) chains = collectChains(log, view, options.raster, options.paper);

  // Plotter coordinates: millimetres from the bottom left corner of the view, y up.
  const double sx = options.scale, sy = options.scale * (screen.mode == 13 ? 1.2 : 1.0);
  auto plotX = [&](const Point& p) { return (p.x - view.left) * sx; };
  auto plotY = [&](const Point& p) { return (view.bottom + 1 - p.y) * sy; };
  auto mm = [&](const Point& a, const Point& b) {
    return std::hypot((b.x - a.x) * sx, (b.y - a.y) * sy);
  };

  PlotterReport r;
  const Point origin{static_cast<double>(view.left), view.bottom + 1.0};
  {
    Point at = origin;
    for (const Chain& c : chains) {
      r.unorderedTravelMm += mm(at, c.points.front());
      at = c.points.back();
    }
  }
  // The pens in the order of their first stroke; each pen's strokes ordered.
  std::vector<uint8_t> pens;
  for (const Chain& c : chains)
    if (std::find(pens.begin(), pens.end(), c.colour) == pens.end()) pens.push_back(c.colour);
  std::vector<Chain> ordered;
  Point at = origin;
  for (uint8_t pen : pens) {
    std::vector<Chain> mine;
    for (Chain& c : chains)
      if (c.colour == pen) mine.push_back(std::move(c));
    for (Chain& c : orderChains(std::move(mine), at)) ordered.push_back(std::move(c));
  }

  std::string out;
  const bool hpgl = options.format == PlotterOptions::Hpgl;
  auto colourName = [&](uint8_t colour) {
    const Rgb& c = screen.palette[screen.colours == 16 ? colour & 0x0F : colour];
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.r, c.g, c.b);
    return std::string(hex);
  };
  // HPGL: 40 plotter units a millimetre.
  auto unit = [](double v) { return std::to_string(static_cast<long>(std::lround(v * 40))); };
  if (hpgl) {
    out += "IN;\n";
  } else {
    out += "(vecfont: " + std::to_string(view.right - view.left + 1) + "x" +
           std::to_string(view.bottom - view.top + 1) + " pixels at " + millimetres(sx) +
           " mm a pixel)\n";
    out += "G21\nG90\n" + options.penUp + "\n";
  }
  Point pos = origin;
  int currentPen = -1;
  for (const Chain& c : ordered) {
    if (c.colour != currentPen) {
      r.penColours.push_back(c.colour);
      const std::string pen = std::to_string(r.penColours.size());
      if (hpgl) {
        out += "SP" + pen + ";\n";
      } else {
        const std::string note = "(pen " + pen + ": colour " + std::to_string(c.colour) + " " +
                                 colourName(c.colour) + ")";
        out += currentPen < 0 ? note + "\n" : "M0 " + note + "\n";
      }
      currentPen = c.colour;
      ++r.pens;
    }
    r.travelMm += mm(pos, c.points.front());
    ++r.strokes;
    const Point& s = c.points.front();
    if (hpgl) {
      out += "PU" + unit(plotX(s)) + "," + unit(plotY(s)) + ";PD";
      for (size_t i = 1; i < c.points.size(); ++i)
        out += (i > 1 ? "," : "") + unit(plotX(c.points[i])) + "," + unit(plotY(c.points[i]));
      out += ";\n";
    } else {
      out += "G0 X" + millimetres(plotX(s)) + " Y" + millimetres(plotY(s)) + "\n";
      out += options.penDown + "\n";
      for (size_t i = 1; i < c.points.size(); ++i)
        out += "G1 X" + millimetres(plotX(c.points[i])) + " Y" + millimetres(plotY(c.points[i])) +
               (i == 1 ? " F" + millimetres(options.feed) : "") + "\n";
      out += options.penUp + "\n";
    }
    for (size_t i = 1; i < c.points.size(); ++i) r.drawnMm += mm(c.points[i - 1], c.points[i]);
    pos = c.points.back();
  }
  if (hpgl)
    out += "PU;SP0;\n";
  else
    out += "G0 X0 Y0\nM2\n";
  if (report) *report = r;
  return out;
}

std::string writePlotterFile(const Machine& machine, const StrokeLog& log,
                             const std::filesystem::path& path, const PlotterOptions& options,
                             PlotterReport* report) {
  return writeDocument(path, plotterFile(machine, log, options, report));
}

}  // namespace vecfont
