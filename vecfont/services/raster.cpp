// PSET, POINT and LINE; line drawing with analytic clipping, boxes, and the span fill.
#include "vecfont/services/raster.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "vecfont/services/machine.h"
#include "vecfont/services/strokes.h"

namespace vecfont {

namespace {

// Floor division for b > 0.
constexpr int64_t floorDiv(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
constexpr int64_t ceilDiv(int64_t a, int64_t b) {
  return -floorDiv(-a, b);
}

}  // namespace

// A line with an end outside `clip` (raster.h has the common case). The line is walked along
// its major axis u, step i = 0..n (n = |du|); the minor coordinate moves
// k(i) = floor((2*i*m + n) / (2n)) pixels (m = |dv|). The steps that land inside the clip
// rectangle form one interval [first, last], found from both axes by integer division; the
// walk starts at `first` with the error term it would have had there. A long horizontal run is
// written as one span.
int drawClippedLine(Screen& screen, const ClipRect& clip, int x0, int y0, int x1, int y1,
                    uint8_t colour) noexcept {
  const ptrdiff_t stride = screen.width;
  uint8_t* const pixels = screen.pixels.data();
  const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  if (adx == 0 && ady == 0) return 0;  // a point outside
  const bool xMajor = adx >= ady;
  const int64_t n = xMajor ? adx : ady, m = xMajor ? ady : adx;
  const int u0 = xMajor ? x0 : y0, v0 = xMajor ? y0 : x0;
  const int su = xMajor ? sx : sy, sv = xMajor ? sy : sx;
  const int uLo = xMajor ? clip.left : clip.top, uHi = xMajor ? clip.right : clip.bottom;
  const int vLo = xMajor ? clip.top : clip.left, vHi = xMajor ? clip.bottom : clip.right;

  int64_t first = 0, last = n;
  // Major axis: u0 + su*i within [uLo, uHi].
  const int64_t iLo = su > 0 ? int64_t{uLo} - u0 : int64_t{u0} - uHi;
  const int64_t iHi = su > 0 ? int64_t{uHi} - u0 : int64_t{u0} - uLo;
  first = std::max(first, iLo);
  last = std::min(last, iHi);
  if (first > last) return 0;
  // Minor axis: k(i) within [kLo, kHi].
  const int64_t kLo = sv > 0 ? int64_t{vLo} - v0 : int64_t{v0} - vHi;
  const int64_t kHi = sv > 0 ? int64_t{vHi} - v0 : int64_t{v0} - vLo;
  if (kHi < 0) return 0;
  if (m == 0) {
    if (kLo > 0) return 0;
  } else {
    // k(i) >= kLo  <=>  i >= ceil((2kLo - 1) n / 2m);  k(i) <= kHi  <=>  i < (2kHi + 1) n / 2m.
    if (kLo > 0) first = std::max(first, ceilDiv((2 * kLo - 1) * n, 2 * m));
    last = std::min(last, ceilDiv((2 * kHi + 1) * n, 2 * m) - 1);
  }
  if (first > last) return 0;

  const int64_t twoN = 2 * n, twoM = 2 * m;
  const int64_t t = first * twoM + n;
  const int64_t k = t / twoN;
  const int64_t e = t % twoN;  // 0 <= e < 2n
  const int64_t u = u0 + su * first, v = v0 + sv * k;
  const int64_t x = xMajor ? u : v, y = xMajor ? v : u;
  const int pixelCount = static_cast<int>(last - first) + 1;
  if (!pixels) return pixelCount;
  uint8_t* p = pixels + y * stride + x;
  if (m == 0 && xMajor && pixelCount > kSpanAtLeast) {  // a clipped horizontal run
    std::memset(su > 0 ? p : p - (pixelCount - 1), colour, static_cast<size_t>(pixelCount));
    return pixelCount;
  }
  const ptrdiff_t stepMajor = xMajor ? su : su * stride;
  const ptrdiff_t stepMinor = xMajor ? sv * stride : sv;
  walkLine(p, pixelCount - 1, static_cast<int32_t>(e), static_cast<int32_t>(twoM),
           static_cast<int32_t>(twoN), stepMajor, stepMinor, colour);
  return pixelCount;
}

void fillBox(Screen& screen, const ClipRect& clip, int x0, int y0, int x1, int y1,
             uint8_t colour) noexcept {
  int l = std::max(std::min(x0, x1), clip.left), r = std::min(std::max(x0, x1), clip.right);
  int t = std::max(std::min(y0, y1), clip.top), b = std::min(std::max(y0, y1), clip.bottom);
  if (l > r || t > b || screen.pixels.empty()) return;
  for (int y = t; y <= b; ++y)
    std::memset(screen.pixels.data() + static_cast<ptrdiff_t>(y) * screen.width + l, colour,
                static_cast<size_t>(r - l + 1));
}

size_t fillArea(Screen& screen, const ClipRect& clip, int x, int y, uint8_t paint, uint8_t border,
                std::vector<uint64_t>& visited, std::vector<uint32_t>& seeds,
                std::vector<PixelRun>* runs) {
  if (!clip.contains(x, y)) return 0;
  const int w = screen.width;
  uint8_t* pix = screen.pixels.data();
  if (pix[static_cast<size_t>(y) * w + x] == border) return 0;
  size_t painted = 0;
  // The bitmap is kept between calls with the box of the last fill in four words after the
  // pixels' bits: only the words of that box are cleared, so that a fill costs what it paints,
  // not the size of the screen. A bitmap of another size is made anew.
  const size_t words = (static_cast<size_t>(w) * screen.height + 63) / 64;
  if (visited.size() != words + 4) {
    visited.assign(words + 4, 0);
  } else if (visited[words] <= visited[words + 1]) {
    const auto top = static_cast<size_t>(visited[words]),
               bottom = static_cast<size_t>(visited[words + 1]);
    const auto left = static_cast<size_t>(visited[words + 2]),
               right = static_cast<size_t>(visited[words + 3]);
    for (size_t yy = top; yy <= bottom; ++yy)
      std::fill(visited.begin() + static_cast<ptrdiff_t>((yy * w + left) >> 6),
                visited.begin() + static_cast<ptrdiff_t>(((yy * w + right) >> 6) + 1), 0);
  }
  int boxTop = screen.height, boxBottom = -1, boxLeft = w, boxRight = -1;
  seeds.clear();
  auto seen = [&](uint32_t i) { return (visited[i >> 6] >> (i & 63)) & 1; };
  auto fillable = [&](uint32_t i) { return pix[i] != border && !seen(i); };
  seeds.push_back(static_cast<uint32_t>(y * w + x));
  while (!seeds.empty()) {
    uint32_t i = seeds.back();
    seeds.pop_back();
    if (seen(i)) continue;
    const int sy = static_cast<int>(i / w), sx = static_cast<int>(i % w);
    const uint32_t row = static_cast<uint32_t>(sy) * w;
    int l = sx, r = sx;
    while (l > clip.left && fillable(row + l - 1)) --l;
    while (r < clip.right && fillable(row + r + 1)) ++r;
    for (int xi = l; xi <= r; ++xi) {
      pix[row + xi] = paint;
      visited[(row + xi) >> 6] |= uint64_t{1} << ((row + xi) & 63);
    }
    painted += static_cast<size_t>(r - l + 1);
    boxTop = std::min(boxTop, sy), boxBottom = std::max(boxBottom, sy);
    boxLeft = std::min(boxLeft, l), boxRight = std::max(boxRight, r);
    if (runs) runs->push_back({sy, l, r});
    // One seed for each run of fillable pixels above and below the span.
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < clip.top || ny > clip.bottom) continue;
      const uint32_t nrow = static_cast<uint32_t>(ny) * w;
      bool inRun = false;
      for (int xi = l; xi <= r; ++xi) {
        bool f = fillable(nrow + xi);
        if (f && !inRun) seeds.push_back(nrow + xi);
        inRun = f;
      }
    }
  }
  // An empty box (top after bottom) when nothing was painted.
  visited[words] = static_cast<uint64_t>(painted ? boxTop : 1);
  visited[words + 1] = static_cast<uint64_t>(painted ? boxBottom : 0);
  visited[words + 2] = static_cast<uint64_t>(painted ? boxLeft : 0);
  visited[words + 3] = static_cast<uint64_t>(painted ? boxRight : 0);
  return painted;
}

