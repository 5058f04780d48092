// drawText dispatches on the routine; measureText runs it on a one-pixel canvas of a private
// machine that logs its lines, and takes the box of the lines as they were before clipping.
#include "vecfont/toolbox/measure.h"

#include <algorithm>
#include <vector>

namespace vecfont {

void drawText(Toolbox& tb, std::string_view text, int x, int y, const TextStyle& style) {
  switch (style.routine) {
    case TextRoutine::Outtext:
      OUTTEXT(tb, text, x, y, style.size, style.colour, style.angle);
      break;
    case TextRoutine::Circtext: CIRCTEXT(tb, text, x, y, style.size, style.colour); break;
    case TextRoutine::Sintext:
      SINTEXT(tb, text, x, y, style.size, style.colour, style.divisor, style.largestTurn);
      break;
    case TextRoutine::Xouttext:
      XOUTTEXT(tb, text, x, y, style.size, style.colour, style.angle, style.effect);
      break;
  }
}

TextMeasure measureText(const GlyphTable& glyphs, std::string_view text, const TextStyle& style,
                        int x, int y, WorkBudget* budget) {
  std::vector<Segment> lines;
  lines.reserve(text.size() * 8);  // about a glyph's lines: no growing while they are logged
  MachineConfig config;
  config.segmentLog = &lines;
  config.budget = budget;
  Machine machine(config);
  Toolbox tb(machine);
  tb.GLYPHTABLE = glyphs;  // shares the entries and their compiled forms
  machine.canvas(1, 1);    // the pen starts at (0, 0)
  drawText(tb, text, x, y, style);

  TextMeasure measure;
  const int startX = x == -1 ? 0 : x, startY = y == -1 ? 0 : y;
  measure.advanceX = static_cast<int>(machine.point(0)) - startX;
  measure.advanceY = static_cast<int>(machine.point(1)) - startY;
  for (const Segment& s : lines) {
    const ClipRect box{std::min(s.x0, s.x1) - startX, std::min(s.y0, s.y1) - startY,
                       std::max(s.x0, s.x1) - startX, std::max(s.y0, s.y1) - startY};
    if (!measure.hasInk) {
      measure.ink = box;
      measure.hasInk = true;
      continue;
    }
    measure.ink.left = std::min(measure.ink.left, box.left);
    measure.ink.top = std::min(measure.ink.top, box.top);
    measure.ink.right = std::max(measure.ink.right, box.right);
    measure.ink.bottom = std::max(measure.ink.bottom, box.bottom);
  }
  return measure;
}

}  // namespace vecfont
