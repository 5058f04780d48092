// Setting a text with one of the toolbox routines, chosen by value, and measuring it without
// drawing: where the pen ends and which pixels the ink covers.
//
//   vecfont::TextStyle style{.size = 16, .angle = 30};
//   vecfont::TextMeasure m = vecfont::measureText(tb.GLYPHTABLE, "Hello", style);
//   machine.canvas(m.ink.right - m.ink.left + 1, m.ink.bottom - m.ink.top + 1);
//   vecfont::drawText(tb, "Hello", -m.ink.left, -m.ink.top, style);  // the ink fills the canvas
#pragma once

#include <cstdint>
#include <string_view>

#include "vecfont/services/graphics_state.h"
#include "vecfont/toolbox/routines.h"
#include "vecfont/toolbox/vecfont.h"

namespace vecfont {

// The numbers of one call, as the routines take them (0 has the routines' meanings: size 0 is
// 4, a SINTEXT divisor of 0 is 5, a largest turn of 0 is 50).
struct TextStyle {
  TextRoutine routine = TextRoutine::Outtext;
  int size = 4;         // scale in quarters: 4 draws a glyph unit as one pixel; 1 to 255
  int colour = 15;      // attribute
  int angle = 0;        // OUTTEXT, XOUTTEXT: degrees counter-clockwise, -360 to 360
  int effect = 0;       // XOUTTEXT: 1 bold, 2 shadowed, 3 rounded, 4 random colours
  int divisor = 0;      // SINTEXT: the wave's divisor
  int largestTurn = 0;  // SINTEXT: the largest turn in degrees
};

// Where a text goes, in pixels relative to its start point.
struct TextMeasure {
  int advanceX = 0, advanceY = 0;  // where the pen ends
  bool hasInk = false;             // false: the text draws no pixel (blanks, empty glyphs)
  ClipRect ink;                    // the pixels the lines cover, edges included (when hasInk)
};

// Draws `text` (CP437 bytes) starting at (x, y) with the routine and numbers of `style`, as the
// routine itself would with constants for its arguments. Errors as the routine raises them.
void drawText(Toolbox& tb, std::string_view text, int x, int y, const TextStyle& style);

// What drawText(tb, text, x, y, style) would do, worked out on a machine of its own, so no
// screen is touched and any size fits: the advance and the box of the lines the glyphs draw (a
// fill stays within its lines). The start matters only by a pixel for the rounded and
// random-colour effects, whose copies round their offsets; x or y of -1 stand for the pen,
// which starts at (0, 0) here. Errors as the routine raises them (a size beyond 255: error 5).
// With a `budget` (work_budget.h) the drawing spends from it, and raises kWorkLimitExceeded
// beyond it; without one it is not bounded.
TextMeasure measureText(const GlyphTable& glyphs, std::string_view text, const TextStyle& style,
                        int x = 0, int y = 0, WorkBudget* budget = nullptr);

}  // namespace vecfont
