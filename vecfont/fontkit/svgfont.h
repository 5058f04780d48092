// A .VEC font as an SVG font of open single-line paths, the form that the single-line text
// tools of vector editors and plotter software read.
//
//   vecfont::fontkit::FontFile file = vecfont::fontkit::readFontFile("ASCII.VEC");
//   vecfont::fontkit::SvgFont svg = vecfont::fontkit::exportSvgFont(file, "ASCII");
//   // svg.text: <svg><defs><font> with <font-face> and one <glyph> per code
//
// Each glyph is drawn by the machine's own DRAW at size 4 (one glyph unit a pixel) and the
// lines it draws, taken from the segment log, become the path: "M x y" where the pen goes
// down, "L x y" for each line that goes on from the last one's end. Font units are glyph
// units times kSvgUnitsPerGlyphUnit, y upwards from the baseline.
#pragma once

#include <string>
#include <vector>

#include "vecfont/fontkit/glyphcheck.h"

namespace vecfont::fontkit {

inline constexpr int kSvgUnitsPerGlyphUnit = 100;

struct SvgFont {
  std::string text;    // the SVG document
  int baseline = 0;    // the baseline in glyph units from the cell's top
  int unitsPerEm = 0;  // ascent + descent in font units
  int ascent = 0, descent = 0;
  std::vector<int> skipped;  // codes whose glyph raised a run-time error; left out
  int glyphs = 0;            // glyph elements written
};

// The SVG font of `font`, named `family` (any bytes: the font-family attribute holds them
// escaped, the font's id as an XML name made of them, xmlName). The baseline is the foot of 'X'
// where the font draws one, else the lowest point of all glyphs. Codes 1 to 255 with a non-empty
// line are written, each with its Unicode character of code page 437.
SvgFont exportSvgFont(const FontFile& font, const std::string& family);

// Any bytes as XML character data or attribute value that every XML reader takes: & < > " '
// escaped, tab and line ends as character references (an attribute keeps them), and what XML
// cannot hold at all (other control codes, bytes that are not UTF-8, encoded surrogates,
// U+FFFE, U+FFFF) replaced by U+FFFD.
std::string xmlEscape(std::string_view text);

// An XML name (an id) made of any bytes: ASCII letters, digits, '-', '.' and '_' kept, every
// other character '_', and "font-" before one that does not start with a letter or '_'
// ("my font" -> "my_font", "1abc" -> "font-1abc", "" -> "font").
std::string xmlName(std::string_view text);

}  // namespace vecfont::fontkit
