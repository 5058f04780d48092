// Font sources: glyphs as strokes on a grid of glyph units, compiled to the DRAW macro strings
// of a .VEC font (one line per character code, every move relative to the pen).
//
//   vecfont::fontkit::FontSource font = vecfont::fontkit::readFontSource("fonts/ascii.glyphs");
//   std::string vec = vecfont::fontkit::compileFont(font);   // 256 lines joined by CR LF
//   std::array<std::string, 256> glyphs = vecfont::fontkit::compileGlyphs(font);  // in memory
//
// The source format is described in fonts/README.md. Errors are FontSourceError with the file
// and line they stem from. A source is read in bounded time and memory: it is at most
// kMaxSourceBytes long, an outline base is a regular file in the same folder, and what the
// compositions and outlines make is bounded (kMaxPoints, kMaxOutlineCells).
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vecfont::fontkit {

// The limits of a source. Beyond them the compiler stops with an error instead of working
// without bound.
inline constexpr std::size_t kMaxSourceBytes = std::size_t{8} << 20;  // every source file
inline constexpr int kMaxCoordinate = 10000;  // |x|, |y| of every point, after every shift
inline constexpr std::size_t kMaxPoints = std::size_t{1} << 20;        // points made in all
inline constexpr std::size_t kMaxGlyphPoints = std::size_t{1} << 17;   // points of one glyph
inline constexpr std::size_t kMaxOutlineCells = std::size_t{1} << 23;  // cells traced in all
inline constexpr std::size_t kMaxGlyphMacro = 32767;  // bytes of one line of a font
inline constexpr int kMaxMoveCount = 9999;            // the longest count one move is written with
inline constexpr std::size_t kMaxUnicodeGlyphs = 65536;  // glyphs beyond code page 437

struct Point {
  int x = 0, y = 0;  // glyph units, x to the right, y downwards, origin the cell's top left
  bool operator==(const Point&) const = default;
};

// A polyline drawn with the pen down; a single point draws one dot.
using Stroke = std::vector<Point>;

struct Glyph {
  std::vector<Stroke> strokes;
  int advance = 0;  // pen movement in x to the next character's origin (the font's default
                    // unless the glyph line sets its own)
  bool defined = false;
  int line = 0;  // source line that defined it, for messages
};

struct FontSource {
  std::filesystem::path path;
  int advance = 0;                  // default advance of every glyph
  int height = 0;                   // no point may lie below this y
  int width = 0;                    // no point may lie right of this x (0: the advance)
  std::array<Glyph, 256> glyphs{};  // by code page 437 byte
  // Glyphs of the characters that code page 437 lacks, by Unicode code point. A .VEC font
  // cannot hold them; compileUnicode gives them with the rest.
  std::map<char32_t, Glyph> unicode;
  std::map<std::string, std::vector<Stroke>> parts;  // named strokes for composing glyphs
  // Outline font: its glyphs start as the base font's strokes (which it may replace) and
  // are drawn as the traced boundary of the unit cells the strokes cover, shifted by
  // `outlineOffset`; only the codes in `outlineCodes` are kept.
  std::optional<std::filesystem::path> outlineOf;
  Point outlineOffset{};
  std::vector<std::pair<int, int>> outlineCodes;  // ranges of codes to take from the base
};

// What the importers of other fonts (SVG fonts, LibreCAD fonts) share once a glyph's points are
// on the source's grid:
// - a point joins its stroke unless it repeats the stroke's last one, and grows `box` (the
//   largest x and y, for the font's width and height);
void addImportedPoint(Stroke& stroke, Point point, Point& box);
// - the glyph is kept under its character: its CP437 code where code page 437 has the
//   character (from U+0020 on), else its code point. Throws FontSourceError (font.path, the
//   glyph's line) when its strokes hold more than kMaxGlyphPoints points.
void storeImportedGlyph(FontSource& font, char32_t character, Glyph glyph);

// A fault of a source: what() is "FILE:LINE: cause" ("FILE: cause" when no line is to blame);
// the parts are kept as they were given, for callers that word it their own way.
class FontSourceError : public std::runtime_error {
 public:
  FontSourceError(const std::filesystem::path& file, int line, const std::string& cause);
  // The file at fault: the source, or a base font it names; empty for a glyph alone
  // (encodeGlyph).
  const std::filesystem::path& file() const noexcept { return file_; }
  int line() const noexcept { return line_; }  // from 1; 0: the file as a whole
  const std::string& cause() const noexcept { return cause_; }

 private:
  std::filesystem::path file_;
  int line_;
  std::string cause_;
};

// The bytes of a font file of any format, read in bounded memory: a regular file of at most
// `maxBytes` (a FIFO or device is refused without waiting). Errors: FontSourceError with no
// line ("cannot be read: REASON", "is a folder", "is not a regular file", "is larger than N
// bytes").
std::string readFontBytes(const std::filesystem::path& path, std::size_t maxBytes);

// Reads and resolves a source file (compositions, and the base font of an outline font).
FontSource readFontSource(const std::filesystem::path& path);

// The macro string of one glyph: strokes in a short drawing order, relative moves only,
// ending at (advance, 0). Empty for an undefined glyph. Moves longer than kMaxMoveCount are
// split into pieces along the line; a line that has no such pieces throws FontSourceError
// (with no file name, the glyph's line).
std::string encodeGlyph(const Glyph& glyph);

// The boundary of the cells that the strokes cover, as closed strokes; staircases of the cell
// boundary are straightened into slanted edges.
std::vector<Stroke> outlineStrokes(const std::vector<Stroke>& strokes);

// The macro strings of codes 0 to 255, as the lines of a .VEC file hold them (empty for
// undefined codes). Throws FontSourceError for a glyph whose macro is longer than a font line
// may be (kMaxGlyphMacro) or that has a line no move can draw.
std::array<std::string, 256> compileGlyphs(const FontSource& font);

// Every glyph's macro string by the Unicode character it shows: codes 1 to 255 as code page
// 437 maps them, then the glyphs beyond it. Throws as compileGlyphs does.
std::map<char32_t, std::string> compileUnicode(const FontSource& font);

// A font source as the text of a .glyphs file: `comment` as "# " lines, then the font's name,
// advance, height and width, and one line per glyph with its own advance (codes 0 to 255 by
// number, the glyphs beyond code page 437 as U+XXXX), each noting the character it shows.
// Reading the text back gives the same glyphs.
std::string sourceText(const FontSource& font, const std::string& name, const std::string& comment);

// The whole .VEC file: 256 lines (codes 0 to 255), each ended by CR LF.
std::string compileFont(const FontSource& font);

}  // namespace vecfont::fontkit
