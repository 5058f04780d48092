// The sizes `vecfont text` sets a text at, shared by the tool and the workshop page so that both
// draw the same strokes: capitals of a length, or DRAW's size, and the pen that goes with each.
#pragma once

#include <optional>

#include "vecfont/typeset/font.h"
#include "vecfont/typeset/typeset.h"

namespace vecfont::runs {

// The page around the ink that `vecfont text` leaves unless told otherwise: two CSS pixels,
// in millimetres.
inline constexpr double kTextMarginMm = 2 * typeset::kMmPerPx;
// DRAW's size that `vecfont text` sets at when no height is given.
inline constexpr double kTextSize = 16;

// `style` with its unit and pen set: with `capHeight` (mm of the capitals' ink, the pen
// included) the pen is `strokeWidth` or a tenth of the height; else DRAW's size `size` gives
// the unit and the pen is `strokeWidth` or a ninth of the capitals' centre lines (one unit for
// a font without capitals). A cap height the pen fills, or a font without capitals to measure,
// is typeset::TypesetError.
typeset::Style sizedStyle(const typeset::Font& font, typeset::Style style,
                          std::optional<double> capHeight, double size,
                          std::optional<double> strokeWidth);

}  // namespace vecfont::runs
