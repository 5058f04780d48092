// Pen-travel ordering: joining strokes end to end, a nearest-neighbour pass over a grid of
// stroke ends, then 2-opt with reversal over neighbour lists from it and from the drawing
// order, the shorter kept, each pen on its own.
#include "vecfont/writers/pen_order.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace vecfont {

namespace {

// Plain sqrt rather than hypot: the points are page millimetres, far from overflow, and hypot's
// care costs most of the ordering's time.
double distance(const PagePoint& a, const PagePoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

// A point as a key for exact matches; -0 and 0 are one point.
struct PointKey {
  uint64_t x, y;
  friend bool operator==(const PointKey&, const PointKey&) = default;
};
PointKey keyOf(const PagePoint& p) {
  // memcpy, not bit_cast: the browser build's library lacks it.
  PointKey key;
  const double x = p.x + 0.0, y = p.y + 0.0;
  std::memcpy(&key.x, &x, sizeof x);
  std::memcpy(&key.y, &y, sizeof y);
  return key;
}
struct PointKeyHash {
  size_t operator()(const PointKey& k) const noexcept {
    return static_cast<size_t>((k.x * 0x9E3779B97F4A7C15u) ^ (k.y + 0x632BE59BD9B4E019u));
  }
};

// The points of a stroke with repeats in a row and points that are not finite dropped; one
// point is a dot.
std::vector<PagePoint> simplified(const std::vector<PagePoint>& points) {
  std::vector<PagePoint> out;
  out.reserve(points.size());
  for (const PagePoint& p : points)
    if (std::isfinite(p.x) && std::isfinite(p.y) && (out.empty() || !(out.back() == p)))
      out.push_back(p);
  return out;
}

// Strokes that meet end to end become one run (either may be turned round). Dots stay apart.
std::vector<std::vector<PagePoint>> joined(std::vector<std::vector<PagePoint>> strokes) {
  const size_t n = strokes.size();
  std::unordered_multimap<PointKey, uint32_t, PointKeyHash> ends;  // end -> 2*stroke + which
  ends.reserve(2 * n);
  for (uint32_t i = 0; i < n; ++i) {
    if (strokes[i].size() < 2) continue;
    ends.emplace(keyOf(strokes[i].front()), 2 * i);
    ends.emplace(keyOf(strokes[i].back()), 2 * i + 1);
  }
  std::vector<bool> used(n, false);
  // An unused stroke with an end at `p`, taken; the end it has there in `which`.
  auto take = [&](const PagePoint& p, uint32_t& which) -> long {
    auto [first, last] = ends.equal_range(keyOf(p));
    for (auto it = first; it != last;) {
      const uint32_t stroke = it->second / 2;
      if (used[stroke]) {
        it = ends.erase(it);
        continue;
      }
      which = it->second % 2;
      used[stroke] = true;
      ends.erase(it);
      return stroke;
    }
    return -1;
  };
  std::vector<std::vector<PagePoint>> out;
  for (uint32_t i = 0; i < n; ++i) {
    if (used[i]) continue;
    used[i] = true;
    std::vector<PagePoint> run = std::move(strokes[i]);
    if (run.size() < 2) {
      out.push_back(std::move(run));
      continue;
    }
    uint32_t which = 0;
    for (long next; (next = take(run.back(), which)) >= 0;) {
      std::vector<PagePoint>& s = strokes[static_cast<size_t>(next)];
      if (which == 1) std::reverse(s.begin(), s.end());
      run.insert(run.end(), s.begin() + 1, s.end());
    }
    // Pieces before the head, nearest first.
    std::vector<PagePoint> head;
    PagePoint front = run.front();
    for (long next; (next = take(front, which)) >= 0;) {
      std::vector<PagePoint>& s = strokes[static_cast<size_t>(next)];
      if (which == 0) std::reverse(s.begin(), s.end());  // now ends at `front`
      head.insert(head.end(), s.rbegin() + 1, s.rend());
      front = s.front();
    }
    if (!head.empty()) {
      std::reverse(head.begin(), head.end());
      head.insert(head.end(), run.begin(), run.end());
      run = std::move(head);
    }
    out.push_back(std::move(run));
  }
  return out;
}

// A grid of buckets over points, for the nearest ones to a place.
class Grid {
 public:
  explicit Grid(const std::vector<PagePoint>& points) {
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    for (const PagePoint& p : points) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    if (points.empty()) minX = minY = maxX = maxY = 0;
    minX_ = minX, minY_ = minY;
    side_ = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(points.size()) / 2)));
    cell_ = std::max({(maxX - minX) / side_, (maxY - minY) / side_, 1e-9});
    buckets_.resize(static_cast<size_t>(side_) * side_);
    for (uint32_t i = 0; i < points.size(); ++i) buckets_[bucketOf(points[i])].push_back(i);
  }

  // Calls visit(index) for the points ring by ring outwards from `at`, while
  // keepGoing(nearest possible distance of the next ring) says so. `visit` may return true to
  // drop the point from the grid for good.
  template <class Visit, class KeepGoing>
  void search(const PagePoint& at, Visit visit, KeepGoing keepGoing) {
    int cx, cy;
    cellOf(at, cx, cy);
    for (int ring = 0; ring <= 2 * side_; ++ring) {
      if (ring > 0 && !keepGoing(ringDistance(at, cx, cy, ring))) return;
      for (int y = cy - ring; y <= cy + ring; ++y) {
        if (y < 0 || y >= side_) continue;
        const bool edgeRow = y == cy - ring || y == cy + ring;
        for (int x = cx - ring; x <= cx + ring; x += edgeRow || ring == 0 ? 1 : 2 * ring) {
          if (x < 0 || x >= side_) continue;
          std::erase_if(buckets_[static_cast<size_t>(y) * side_ + x], visit);
        }
      }
    }
  }

 private:
  void cellOf(const PagePoint& p, int& cx, int& cy) const {
    // Points outside the grid (the start) clamp to its edge; ringDistance allows for that.
    cx = static_cast<int>(std::clamp((p.x - minX_) / cell_, 0.0, side_ - 1.0));
    cy = static_cast<int>(std::clamp((p.y - minY_) / cell_, 0.0, side_ - 1.0));
  }
  size_t bucketOf(const PagePoint& p) const {
    int cx, cy;
    cellOf(p, cx, cy);
    return static_cast<size_t>(cy) * side_ + cx;
  }
  // A lower bound of the distance from `at` to any point in the ring `ring` or beyond.
  double ringDistance(const PagePoint& at, int cx, int cy, int ring) const {
    const double left = minX_ + (cx - ring + 1) * cell_, right = minX_ + (cx + ring) * cell_;
    const double top = minY_ + (cy - ring + 1) * cell_, bottom = minY_ + (cy + ring) * cell_;
    return std::max(0.0, std::min({at.x - left, right - at.x, at.y - top, bottom - at.y}));
  }

  double minX_ = 0, minY_ = 0, cell_ = 1;
  int side_ = 1;
  std::vector<std::vector<uint32_t>> buckets_;
};