// ---- the machine's statements ----

int Machine::stroke(int x0, int y0, int x1, int y1, uint8_t colour) {
  const Viewport& v = graphics_.viewport;
  x0 += v.left, x1 += v.left, y0 += v.top, y1 += v.top;
  const int pixels = drawOrCountLine(screen_, v, x0, y0, x1, y1, colour);
  inked_ = true;
  if (config_.segmentLog) config_.segmentLog->push_back({x0, y0, x1, y1, colour, v});
  return pixels;
}

void Machine::logStroke(int x0, int y0, uint8_t fx0, uint8_t fy0, int x1, int y1, uint8_t fx1,
                        uint8_t fy1, uint8_t colour) {
  const Viewport& v = graphics_.viewport;
  config_.strokeLog->line(((x0 + v.left) << 8) + fx0, ((y0 + v.top) << 8) + fy0,
                          ((x1 + v.left) << 8) + fx1, ((y1 + v.top) << 8) + fy1, colour, v);
}

// A fill repeated with the same colours from a point of the area the last one painted, with
// nothing drawn in between, would paint that same area again in the colour it already has:
// it is skipped. The last fill's area is the scratch bitmap fillArea leaves behind.
size_t Machine::fillAt(int x, int y, uint8_t paint, uint8_t border) {
  if (!config_.raster) throw std::logic_error("a fill on a machine that keeps no pixels");
  const Viewport& v = graphics_.viewport;
  if (lastFill_.valid && lastFill_.paint == paint && lastFill_.border == border &&
      v.contains(x, y)) {
    const size_t i = static_cast<size_t>(y) * screen_.width + x;
    if (fillVisited_[i >> 6] >> (i & 63) & 1) return 0;
  }
  StrokeLog* log = config_.strokeLog;
  fillRuns_.clear();
  const size_t painted = fillArea(screen_, v, x, y, paint, border, fillVisited_, fillSeeds_,
                                  log ? &fillRuns_ : nullptr);
  if (log && painted) log->area(fillRuns_, paint, v);
  if (painted) lastFill_ = {true, paint, border};
  return painted;
}

