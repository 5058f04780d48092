// The rasteriser: lines, boxes and the span fill on a framebuffer, clipped to a rectangle.
// It knows nothing of pens or macros; the machine's statements and the segment replay use it.
//
//   vecfont::drawLine(screen, {0, 0, 639, 479}, 10, 10, 100, 40, 14);
//
// Coordinates are screen pixels (any int whose distances fit 31 bits); the clip rectangle
// must lie within the screen. Nothing here allocates except fillArea's scratch growing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vecfont/services/graphics_state.h"
#include "vecfont/services/screen.h"

namespace vecfont {

// Horizontal runs at least this long are written as one span; shorter ones cost less as steps.
inline constexpr int kSpanAtLeast = 16;

// The line from (x0,y0) to (x1,y1), both end points included. Along the longer axis every
// pixel is set; the other coordinate of step i is x0's plus i*dminor/dmajor rounded to the
// nearest, halves toward the end point. Only pixels inside `clip` are touched; the visible
// part is found arithmetically, so the cost is that of the visible pixels alone. Returns the
// number of pixels set.
inline int drawLine(Screen& screen, const ClipRect& clip, int x0, int y0, int x1, int y1,
                    uint8_t colour) noexcept;

// drawLine for a line with an end outside `clip`. On a screen without pixels it only counts
// them.
int drawClippedLine(Screen& screen, const ClipRect& clip, int x0, int y0, int x1, int y1,
                    uint8_t colour) noexcept;

// The box with corners (x0,y0) and (x1,y1) (any order) filled, clipped.
void fillBox(Screen& screen, const ClipRect& clip, int x0, int y0, int x1, int y1,
             uint8_t colour) noexcept;

// Paints the 4-connected area of pixels other than `border` that holds (x,y), within `clip`,
// in `paint`. Nothing happens when (x,y) lies outside `clip` or has the border colour. A
// scanline fill without recursion; its memory (kept in the two scratch vectors between calls)
// is at most a bit per pixel of the screen plus two seeds per pixel of `clip`, and its time
// follows the area it paints (the bitmap is cleared only where the last fill marked it; give
// the same `visited` every time, or an empty one). Returns the
// number of pixels painted; when that is not 0, `visited` marks exactly those pixels. With
// `runs` given, each row of pixels it paints is appended there as it paints it (a stroke log
// takes the area from them, not from a walk of its own).
size_t fillArea(Screen& screen, const ClipRect& clip, int x, int y, uint8_t paint, uint8_t border,
                std::vector<uint64_t>& visited, std::vector<uint32_t>& seeds,
                std::vector<PixelRun>* runs = nullptr);

// The walk every line of the rasteriser makes, from the pixel `p` points to: that pixel, then
// `steps` times a step of stepMajor bytes and a pixel, with a step of stepMinor more wherever
// the error term (from `err`, growing by twoM a step) reaches twoN, which it then loses. Leaves
// `p` at the last pixel.
[[gnu::always_inline]] inline void walkLine(uint8_t*& p, int steps, int err, int twoM, int twoN,
                                            ptrdiff_t stepMajor, ptrdiff_t stepMinor,
                                            uint8_t colour) noexcept {
  for (int count = steps;; --count) {
    *p = colour;
    if (count == 0) return;
    p += stepMajor;
    err += twoM;
    if (err >= twoN) {
      err -= twoN;
      p += stepMinor;
    }
  }
}

// The line from the pixel `p` points to, (dx, dy) pixels on, as drawLine draws it, for a caller
// that knows both ends lie on the screen (`stride` bytes a row), with nothing clipped or
// checked; leaves `p` at its last pixel, where a polyline's next line starts.
[[gnu::always_inline]] inline void drawLineOn(uint8_t*& p, ptrdiff_t stride, int dx, int dy,
                                              uint8_t colour) noexcept {
  const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  if (dy == 0 && adx >= kSpanAtLeast) {
    std::memset(dx < 0 ? p + dx : p, colour, static_cast<size_t>(adx) + 1);
    p += dx;
    return;
  }
  const ptrdiff_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -stride : stride;
  if (dx == 0) {
    for (int count = ady;; --count, p += sy) {
      *p = colour;
      if (count == 0) return;
    }
  }
  const bool xMajor = adx >= ady;
  const int n = xMajor ? adx : ady;
  walkLine(p, n, n, 2 * (xMajor ? ady : adx), 2 * n, xMajor ? sx : sy, xMajor ? sy : sx, colour);
}

// drawLineOn from (x0,y0) to (x1,y1) of `pixels`. Every difference fits 16 bits. Returns the
// number of pixels set.
[[gnu::always_inline]] inline int drawLineWithin(uint8_t* pixels, ptrdiff_t stride, int x0, int y0,
                                                 int x1, int y1, uint8_t colour) noexcept {
  uint8_t* p = pixels + y0 * stride + x0;
  drawLineOn(p, stride, x1 - x0, y1 - y0, colour);
  return std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
}

// Both ends inside, the usual case, here so that callers inline it.
inline int drawLine(Screen& screen, const ClipRect& clip, int x0, int y0, int x1, int y1,
                    uint8_t colour) noexcept {
  if (!(clip.contains(x0, y0) && clip.contains(x1, y1)))
    return drawClippedLine(screen, clip, x0, y0, x1, y1, colour);
  return drawLineWithin(screen.pixels.data(), screen.width, x0, y0, x1, y1, colour);
}

// drawLine on a screen that may keep no pixels (MachineConfig::raster off: pixels empty): there
// it sets nothing and returns the number of pixels drawLine would set (drawClippedLine counts
// them without drawing where there are no pixels). One clip test for both.
inline int drawOrCountLine(Screen& screen, const ClipRect& clip, int x0, int y0, int x1, int y1,
                           uint8_t colour) noexcept {
  if (!(clip.contains(x0, y0) && clip.contains(x1, y1)))
    return drawClippedLine(screen, clip, x0, y0, x1, y1, colour);
  if (screen.pixels.empty()) return std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
  return drawLineWithin(screen.pixels.data(), screen.width, x0, y0, x1, y1, colour);
}

// Draws a recorded segment again: exactly the pixels the machine set for it.
inline void drawSegment(Screen& screen, const Segment& s) noexcept {
  drawLine(screen, s.clip, s.x0, s.y0, s.x1, s.y1, s.colour);
}

}  // namespace vecfont
