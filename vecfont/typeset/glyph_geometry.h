// A glyph's DRAW macro string read as exact geometry: its moves as lines between points in
// glyph units, with no truncation and no pixel grid; blind moves are pen lifts.
//
//   vecfont::typeset::GlyphShape shape = vecfont::typeset::readGlyph("BM+1,2R2F1D4");
//   // shape.strokes[0].points: (1,2) (3,2) (4,3) (4,7); shape.advance: (4, 7)
//
// Points are glyph units from the glyph's origin (the pen where DRAW starts it), x right,
// y down. At size 4 DRAW draws one glyph unit a pixel and lights the pixels these points fall
// in: the same points, and the same polylines as the machine's stroke log records.
//
// What a page has no use for is decided here: P fills are read and left out (the outline that
// bounds a fill is drawn); C n colours the lines that follow with VGA colour n (modulo 16);
// S n scales the moves after it by n/4 and A n, TA n turn them, within the glyph only (a
// glyph's settings end with it); M x,y goes to the point (x, y) of the glyph's own frame,
// neither scaled nor turned. X and "=" need the program's variables, which a font cannot
// carry: the glyph is refused.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vecfont::typeset {

struct GlyphPoint {
  double x = 0, y = 0;  // glyph units
  friend bool operator==(const GlyphPoint&, const GlyphPoint&) = default;
};

struct GlyphStroke {
  std::vector<GlyphPoint> points;  // at least 2; a dot is two equal points
  int colour = -1;                 // -1: the ink of the text; else a VGA colour 0-15
};

struct GlyphShape {
  std::vector<GlyphStroke> strokes;  // in drawing order
  GlyphPoint advance;                // where the pen ends: the next glyph's origin
};

// A macro that DRAW would refuse, or one that needs what a font cannot hold. what() is
// "byte N: CAUSE" with N counted from 1.
class GlyphError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads `macro` as DRAW reads it at size 4 with no turn. A line that starts where the last
// stroke of its colour ended continues that stroke. Throws GlyphError.
GlyphShape readGlyph(std::string_view macro);

}  // namespace vecfont::typeset
