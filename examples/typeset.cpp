// Sets a justified paragraph in the Hershey simplex sans with 4 mm capitals on an 80 mm line,
// and saves it as typeset.svg, an anti-aliased typeset.png at 150 dpi and typeset.pdf.
#include <cstdio>

#include <vecfont/vecfont.h>

int main() {
  namespace ts = vecfont::typeset;
  try {
    ts::Font font = ts::Font::of(vecfont::readFont(vecfont::findFont("futural")));
    ts::Style style;
    style.penWidth = 0.35;                                       // mm
    style.unit = ts::unitForCapHeight(font, 4, style.penWidth);  // capitals 4 mm high
    style.width = 80;                                            // mm
    style.justify = true;
    style.margin = 3;
    style.ink = {0, 0, 128};
    style.background = vecfont::Rgb{255, 255, 255};
    ts::Typeset set = ts::typesetText(font,
                                      "Vector text in exact geometry: „Größe“ and … set on "
                                      "a line of 80 millimetres, justified, for pen plotters, "
                                      "lasers and pages.",
                                      style);
    std::printf("%d lines, %.1f x %.1f mm\n", set.lines, set.drawing.width, set.drawing.height);
    for (const std::string& problem : {vecfont::writeDrawingSvg(set.drawing, "typeset.svg"),
                                       vecfont::writeDrawingPng(set.drawing, 150, "typeset.png"),
                                       vecfont::writeDrawingPdf(set.drawing, "typeset.pdf")})
      if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
      }
  } catch (const std::exception& error) {  // FontError, TypesetError
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
