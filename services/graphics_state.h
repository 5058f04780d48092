// The graphics state that persists from statement to statement: pen, scale, turn angle,
// prefix flags, colour and viewport.
#pragma once

#include <cstdint>

namespace vecfont {

// The visible area and coordinate origin. Without VIEW: the whole screen, origin (0,0).
struct Viewport {
  int left = 0, top = 0, right = -1, bottom = -1;  // screen pixels, inclusive
  bool set = false;                                // a VIEW with coordinates is in force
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
};

}  // namespace vecfont