size_t Machine::paintFromPen(uint8_t paint, uint8_t border) {
  const Viewport& v = graphics_.viewport;
  return fillAt(graphics_.penX + v.left, graphics_.penY + v.top, paint, border);
}

void Machine::pset(double x, double y, int colour) {
  requireGraphics("PSET");
  int16_t ix = toInteger(x), iy = toInteger(y);
  graphics_.colour = attribute(colour);
  setPen(ix, iy);
  const Viewport& v = graphics_.viewport;
  int sx = ix + v.left, sy = iy + v.top;
  if (v.contains(sx, sy)) {
    // A dot that changes nothing (as the text routines set the pen) draws nothing.
    if (StrokeLog* log = config_.strokeLog; log && pixelAt(sx, sy) != graphics_.colour)
      log->line((sx << 8) + 128, (sy << 8) + 128, (sx << 8) + 128, (sy << 8) + 128,
                static_cast<uint8_t>(graphics_.colour), v);
    if (config_.raster)
      screen_.pixels[static_cast<size_t>(sy) * screen_.width + sx] =
          static_cast<uint8_t>(graphics_.colour);
    else if (graphics_.colour != 0)
      inked_ = true;
  }
  if (Backend* out = backend()) out->drawn(*this);
}

int Machine::point(double x, double y) {
  requireGraphics("POINT");
  int16_t ix = toInteger(x), iy = toInteger(y);
  const Viewport& v = graphics_.viewport;
  int sx = ix + v.left, sy = iy + v.top;
  return v.contains(sx, sy) ? pixelAt(sx, sy) : -1;
}

void Machine::movePen(int16_t x, int16_t y) {
  requireGraphics("POINT");
  const Viewport& v = graphics_.viewport;
  const int sx = x + v.left, sy = y + v.top;
  if (!v.contains(sx, sy))
    graphics_.colour = attribute(-1);
  else if (config_.raster)
    graphics_.colour = screen_.at(sx, sy);
  else if (!inked_)
    graphics_.colour = 0;
  setPen(x, y);
  if (Backend* out = backend()) out->drawn(*this);
}

int Machine::pixelAt(int x, int y) const {
  if (config_.raster) return screen_.at(x, y);
  if (inked_) throw std::logic_error("a pixel read on a machine that keeps no pixels");
  return 0;
}

float Machine::point(int which) {
  requireGraphics("POINT");
  if (which == 0) return graphics_.penX;
  if (which == 1) return graphics_.penY;
  raiseError(kIllegalFunctionCall, "POINT");
}

// LINE leaves the current colour as it is; only PSET, CLS and DRAW's C set it.
void Machine::line(double x1, double y1, double x2, double y2, int colour, LineStyle style) {
  requireGraphics("LINE");
  int16_t ax = toInteger(x1), ay = toInteger(y1), bx = toInteger(x2), by = toInteger(y2);
  uint8_t c = attribute(colour);
  // A line of LINE, drawn and, with a stroke log, logged from pixel centre to pixel centre.
  const auto edge = [&](int x0, int y0, int x1, int y1) {
    stroke(x0, y0, x1, y1, c);
    if (config_.strokeLog) logStroke(x0, y0, 128, 128, x1, y1, 128, 128, c);
  };
  switch (style) {
    case LineStyle::Line: edge(ax, ay, bx, by); break;
    case LineStyle::Box:
      edge(ax, ay, bx, ay);
      edge(bx, ay, bx, by);
      edge(bx, by, ax, by);
      edge(ax, by, ax, ay);
      break;
    case LineStyle::FilledBox: {
      const Viewport& v = graphics_.viewport;
      fillBox(screen_, v, ax + v.left, ay + v.top, bx + v.left, by + v.top, c);
      inked_ = true;
      if (StrokeLog* log = config_.strokeLog)
        log->box(ax + v.left, ay + v.top, bx + v.left, by + v.top, c, v);
      break;
    }
  }
  setPen(bx, by);
  if (Backend* out = backend()) out->drawn(*this);
}

}  // namespace vecfont
