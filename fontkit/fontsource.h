// Font sources: glyphs as strokes on a grid of glyph units, compiled to the DRAW macro strings
// of a .VEC font (one line per character code, every move relative to the pen).
//
//   vecfont::tools::FontSource font = vecfont::tools::readFontSource("fonts/ascii.glyphs");
//   std::string vec = vecfont::tools::compileFont(font);   // 256 lines joined by CR LF
//
// The source format is described in fonts/README.md. Errors are FontSourceError with the file
// and line they stem from.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vecfont::fontkit {

struct Point {
  int x = 0, y = 0;  // glyph units, x to the right, y downwards, origin the cell's top left
  bool operator==(const Point&) const = default;
};

// A polyline drawn with the pen down; a single point draws one dot.
using Stroke = std::vector<Point>;

struct Glyph {
  std::vector<Stroke> strokes;
  int advance = 0;  // pen movement in x to the next character's origin
  bool defined = false;
  int line = 0;  // source line that defined it, for messages
};

struct FontSource {
  std::filesystem::path path;
  int advance = 0;  // default advance of every glyph
  int height = 0;   // no point may lie below this y
  int width = 0;    // no point may lie right of this x (0: the advance)
  std::array<Glyph, 256> glyphs{};
  std::map<std::string, std::vector<Stroke>> parts;  // named strokes for composing glyphs
  // Outline font: its glyphs start as the base font's strokes (which it may replace) and
  // are drawn as the traced boundary of the unit cells the strokes cover, shifted by
  // `outlineOffset`; only the codes in `outlineCodes` are kept.
  std::optional<std::filesystem::path> outlineOf;
  Point outlineOffset{};
  std::vector<std::pair<int, int>> outlineCodes;  // ranges of codes to take from the base
};

class FontSourceError : public std::runtime_error {
 public:
  FontSourceError(const std::filesystem::path& file, int line, const std::string& message);
};

// Reads and resolves a source file (compositions, and the base font of an outline font).
FontSource readFontSource(const std::filesystem::path& path);

// The macro string of one glyph: strokes in a short drawing order, relative moves only,
// ending at (advance, 0). Empty for an undefined glyph.
std::string encodeGlyph(const Glyph& glyph);

// The boundary of the cells that the strokes cover, as closed strokes; staircases of the cell
// boundary are straightened into slanted edges.
std::vector<Stroke> outlineStrokes(const std::vector<Stroke>& strokes);

// The whole .VEC file: 256 lines (codes 0 to 255), each ended by CR LF.
std::string compileFont(const FontSource& font);

}  // namespace vecfont::fontkit