// One pen's runs as a path from a start: which run at each place and whether it is turned round.
struct Tour {
  std::vector<uint32_t> run;
  std::vector<uint8_t> turned;
};

// Nearest next end first, from `start`.
Tour nearestNeighbour(const std::vector<std::vector<PagePoint>>& runs, const PagePoint& start) {
  std::vector<PagePoint> ends;
  ends.reserve(2 * runs.size());
  for (const auto& r : runs) ends.push_back(r.front()), ends.push_back(r.back());
  Grid grid(ends);
  std::vector<bool> used(runs.size(), false);
  Tour tour;
  PagePoint at = start;
  for (size_t done = 0; done < runs.size(); ++done) {
    double best = std::numeric_limits<double>::infinity();
    uint32_t bestEnd = UINT32_MAX;
    auto consider = [&](uint32_t e) {
      const double d = distance(at, ends[e]);
      if (bestEnd == UINT32_MAX || d < best || (d == best && e < bestEnd)) best = d, bestEnd = e;
    };
    grid.search(
        at,
        [&](uint32_t e) {
          if (used[e / 2]) return true;
          consider(e);
          return false;
        },
        [&](double nearest) { return nearest <= best; });
    // Distances beyond the range of doubles end the search early; then look at every end.
    if (bestEnd == UINT32_MAX)
      for (uint32_t e = 0; e < ends.size(); ++e)
        if (!used[e / 2]) consider(e);
    used[bestEnd / 2] = true;
    tour.run.push_back(bestEnd / 2);
    tour.turned.push_back(bestEnd % 2);
    at = ends[bestEnd ^ 1];
  }
  return tour;
}

