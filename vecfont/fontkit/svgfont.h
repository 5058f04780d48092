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

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vecfont/fontkit/fontsource.h"
#include "vecfont/fontkit/glyphcheck.h"
#include "vecfont/fontkit/svgfont_path.h"

namespace vecfont::fontkit {

inline constexpr int kSvgUnitsPerGlyphUnit = 100;
// The work each glyph may do when it is drawn for an SVG font (MachineConfig::workLimit).
inline constexpr uint64_t kSvgGlyphWorkLimit = uint64_t{1} << 24;

struct SvgFont {
  std::string text;    // the SVG document
  int baseline = 0;    // the baseline in glyph units from the cell's top
  int unitsPerEm = 0;  // ascent + descent in font units
  int ascent = 0, descent = 0;
  std::vector<int> skipped;  // codes whose glyph raised a run-time error; left out
  std::vector<int> stopped;  // those of them stopped by the work limit
  int glyphs = 0;            // glyph elements written
};

// The SVG font of `font`, named `family` (any bytes: the font-family attribute holds them
// escaped, the font's id as an XML name made of them, xmlName). The baseline is the foot of 'X'
// where the font draws one, else the lowest point of all glyphs. Codes 1 to 255 with a non-empty
// line are written, each with its Unicode character of code page 437. Each glyph may do
// kSvgGlyphWorkLimit units of work, all of them together what `budget` allows when one is given
// (glyphs that run over are noted in it).
SvgFont exportSvgFont(const FontFile& font, const std::string& family,
                      WorkBudget* budget = nullptr);

// ---- Reading SVG fonts ----
//
//   vecfont::fontkit::SvgFontData svg = vecfont::fontkit::readSvgFont("EMSTech.svg");
//   vecfont::fontkit::SvgFontImport imp = vecfont::fontkit::importSvgFont(svg);
//
// The XML is read by a scanner of its own that expands no entity: a document type may name an
// outside DTD (which is never fetched) but may hold no declarations of its own, and a reference
// to any entity other than the five of XML and character references is an error. So a file
// cannot make the reader fetch anything or expand text beyond its own size. Errors are
// FontSourceError with the file and line.

inline constexpr std::size_t kSvgFontMaxBytes = std::size_t{16} << 20;
inline constexpr std::size_t kSvgFontMaxGlyphs = kMaxUnicodeGlyphs;
inline constexpr std::size_t kSvgFontMaxPoints = std::size_t{1} << 22;  // made by all paths
// Curves and arcs become chords that stray from them by at most this share of the em; points
// then lie on a grid of kSvgFontGrid units to the em (or the font's own whole units, when all
// of its numbers are whole), so every point is within 1/kSvgFontGrid em of the font's path.
inline constexpr double kSvgFontTolerance = 1.0 / 4000;
inline constexpr int kSvgFontGrid = 2000;

struct SvgFontGlyph {
  int line = 0;
  double advance = 0;                           // font units
  std::vector<std::vector<PathPoint>> strokes;  // font units, y up from the baseline
};

struct SvgFontData {
  std::filesystem::path path;
  std::string family;  // font-family, else the font's id, else the file's stem
  double unitsPerEm = 1000, ascent = 800, descent = 200;
  std::optional<double> capHeight;
  std::map<char32_t, SvgFontGlyph> glyphs;
  // Glyphs passed over: without a unicode attribute, of more than one character (ligatures),
  // or a character given twice (the first is kept).
  std::size_t skipped = 0;
  bool wholeNumbers = true;  // every coordinate, advance and the ascent a whole number
  long commonFactor = 0;     // their greatest common divisor (0: all zero)
};

SvgFontData readSvgFont(const std::filesystem::path& path);
SvgFontData parseSvgFont(std::string_view text, const std::filesystem::path& path);

// Whether a text looks like an SVG font: markup with a <font element in its first 64 KiB.
bool looksLikeSvgFont(std::string_view text);

struct SvgFontImport {
  FontSource font;
  // Glyph units per font unit, the row of the baseline (the ascent, or the highest point above
  // it) and the column of x 0 less the furthest reach to the left (0 or less): glyph point =
  // (x * scale - left, baseline - y * scale), rounded.
  double scale = 1;
  int baseline = 0;
  int left = 0;
  std::string comment;  // for sourceText
};

// Places every glyph in glyph units. A font whose numbers are all whole is taken on the grid of
// their common factor, so what exportSvgFont writes comes back exactly.
SvgFontImport importSvgFont(const SvgFontData& font);

// One glyph to export: the character it is for, its glyph-name, its macro string.
struct SvgFontEntry {
  char32_t character = 0;
  std::string name;
  std::string macro;
};

// The SVG font of any glyphs by character (the first of a character is taken); `skipped` then
// holds the characters whose glyph raised a run-time error, `stopped` those of them that ran
// over the work limit (`budget` as above; nothing is noted in it).
SvgFont exportSvgFont(const std::vector<SvgFontEntry>& glyphs, const std::string& family,
                      WorkBudget* budget = nullptr);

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
