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

// Text cell geometry and cursor. In mode 0 `cells` is the picture (rows x columns); in the
// graphics modes PRINT draws its characters into the framebuffer and `cells` is unused.
struct Console {
  int rows = 25, columns = 80;      // 25x80 (mode 0), 30x80 (mode 12), 25x40 (mode 13)
  int cellWidth = 8, cellHeight = 16;  // pixels of one cell in the graphics modes
  int cursorRow = 0, cursorColumn = 0;  // 0-based
  std::vector<TextCell> cells;

  const TextCell& cell(int row, int column) const {
    return cells[static_cast<size_t>(row) * columns + column];
  }
};

}  // namespace vecfont