// 2-opt with reversal: reversing places a..b of the path turns each run in it round and changes
// only the two links at its edges. Candidates come from each end's nearest ends; first
// improvement; at most `budget` steps of work.
void twoOpt(const std::vector<std::vector<PagePoint>>& runs, const PagePoint& start, Tour& tour,
            long budget) {
  const size_t n = runs.size();
  if (n < 2) return;
  constexpr int kNeighbours = 8;
  std::vector<PagePoint> ends;
  ends.reserve(2 * n);
  for (const auto& r : runs) ends.push_back(r.front()), ends.push_back(r.back());
  std::vector<uint32_t> near(ends.size() * kNeighbours + kNeighbours, UINT32_MAX);
  {
    Grid grid(ends);
    auto nearestTo = [&](const PagePoint& p, uint32_t self, uint32_t* out) {
      std::pair<double, uint32_t> best[kNeighbours];
      int found = 0;
      grid.search(
          p,
          [&](uint32_t e) {
            if (e / 2 == self) return false;
            const std::pair<double, uint32_t> c{distance(p, ends[e]), e};
            if (found < kNeighbours) {
              best[found++] = c;
              std::push_heap(best, best + found);
            } else if (c < best[0]) {
              std::pop_heap(best, best + found);
              best[found - 1] = c;
              std::push_heap(best, best + found);
            }
            return false;
          },
          [&](double nearest) { return found < kNeighbours || nearest <= best[0].first; });
      std::sort(best, best + found);
      for (int k = 0; k < found; ++k) out[k] = best[k].second;
    };
    for (uint32_t e = 0; e < ends.size(); ++e)
      nearestTo(ends[e], e / 2, &near[static_cast<size_t>(e) * kNeighbours]);
    nearestTo(start, UINT32_MAX, &near[ends.size() * kNeighbours]);
  }

  // Place 0 is the start; runs are at places 1..n.
  std::vector<uint32_t> at(n + 1), place(n + 1);
  std::vector<uint8_t> turned(n + 1, 0);
  at[0] = static_cast<uint32_t>(n), place[n] = 0;
  for (size_t i = 0; i < n; ++i) {
    at[i + 1] = tour.run[i], turned[i + 1] = tour.turned[i];
    place[tour.run[i]] = static_cast<uint32_t>(i + 1);
  }
  // The end index (2*run + which) a place begins and ends at; the start is 2n.
  auto headOf = [&](size_t p) -> uint32_t { return p == 0 ? 2 * n : 2 * at[p] + turned[p]; };
  auto tailOf = [&](size_t p) -> uint32_t { return p == 0 ? 2 * n : 2 * at[p] + (turned[p] ^ 1); };
  auto point = [&](uint32_t end) -> const PagePoint& { return end == 2 * n ? start : ends[end]; };
  auto link = [&](uint32_t a, uint32_t b) { return distance(point(a), point(b)); };

  auto tryReverse = [&](size_t a, size_t b) -> bool {
    if (a < 1 || b > n || a > b) return false;
    const uint32_t before = tailOf(a - 1), first = headOf(a), last = tailOf(b);
    double gain = link(before, first) - link(before, last);
    if (b < n) gain += link(last, headOf(b + 1)) - link(first, headOf(b + 1));
    --budget;
    if (!(gain > 1e-9)) return false;
    for (size_t i = a, j = b; i < j; ++i, --j)
      std::swap(at[i], at[j]), std::swap(turned[i], turned[j]);
    for (size_t i = a; i <= b; ++i) turned[i] ^= 1, place[at[i]] = static_cast<uint32_t>(i);
    budget -= static_cast<long>(b - a + 1);
    return true;
  };

  for (bool improved = true; improved && budget > 0;) {
    improved = false;
    for (size_t i = 1; i <= n && budget > 0; ++i) {
      // New links from the tail before place i to a near tail, or from the head at i to a near
      // head.
      const uint32_t tail = tailOf(i - 1), head = headOf(i);
      const uint32_t* list =
          &near[static_cast<size_t>(tail == 2 * n ? ends.size() : tail) * kNeighbours];
      for (int k = 0; k < kNeighbours && list[k] != UINT32_MAX; ++k) {
        const uint32_t q = list[k];
        const size_t j = place[q / 2];
        if (tailOf(j) != q) continue;
        if (j >= i ? tryReverse(i, j) : j + 1 < i && tryReverse(j + 1, i - 1)) {
          improved = true;
          break;
        }
      }
      const uint32_t* heads = &near[static_cast<size_t>(head) * kNeighbours];
      for (int k = 0; k < kNeighbours && heads[k] != UINT32_MAX; ++k) {
        const uint32_t q = heads[k];
        const size_t j = place[q / 2];
        if (headOf(i) != head || headOf(j) != q) break;  // place i changed meanwhile
        if (j > i ? tryReverse(i, j - 1) : j < i && tryReverse(j, i - 1)) {
          improved = true;
          break;
        }
      }
    }
  }
  for (size_t i = 0; i < n; ++i) tour.run[i] = at[i + 1], tour.turned[i] = turned[i + 1];
}

