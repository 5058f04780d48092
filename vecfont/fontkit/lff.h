// LibreCAD's single-line fonts (.lff) and their conversion into font sources.
//
//   vecfont::fontkit::LffFont lff = vecfont::fontkit::readLff("romans.lff");
//   vecfont::fontkit::LffImport imp = vecfont::fontkit::importLff(lff);
//   std::string glyphs = vecfont::fontkit::sourceText(imp.font, lff.name, imp.comment);
//
// The text is UTF-8 in lines. "#" lines are the header ("# LetterSpacing: 3", "# WordSpacing:
// 6.75", "# Name: ...", "# License: ..."). A glyph starts with "[XXXX] c" ("[#XXXX]" too), XXXX
// the code point in hex; each following line is a polyline "x,y;x,y;..." in font units (y up,
// the baseline at 0), a point "x,y,Ab" being reached by an arc of bulge b (the tangent of a
// quarter of its angle, positive counter-clockwise), or "CXXXX", the strokes of another glyph.
//
// Errors are FontSourceError with the file and line. Reading is bounded: kLffMaxBytes of text,
// kLffMaxGlyphs glyphs, kLffMaxPoints points made in all (arcs and references included); a
// glyph that refers to itself or to a cycle of glyphs is an error naming the cycle.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vecfont/fontkit/fontsource.h"

namespace vecfont::fontkit {

inline constexpr std::size_t kLffMaxBytes = std::size_t{16} << 20;
inline constexpr std::size_t kLffMaxGlyphs = kMaxUnicodeGlyphs;
inline constexpr std::size_t kLffMaxPoints = std::size_t{1} << 22;
// The largest coordinate (in font units) a file may use; the real ones stay below 200.
inline constexpr double kLffMaxCoordinate = 1000;
// Arcs become chords that stray from the arc by at most this, in font units.
inline constexpr double kLffArcTolerance = 0.002;

struct LffPoint {
  double x = 0, y = 0;  // font units, y up, the baseline at 0
};

struct LffGlyph {
  int line = 0;  // the line of its "[XXXX]"
  // Polylines with arcs flattened and references resolved.
  std::vector<std::vector<LffPoint>> strokes;
};

struct LffFont {
  std::filesystem::path path;
  std::string name;     // "# Name:", else the file's stem
  std::string license;  // "# License:", as written
  double letterSpacing = 3, wordSpacing = 6.75, lineSpacingFactor = 1;
  std::map<char32_t, LffGlyph> glyphs;
  // Points written with one coordinate only, or no number: LibreCAD passes over them, and so
  // does the reader; counted here.
  std::size_t skippedPoints = 0;
  // Glyphs defined again further on: the first definition is kept.
  std::vector<char32_t> duplicates;
};

// Reads an .lff file (at most kLffMaxBytes).
LffFont readLff(const std::filesystem::path& path);
// Parses the text of an .lff file; `path` names it in messages.
LffFont parseLff(std::string_view text, const std::filesystem::path& path);

// Whether a text looks like an .lff font: a "[XXXX]" glyph line among its first lines, and
// nothing before it but "#" lines and blanks.
bool looksLikeLff(std::string_view text);

struct LffImport {
  FontSource font;
  // Glyph units per font unit (100 where the font's extent fits, else less), the row of the
  // baseline (the font's highest point) and the column of x 0 less the font's furthest reach
  // to the left (0 or less): glyph point = (x * scale - left, baseline - y * scale), rounded.
  int scale = 100;
  int baseline = 0;
  int left = 0;
  std::string comment;  // for sourceText: what the font is and where it came from
};

// Places every glyph in glyph units: each glyph's advance is its right end plus the letter
// spacing, the blank's is the word spacing. Points are rounded to whole units, so no point is
// off by more than half a unit (1 / (2 * scale) font units) beyond the arc tolerance.
LffImport importLff(const LffFont& font);

}  // namespace vecfont::fontkit
