// Setting a text in a font: lines wrapped, justified, aligned and spaced, drawn as polylines in
// millimetres on a page that holds them (writers/drawing.h), ready for every writer.
//
//   vecfont::typeset::Font font = vecfont::typeset::Font::of(
//       vecfont::readFont(vecfont::findFont("futural")));
//   vecfont::typeset::Style style;
//   style.penWidth = 0.3;
//   style.unit = vecfont::typeset::unitForCapHeight(font, 5.0, style.penWidth);  // 5 mm capitals
//   style.width = 80;
//   style.justify = true;
//   vecfont::typeset::Typeset set = vecfont::typeset::typesetText(font, "Größe…", style);
//   vecfont::writeDrawingSvg(set.drawing, "text.svg");
//
// Cost and memory grow linearly with the text; more than kMaxPoints points is refused.
// Failures are TypesetError, whose what() says what cannot be done.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "vecfont/typeset/font.h"
#include "vecfont/typeset/units.h"
#include "vecfont/writers/drawing.h"

namespace vecfont::typeset {

// The most points a text may make (every glyph's points together), about 130 MB of drawing.
inline constexpr size_t kMaxPoints = size_t{1} << 23;

enum class Align { Left, Centre, Right };

struct Style {
  double unit = kMmPerPx;         // millimetres a glyph unit (unitForCapHeight, unitForSize)
  double width = 0;               // the line width in mm that lines wrap at; 0: no wrapping
  bool justify = false;           // wrapped lines but a paragraph's last stretch to the width
  Align align = Align::Left;      // within the width, or within the longest line
  double lineSpacing = 1;         // a multiple of the font's line height
  double letterSpacing = 0;       // mm added after every character (negative: closer)
  double angle = 0;               // degrees counter-clockwise, the whole text
  double penWidth = 0.35;         // mm, the stroke of every line
  double margin = 0;              // mm of page around the ink (and the width)
  Rgb ink{0, 0, 0};               // the colour of the lines a glyph does not colour itself
  std::optional<Rgb> background;  // none: transparent
};

// The box of something on the page, millimetres, y down.
struct PageBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};

struct Typeset {
  Drawing drawing;  // the page: the ink (or the width) and the margin
  PageBox ink;      // the strokes on the page, their pen width included; for a text without
                    // ink, the box of its lines
  bool hasInk = false;
  int lines = 0;  // the lines set, after wrapping
  // Characters the font has no glyph for, not even by a plain fallback; each once, in the
  // order they first appear. Each is drawn as the font's '?' (or nothing, without one).
  std::vector<char32_t> missing;
};

class TypesetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The unit for capitals whose ink is `capHeight` mm high, the pen's width included (the
// centre lines of the cap height are capHeight - penWidth apart). A font without capitals, or
// a pen as wide as the height: TypesetError.
double unitForCapHeight(const Font& font, double capHeight, double penWidth);

// The unit of DRAW's size N (1 to 255): N/4 CSS pixels, so that size 4 is one glyph unit a
// pixel at 96 dots an inch.
constexpr double unitForSize(double size) {
  return size / 4 * kMmPerPx;
}

// The plain forms of typographic characters, used where the font has no glyph for one:
// „ “ ” to ", ‚ ‘ ’ to ', – — to -, … to ..., non-breaking space to space. Empty: none.
std::u32string_view plainForm(char32_t codePoint);

// Sets `utf8`: each line end (CR LF, CR, LF) starts a new line; a line longer than the width
// breaks at its spaces, a word longer than the width within itself. Invalid UTF-8 counts as
// U+FFFD. Throws TypesetError for a glyph the text uses that cannot be read, for a width
// narrower than one of its characters, for numbers of the style that are not finite or out of
// range, and beyond kMaxPoints.
Typeset typesetText(const Font& font, std::string_view utf8, const Style& style);

// The same setting written into `into`, whose memory from an earlier call is reused: the
// polylines keep their points' capacity, so that setting label after label into one Typeset
// allocates nothing once it has grown. Whatever `into` held is replaced. Throws as above; a
// failure leaves `into` valid but holding no finished setting.
void typesetText(const Font& font, std::string_view utf8, const Style& style, Typeset& into);

}  // namespace vecfont::typeset