double tourTravel(const std::vector<std::vector<PagePoint>>& runs, const Tour& tour,
                  PagePoint& at) {
  double travel = 0;
  for (size_t i = 0; i < tour.run.size(); ++i) {
    const auto& r = runs[tour.run[i]];
    travel += distance(at, tour.turned[i] ? r.back() : r.front());
    at = tour.turned[i] ? r.front() : r.back();
  }
  return travel;
}

}  // namespace

double penUpTravel(const std::vector<Polyline>& lines, PagePoint start) {
  double travel = 0;
  for (const Polyline& line : lines) {
    if (line.points.empty()) continue;
    travel += distance(start, line.points.front());
    start = line.points.back();
  }
  return travel;
}

Drawing orderForPlotter(const Drawing& drawing, const PenOrderOptions& options, PenTravel* travel) {
  const PagePoint start = options.start.value_or(PagePoint{0, drawing.height});
  // The pens in the order of their first stroke, each with its strokes in drawing order.
  std::vector<Rgb> pens;
  std::vector<std::vector<std::vector<PagePoint>>> strokes;
  for (const Polyline& line : drawing.lines) {
    std::vector<PagePoint> points = simplified(line.points);
    if (points.empty()) continue;
    size_t pen = std::find(pens.begin(), pens.end(), line.colour) - pens.begin();
    if (pen == pens.size()) pens.push_back(line.colour), strokes.emplace_back();
    strokes[pen].push_back(std::move(points));
  }

  Drawing inOrder = drawing;
  inOrder.lines.clear();
  for (size_t pen = 0; pen < pens.size(); ++pen)
    for (const auto& points : strokes[pen]) inOrder.lines.push_back({points, pens[pen]});
  PenTravel figures;
  figures.drawingOrder = penUpTravel(inOrder.lines, start);
  if (!options.optimise) {
    figures.nearestNeighbour = figures.ordered = figures.drawingOrder;
    if (travel) *travel = figures;
    return inOrder;
  }

  Drawing ordered = drawing;
  ordered.lines.clear();
  PagePoint nearestAt = start, orderedAt = start;
  for (size_t pen = 0; pen < pens.size(); ++pen) {
    const std::vector<std::vector<PagePoint>> runs = joined(strokes[pen]);
    Tour tour = nearestNeighbour(runs, orderedAt);
    // The plain nearest-neighbour figure goes on from where its own order left the pen.
    PagePoint at = nearestAt;
    figures.nearestNeighbour +=
        tourTravel(runs, nearestAt == orderedAt ? tour : nearestNeighbour(runs, nearestAt), at);
    nearestAt = at;
    const long budget = 300 * static_cast<long>(runs.size()) + 10000;
    twoOpt(runs, orderedAt, tour, budget);
    // The runs as drawn (joined() keeps the order of their first strokes) improved the same
    // way: where the drawing order is already good, it may end better than nearest first.
    Tour asDrawn;
    asDrawn.run.resize(runs.size());
    std::iota(asDrawn.run.begin(), asDrawn.run.end(), 0u);
    asDrawn.turned.assign(runs.size(), 0);
    twoOpt(runs, orderedAt, asDrawn, budget);
    PagePoint nearestEnd = orderedAt, drawnEnd = orderedAt;
    const double fromNearest = tourTravel(runs, tour, nearestEnd);
    const double fromDrawn = tourTravel(runs, asDrawn, drawnEnd);
    if (fromDrawn < fromNearest) tour = std::move(asDrawn);
    figures.ordered += std::min(fromNearest, fromDrawn);
    orderedAt = fromDrawn < fromNearest ? drawnEnd : nearestEnd;
    for (size_t i = 0; i < tour.run.size(); ++i) {
      Polyline line{runs[tour.run[i]], pens[pen]};
      if (tour.turned[i]) std::reverse(line.points.begin(), line.points.end());
      ordered.lines.push_back(std::move(line));
    }
  }
  if (figures.ordered > figures.drawingOrder) {
    figures.ordered = figures.drawingOrder;
    ordered = std::move(inOrder);
  }
  if (travel) *travel = figures;
  return ordered;
}

}  // namespace vecfont
