// The sheet of a font: its 256 codes drawn in a grid with their advances and codes on a BASIC
// screen, or every glyph a font holds on a canvas sized for the font, each with its code point.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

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

// ---- the sheet of every glyph, on a canvas ----

struct LoadedFont;  // vecfont/fontkit/registry.h

// The smallest cap height of a glyph sheet, pixels: a fine font's strokes stay apart.
inline constexpr int kSheetCapPixels = 32;
// Glyphs a row of a glyph sheet, as a code chart has them.
inline constexpr int kSheetColumns = 16;

struct SheetGlyph {
  std::string label;  // under which it is shown: "U+0041"
  std::string macro;  // its macro string, glyph units
};

// Every glyph of a font laid out on a canvas of the font's size: rows of kSheetColumns cells in
// the glyphs' order, each glyph over a marker of its advance with its label above it, the
// title above the grid and the summary below it. Pixels throughout, unless said otherwise.
struct GlyphSheet {
  std::string title;                // the first text line
  std::vector<SheetGlyph> glyphs;   // all of them, in order
  std::vector<GlyphReport> checks;  // one per glyph, as checkFont measures it (code: its index)
  std::optional<int> capHeight;     // the font's units; none: the font has no capital X or H
  int divisor = 1;                  // the glyphs drawn are the font's, its units divided by this
  // The capitals' height on the sheet: capHeight / divisor * size / 4; none without capitals.
  std::optional<int> capPixels() const;
  int size = 4;                      // the glyph size drawn: capHeight * size / 4 pixels
  int width = 0, height = 0;         // the canvas
  int columns = kSheetColumns;       // cells a row
  int pitchX = 0, pitchY = 0;        // from one cell to the next
  int left = 0, top = 0;             // the first cell's top left corner
  int originX = 0, originY = 0;      // a glyph's start within its cell
  int markerY = 0;                   // the advance marker's row within a cell
  std::size_t shown = 0;             // glyphs on the canvas: all but those beyond its largest size
  std::vector<std::string> summary;  // the text lines under the grid
  std::string note;                  // what was chosen instead of what was asked, if anything
  bool ok() const noexcept;          // no glyph with an error or a rule break
};

// "U+0041", "U+E05F", "U+1F600": at least four hex digits.
std::string codePointLabel(char32_t code);

// Measures `glyphs` and lays them out. The size is `size` where given, else the smallest that
// gives the capital letters at least kSheetCapPixels (multiples of 4 above 4, so that whole
// units stay whole pixels); the glyphs' middle height stands in for a font without capitals.
// The canvas grows to hold every glyph; where even size 1 would pass the largest canvas
// (kCanvasMaxSide, kCanvasMaxPixels), the size is lowered and then the rows beyond are left
// out, and `note` says so. Each glyph's run may do `workLimit` work. `divisor`: the glyphs are
// a font's with its units divided by that, and `capHeight` is in the font's units. `budget`:
// the measuring draws against it too (a glyph stopped by it is faulty, with its error).
GlyphSheet glyphSheet(std::string title, std::vector<SheetGlyph> glyphs,
                      std::optional<int> capHeight, std::optional<int> size,
                      uint64_t workLimit = kToolWorkLimit, int divisor = 1,
                      WorkBudget* budget = nullptr);

// The sheet of every glyph a font holds, keyed by code point: those of code page 437, those
// beyond it and the private ones alike, labelled "U+XXXX", at the font's own units (a font of
// fine units is best divided first: `vecfont sheet` does so, through the typesetter's reader).
GlyphSheet glyphSheet(const LoadedFont& font, std::optional<int> size);

// Draws `sheet` on `machine`, switched to a canvas of the sheet's size. As drawSheet, each
// glyph is clipped to its cell and a glyph that raises an error keeps what it drew; what is
// drawn is lines, in the stroke log too.
void drawGlyphSheet(Machine& machine, const GlyphSheet& sheet);

}  // namespace vecfont::fontkit
