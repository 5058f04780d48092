// Outlines: the boundary of the unit cells under strokes, as closed strokes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "vecfont/fontkit/fontsource.h"
#include "vecfont/fontkit/fontsource_types.h"

namespace vecfont::fontkit {

namespace detail {

std::vector<Stroke> traceCells(const std::vector<Stroke>& strokes, std::size_t& cellsLeft) {
  // Cells: unit squares [x,x+1]x[y,y+1] covered by the strokes drawn as lines of cells, kept
  // sorted by x, then y.
  constexpr std::int64_t kBias = std::int64_t{1} << 30;
  auto cellKey = [](int x, int y) {
    return (static_cast<std::uint64_t>(x + kBias) << 32) | static_cast<std::uint64_t>(y + kBias);
  };
  std::vector<std::uint64_t> cells;
  for (const auto& s : strokes) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      Point a = s[i], b = i + 1 < s.size() ? s[i + 1] : s[i];
      int dx = b.x - a.x, dy = b.y - a.y, steps = std::max(std::abs(dx), std::abs(dy));
      if (static_cast<std::size_t>(steps) + 1 > cellsLeft) throw CellBudget{};
      cellsLeft -= static_cast<std::size_t>(steps) + 1;
      auto round = [](long num, long den) {  // num/den to nearest, den > 0
        return static_cast<int>(num >= 0 ? (2 * num + den) / (2 * den)
                                         : -((-2 * num + den) / (2 * den)));
      };
      for (int k = 0; k <= steps; ++k)
        cells.push_back(cellKey(a.x + (steps ? round(long{dx} * k, steps) : 0),
                                a.y + (steps ? round(long{dy} * k, steps) : 0)));
    }
  }
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  auto filled = [&](int x, int y) {
    return std::binary_search(cells.begin(), cells.end(), cellKey(x, y));
  };
  // Boundary edges, clockwise on the screen (the cells on the right of the direction).
  // Directions: 0 right, 1 down, 2 left, 3 up.
  const int ddx[4] = {1, 0, -1, 0}, ddy[4] = {0, 1, 0, -1};
  struct Edge {
    Point from;
    int dir;
    bool used;
  };
  std::vector<Edge> edges;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> leaving;  // (start vertex, edge)
  auto addEdge = [&](int x, int y, int dir) {
    leaving.push_back({cellKey(x, y), static_cast<std::uint32_t>(edges.size())});
    edges.push_back({{x, y}, dir, false});
  };
  for (std::uint64_t key : cells) {
    int x = static_cast<int>(static_cast<std::int64_t>(key >> 32) - kBias);
    int y = static_cast<int>(static_cast<std::int64_t>(key & 0xFFFFFFFFu) - kBias);
    if (!filled(x, y - 1)) addEdge(x, y, 0);
    if (!filled(x + 1, y)) addEdge(x + 1, y, 1);
    if (!filled(x, y + 1)) addEdge(x + 1, y + 1, 2);
    if (!filled(x - 1, y)) addEdge(x, y + 1, 3);
  }
  std::sort(leaving.begin(), leaving.end());
  std::vector<Stroke> loops;
  std::vector<int> dirs;
  for (std::size_t startEdge = 0; startEdge < edges.size(); ++startEdge) {
    if (edges[startEdge].used) continue;
    Point start = edges[startEdge].from;
    dirs.clear();
    std::size_t e = startEdge;
    do {
      edges[e].used = true;
      int dir = edges[e].dir;
      dirs.push_back(dir);
      Point p{edges[e].from.x + ddx[dir], edges[e].from.y + ddy[dir]};
      // Where two edges leave a vertex, cells meet only at their corners: turning left keeps
      // them one shape.
      std::uint64_t key = cellKey(p.x, p.y);
      auto first = std::lower_bound(leaving.begin(), leaving.end(),
                                    std::pair<std::uint64_t, std::uint32_t>{key, 0});
      if (first == leaving.end() || first->first != key) break;
      e = first->second;
      for (auto c = first; c != leaving.end() && c->first == key; ++c)
        if ((edges[c->second].dir - dir + 4) % 4 == 3) e = c->second;
    } while (e != startEdge && !edges[e].used);
    // Runs of equal direction, starting at a corner.
    std::size_t n = dirs.size();
    std::size_t first = 0;
    while (first < n && dirs[first] == dirs[(first + n - 1) % n]) ++first;
    if (first == n) first = 0;
    Point q = start;
    for (std::size_t k = 0; k < first; ++k) q = {q.x + ddx[dirs[k]], q.y + ddy[dirs[k]]};
    std::vector<Point> verts;
    std::vector<int> runDir, runLen;
    for (std::size_t k = 0; k < n; ++k) {
      int d = dirs[(first + k) % n];
      if (runDir.empty() || runDir.back() != d) {
        verts.push_back(q);
        runDir.push_back(d);
        runLen.push_back(0);
      }
      ++runLen.back();
      q = {q.x + ddx[d], q.y + ddy[d]};
    }
    // Vertex i lies between run i-1 and run i. A right turn is a convex corner of the cells.
    std::size_t m = verts.size();
    auto turn = [&](std::size_t i) { return (runDir[i] - runDir[(i + m - 1) % m] + 4) % 4; };
    std::vector<bool> keep(m, true);
    for (std::size_t i = 0; i < m && m > 4; ++i) {
      if (turn(i) != 3) continue;  // only notches (left turns) are filled
      int a = runLen[(i + m - 1) % m], b = runLen[i];
      if (std::min(a, b) != 1 || std::max(a, b) > 3) continue;
      if (turn((i + m - 1) % m) != 1 || turn((i + 1) % m) != 1) continue;
      keep[i] = false;
    }
    Stroke loop;
    for (std::size_t i = 0; i < m; ++i)
      if (keep[i]) loop.push_back(verts[i]);
    // Join edges that go on in the same direction (also across the loop's start).
    Stroke joined;
    std::size_t k = loop.size();
    for (std::size_t i = 0; i < k; ++i) {
      if (collinearForward(loop[(i + k - 1) % k], loop[i], loop[(i + 1) % k])) continue;
      joined.push_back(loop[i]);
    }
    if (joined.empty()) continue;
    joined.push_back(joined.front());
    loops.push_back(std::move(joined));
  }
  return loops;
}

}  // namespace detail

std::vector<Stroke> outlineStrokes(const std::vector<Stroke>& strokes) {
  std::size_t cellsLeft = kMaxOutlineCells;
  try {
    return detail::traceCells(strokes, cellsLeft);
  } catch (const detail::CellBudget&) {
    throw FontSourceError(
        {}, 0, "the strokes cover more than " + std::to_string(kMaxOutlineCells) + " cells");
  }
}

}  // namespace vecfont::fontkit
