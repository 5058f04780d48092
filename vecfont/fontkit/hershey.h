// The Hershey fonts in the .jhf text format, and their conversion into font sources.
//
//   vecfont::fontkit::HersheyFont h = vecfont::fontkit::readHershey("futural.jhf");
//   vecfont::fontkit::HersheyImport imp = vecfont::fontkit::importHershey(h);
//   std::string glyphs = vecfont::fontkit::glyphsText(imp);  // a .glyphs source
//   std::string vec = vecfont::fontkit::compileFont(imp.font);
//
// A .jhf file holds one glyph a record: five columns of glyph number, three of the count of
// coordinate pairs (the bounds included), then the left and right bounds and the pairs, each
// coordinate one character whose distance from 'R' is the value (x to the right, y downwards,
// 0 at the glyph's centre). The pair " R" lifts the pen. A record may go on over the next
// lines until its pairs are complete. Glyph k of a file is character code 32 + k.
//
// Errors are FontSourceError with the file and the line they stem from.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vecfont/fontkit/fontsource.h"

namespace vecfont::fontkit {

// The largest .jhf file read; the real ones are below 40 KB.
inline constexpr std::size_t kHersheyMaxBytes = 1 << 20;
// The cap height of ASCII.VEC in glyph units (capitals from y 2 to 8): the default height of
// an import, so that both fonts set text of one size alike.
inline constexpr int kAsciiCapHeight = 6;

struct HersheyPoint {
  int x = 0, y = 0;  // Hershey units: x to the right, y downwards, 0 at the glyph's centre
  bool operator==(const HersheyPoint&) const = default;
};

struct HersheyGlyph {
  int number = 0;  // the glyph's number in the Hershey set (0 for a composed glyph)
  int line = 0;    // the file line the record starts on (0 for a composed glyph)
  int left = 0, right = 0;
  std::vector<std::vector<HersheyPoint>> strokes;  // polylines drawn with the pen down
  // Composed glyphs on a grid coarser than the font's full stop: the strokes that stand for a
  // dot, placed as the unit square (with its diagonals) nearest to them.
  std::vector<size_t> dots;
};

struct HersheyFont {
  std::filesystem::path path;
  std::vector<HersheyGlyph> glyphs;  // glyph k is character code 32 + k (at most 224)
};

// Whether a text looks like a .jhf file: its first line that is not blank starts with a glyph
// number in 5 columns and a count of pairs in 3.
bool looksLikeHershey(std::string_view text);

// Reads a .jhf file (at most kHersheyMaxBytes).
HersheyFont readHershey(const std::filesystem::path& path);
// Parses the text of a .jhf file; `path` names it in messages.
HersheyFont parseHershey(std::string_view text, const std::filesystem::path& path);

// How the glyphs of a .jhf file stand for characters. The files hold glyph k at code 32 + k;
// a Latin file shows the ASCII character of that code, the others put their own letters there.
enum class HersheyScript {
  latin,               // ASCII
  greekPhonetic,       // greek, timesg: A Alpha, C Chi, F Phi, Q Theta ...
  greekAlphabetic,     // greekc, greeks: A to X the Greek alphabet in order
  cyrillicPhonetic,    // cyrillic: A A, C E reversed, Q Sha, [ Ye, ^ Ya ...
  cyrillicAlphabetic,  // cyrilc_1: A to Z the Cyrillic alphabet in order up to Shcha
  symbols,             // markers, music, astrology ...: no glyph is a character
};

// The script of a Hershey font by the name its file has in the distribution (the file's stem:
// "greekc", "cyrilc_1", "markers"); any other name is Latin.
HersheyScript hersheyScript(std::string_view name);

// The Unicode character that glyph k (code 32 + k) of a file of that script shows, or
// nothing where it shows none (symbols, the glyph of code 127, letters of no alphabet).
std::optional<char32_t> hersheyCharacter(HersheyScript script, int k);

// Glyph k without a character is kept under the private code kHersheyPrivate + k.
inline constexpr char32_t kHersheyPrivate = 0xE000;

struct HersheyOptions {
  // The cap height in glyph units (from the top of 'X' to the baseline); none: kAsciiCapHeight.
  std::optional<double> capHeight;
  // Keep the file's own units: one glyph unit a Hershey unit, so that every point is the
  // source's, moved by whole units only (capHeight is then left unused).
  bool sourceUnits = false;
  // Key each glyph by the Unicode character it shows (hersheyCharacter), the rest under
  // private codes; compose only for a Latin font. Off: glyph k is code page 437 code 32 + k.
  bool unicode = false;
  // The script when `unicode` is set; none: by the file's name.
  std::optional<HersheyScript> script;
  // Compose the code page 437 letters that the Hershey set lacks from letters and accents.
  bool compose = true;
};

// How a Hershey point of the glyph of `code` becomes a point of glyph units before rounding:
// x' = (x - originX[code]) * scale, y' = (y - originY) * scale.
struct HersheyPlacement {
  double scale = 1;
  double originY = 0;           // the font's highest point: the cells' top
  std::vector<double> originX;  // per code 0..255: the cell's left edge
};

struct HersheyImport {
  FontSource font;  // the glyphs in glyph units, each with its own advance
  HersheyPlacement placement;
  std::vector<HersheyGlyph> glyphs;  // per code 0..255 the Hershey glyph used (empty: none)
  std::vector<bool> composed;        // per code: composed from letters and accents
  std::string name;                  // from the file name
  // With HersheyOptions::unicode: the file's glyph index of each glyph keyed beyond code page
  // 437, by its code point (private codes included).
  std::map<char32_t, int> unicodeIndex;
};

// Scales, places and rounds every glyph: the cap height as asked, the origin at the top left
// of the cell (the font's highest point and the left bound less the font's largest overhang
// to the left), the advance from the bounds. Each point is rounded to the nearest unit, so no
// point of a stroke is off by more than half a unit.
HersheyImport importHershey(const HersheyFont& font, const HersheyOptions& options = {});

// The import as a font source text (the .glyphs format): one line per glyph with its advance.
std::string glyphsText(const HersheyImport& import);

}  // namespace vecfont::fontkit
