// Paper sizes, placing and cutting at the page's edges (Liang-Barsky, one segment at a time).
#include "vecfont/writers/page.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace vecfont {

namespace {

struct Named {
  const char* name;
  PageSize size;
};
// Names are in lower case because namedPage lowers its argument before comparing.
constexpr Named kPages[] = {
    {"a3", {297, 420}}, {"a4", {210, 297}},         {"a5", {148, 210}},
    {"a6", {105, 148}}, {"letter", {215.9, 279.4}},
};

// The part of a-b inside [0, w] x [0, h]; false when none.
bool clipSegment(PagePoint& a, PagePoint& b, double w, double h) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
    return false;
  double t0 = 0, t1 = 1;
  if (!clipFractions(a.x, a.y, b.x, b.y, 0, 0, w, h, t0, t1)) return false;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const PagePoint a0 = a;
  // An end is recomputed only when it was cut, so an uncut one stays bit for bit the input point,
  // which cutAtPage compares with ==. The clamp takes off rounding that would put a cut end just
  // outside the page.
  if (t1 < 1) b = {std::clamp(a0.x + t1 * dx, 0.0, w), std::clamp(a0.y + t1 * dy, 0.0, h)};
  if (t0 > 0) a = {std::clamp(a0.x + t0 * dx, 0.0, w), std::clamp(a0.y + t0 * dy, 0.0, h)};
  return true;
}

bool onPage(const PagePoint& p, double w, double h) {
  return p.x >= 0 && p.y >= 0 && p.x <= w && p.y <= h;
}

// Shifts a copy and gives it a new page size; nothing is cut here, so points may lie beyond the
// page.
Drawing moved(const Drawing& drawing, double dx, double dy, double width, double height) {
  Drawing out = drawing;
  out.width = width, out.height = height;
  for (Polyline& line : out.lines)
    for (PagePoint& p : line.points) p.x += dx, p.y += dy;
  return out;
}

}  // namespace

// Each edge gives p, the rate of moving outwards across it, and q, the distance from the start to
// it, negative when outside. For (-10,5)-(30,5) in [0,20] x [0,10], the left edge gives -10/-40 =
// 0.25 and the right 30/40 = 0.75, so u0 = 0.25 and u1 = 0.75.
bool clipFractions(double x0, double y0, double x1, double y1, double l, double t, double r,
                   double b, double& u0, double& u1) {
  u0 = 0, u1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - l, r - x0, y0 - t, b - y0};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: there is no crossing to divide for, and the segment is either wholly
    // beyond the edge or not limited by it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double u = q[i] / p[i];
    // A negative p means the segment comes in across this edge, which can only raise u0; otherwise
    // it goes out, which can only lower u1.
    if (p[i] < 0)
      u0 = std::max(u0, u);
    else
      u1 = std::min(u1, u);
    if (u0 > u1) return false;
  }
  return true;
}

std::optional<PageSize> namedPage(std::string_view name) {
  std::string lower(name);
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Named& page : kPages)
    if (lower == page.name) return page.size;
  return std::nullopt;
}

std::optional<DrawingBox> boxOf(const Drawing& drawing) {
  std::optional<DrawingBox> box;
  for (const Polyline& line : drawing.lines)
    for (const PagePoint& p : line.points) {
      // Starting from the first point rather than from zeros keeps the page's origin out of the
      // box.
      if (!box) box = DrawingBox{p.x, p.y, p.x, p.y};
      box->left = std::min(box->left, p.x), box->right = std::max(box->right, p.x);
      box->top = std::min(box->top, p.y), box->bottom = std::max(box->bottom, p.y);
    }
  return box;
}

Drawing placeOnPage(const Drawing& drawing, PageSize page, PagePoint at) {
  const std::optional<DrawingBox> box = boxOf(drawing);
  if (!box) return moved(drawing, 0, 0, page.width, page.height);
  return moved(drawing, at.x - box->left, at.y - box->top, page.width, page.height);
}

Drawing fitWithMargin(const Drawing& drawing, double margin) {
  // Without points the box is all zeros, leaving a page of twice the margin each way.
  const DrawingBox box = boxOf(drawing).value_or(DrawingBox{});
  return moved(drawing, margin - box.left, margin - box.top, box.right - box.left + 2 * margin,
               box.bottom - box.top + 2 * margin);
}

Drawing cutAtPage(const Drawing& drawing) {
  const double w = drawing.width, h = drawing.height;
  Drawing out = drawing;
  out.lines.clear();
  for (const Polyline& line : drawing.lines) {
    if (line.points.empty()) continue;
    if (line.points.size() == 1) {
      if (onPage(line.points[0], w, h)) out.lines.push_back(line);
      continue;
    }
    bool open = false;  // the last stroke of `out` goes on with this one
    for (size_t i = 0; i + 1 < line.points.size(); ++i) {
      PagePoint a = line.points[i], b = line.points[i + 1];
      if (!clipSegment(a, b, w, h)) {
        open = false;
        continue;
      }
      if (open && out.lines.back().points.back() == a)
        out.lines.back().points.push_back(b);
      else
        out.lines.push_back({{a, b}, line.colour});
      // The stroke goes on only if this segment reached its own end uncut. On a 20 x 10 page,
      // (10,5), (30,5), (10,8) becomes two strokes, (10,5)-(20,5) and (20,6.5)-(10,8), with no
      // line drawn along the edge between them.
      open = b == line.points[i + 1];
    }
  }
  return out;
}

}  // namespace vecfont
