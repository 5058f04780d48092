// The sizes `vecfont text` sets a text at.
#include "vecfont/runs/typeset_run.h"

namespace vecfont::runs {

typeset::Style sizedStyle(const typeset::Font& font, typeset::Style style,
                          std::optional<double> capHeight, double size,
                          std::optional<double> strokeWidth) {
  if (capHeight) {
    style.penWidth = strokeWidth ? *strokeWidth : *capHeight / 10;
    style.unit = typeset::unitForCapHeight(font, *capHeight, style.penWidth);
  } else {
    const double cap = font.capHeight();
    style.unit = typeset::unitForSize(size);
    // The pen a tenth of the capitals' ink: the centre lines' cap height and the pen.
    style.penWidth = strokeWidth ? *strokeWidth : (cap > 0 ? cap * style.unit / 9 : style.unit);
  }
  return style;
}

}  // namespace vecfont::runs
