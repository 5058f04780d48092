// The pages of the demonstration as data: each page a list of items (a toolbox call with
// constant arguments, a font change, console text, a graphics statement) and the step that
// closes it. One small loop in script.cpp runs them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "vecfont/toolbox/vecfont.h"

namespace vecfont::demo {

enum class Routine : uint8_t {
  Outtext,       // text, x, y, size, colour, angle
  Xouttext,      // text, x, y, size, colour, angle, effect
  Circtext,      // text, x, y, size, colour
  Sintext,       // text, x, y, size, colour, height (wave divisor), width (largest turn)
  TitleLine,     // XOUTTEXT of the restored title line: x, y, size, colour, angle, effect
  Loadfont,      // text is the font file's name
  ConsoleText,   // LOCATE row, column, then PRINT text without a line end
  Box,           // LINE (x1,y1)-(x2,y2), colour, B
  View,          // VIEW (x1,y1)-(x2,y2), fill, border
  ViewOff,       // VIEW alone: the whole screen again
  CharacterSet,  // the grid of all 256 glyphs over their cell markers (code of its own)
};

// One row of a page table. The numbers are the constants of the call, in the routine's own
// argument order (see Routine); each call gets fresh copies of them.
struct Item {
  Routine routine;
  std::string_view text;
  std::array<int16_t, 6> n{};
};

// The step that closes a page and leads to the next.
enum class Closing : uint8_t {
  NewPage12,         // NEWPAGE 12
  NewPage13,         // NEWPAGE 13
  ReloadStandard,    // WAITKEY, LOADFONT "ASCII.VEC", SCREEN 12, CLS
  BlankBelowHeader,  // WAITKEY, LINE (0,50)-(639,479), 0, BF: the header line stays
};

struct Page {
  std::string_view name;
  std::span<const Item> items;
  Closing closing;
};

// Pages 1 (title) to 11 (viewport), in the order the script shows them.
std::span<const Page> pages();

// Draws the items of a page in their order.
void drawItems(Toolbox& tb, std::span<const Item> items);

// The character set page's grid, the first and last cell and the distance between cells.
inline constexpr int kGridLeft = 85, kGridTop = 100, kGridColumnStep = 15, kGridRowStep = 30;

}  // namespace vecfont::demo
