// The graphics state that persists from statement to statement: pen, scale, turn angle,
// prefix flags, colour and viewport; and the drawn segment that a machine can record.
#pragma once

#include <cstdint>

namespace vecfont {

// A rectangle of screen pixels, edges included.
struct ClipRect {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool contains(int x, int y) const noexcept {
    return x >= left && x <= right && y >= top && y <= bottom;
  }
  friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

// The visible area and coordinate origin (left, top). Without VIEW: the whole screen, origin
// (0,0).
struct Viewport : ClipRect {
  bool set = false;  // a VIEW with coordinates is in force
};

struct GraphicsState {
  // The pen, relative to the viewport origin: whole pixels plus a fraction in 1/256 pixel.
  int16_t penX = 0, penY = 0;
  uint8_t penFracX = 128, penFracY = 128;
  int scale = 0;          // 0: none set; else 1..255, lengths times scale/4
  bool turnSet = false;   // a turn angle (A or TA) is in force
  int turnDegrees = 0;    // -360..360
  bool blind = false;     // B: the next move draws nothing
  bool noUpdate = false;  // N: the next move leaves the pen where it was
  int colour = 15;        // current colour of all drawing statements
  Viewport viewport;
  // The turn of the current mode as a matrix from pixels to 1/256 pixel, set with the angle:
  // dx' = dx*turnXX + dy*turnXY, dy' = dx*turnYX + dy*turnYY (before rounding).
  double turnXX = 256, turnXY = 0, turnYX = 0, turnYY = 256;
};

// One row of pixels left..right (both included) of a filled area.
struct PixelRun {
  int32_t y = 0, left = 0, right = 0;
  friend bool operator==(const PixelRun&, const PixelRun&) = default;
};

// One line as the machine drew it: end points in screen pixels before clipping (both drawn),
// the attribute, and the rectangle it was clipped to.
struct Segment {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  uint8_t colour = 0;
  ClipRect clip;
  friend bool operator==(const Segment&, const Segment&) = default;
};

}  // namespace vecfont
