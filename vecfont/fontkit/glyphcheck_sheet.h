// The sheet of a font: its 256 codes drawn in a grid with their advances and codes.
#pragma once

#include <optional>
#include <string>

#include "vecfont/fontkit/glyphcheck_checks.h"
#include "vecfont/fontkit/glyphcheck_reader.h"
#include "vecfont/services/machine.h"

namespace vecfont::fontkit {

struct SheetOptions {
  int mode = 12;            // 12 (640x480) or 13 (320x200)
  std::optional<int> size;  // glyph size; none: the largest multiple of 4 that fits
};

struct SheetLayout {
  int size = 4;                  // the glyph size drawn
  int pitchX = 0, pitchY = 0;    // pixels from one cell to the next
  int left = 0, top = 0;         // pixels of the first cell's top left corner
  int originX = 0, originY = 0;  // a glyph's start within its cell
  int markerY = 0;               // the advance marker's row within a cell, below the glyphs
  bool cellLabels = true;        // each cell labelled; else columns and rows labelled
  bool fits = true;              // false: even size 1 overflows, cells overlap
  std::string note;              // what was chosen instead of what was asked, if anything
};

// The layout of the 8x32 grid of codes 0-255 for a font measured by `report`.
SheetLayout sheetLayout(const FontReport& report, const SheetOptions& options);

// Draws the sheet on `machine` (switched to the mode): a title line in console text, then
// per code a marker of its advance (grey, red for a faulty glyph), the glyph itself (white)
// and its code in small digits, each glyph clipped to its cell. Codes whose glyph raises an
// error keep what was drawn; a glyph that checkFont found sound is always drawn (at size 4
// when it cannot be drawn at the layout's size) unless the machine's work budget stops it: it
// is then marked as faulty and noted in the budget.
void drawSheet(Machine& machine, const FontFile& font, const FontReport& report,
               const SheetLayout& layout, int mode);

}  // namespace vecfont::fontkit
