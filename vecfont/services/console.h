// The console: the 80x25 text screen of mode 0, and the cursor of the text cells that PRINT
// fills in every mode.
#pragma once

#include <cstdint>
#include <vector>

namespace vecfont {

struct TextCell {
  uint8_t character = ' ';  // CP437 byte
  uint8_t attribute = 7;    // foreground in the low nibble, background in the high nibble
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

// Text cell geometry and cursor. In mode 0 `cells` is the picture (rows x columns). In the
// graphics modes PRINT draws its characters into the framebuffer, colour 15 on 0, and `cells`
// keeps a record of them (attribute 15) that scrolls along, so tools and tests can read the
// console text of a graphics page; what drawing does to the picture is not seen there.
struct Console {
  int rows = 25, columns = 80;          // 25x80 (mode 0), 30x80 (mode 12), 25x40 (mode 13)
  int cellWidth = 8, cellHeight = 16;   // pixels of one cell in the graphics modes
  int cursorRow = 0, cursorColumn = 0;  // 0-based
  std::vector<TextCell> cells;

  const TextCell& cell(int row, int column) const {
    return cells[static_cast<size_t>(row) * columns + column];
  }
};

}  // namespace vecfont
