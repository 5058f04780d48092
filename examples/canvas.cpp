// The modern API alone: read a font, measure a text, draw it on a canvas of exactly its size,
// and save it as a PNG with a transparent background. Failures are std::exceptions.
//   canvas [FILE.png]
#include <cstdio>
#include <exception>

#include <vecfont/vecfont.h>

int main(int argc, char** argv) {
  try {
    vecfont::Machine machine;
    vecfont::Toolbox tb(machine);
    tb.GLYPHTABLE = vecfont::readFont(vecfont::findFont("OUTLINE.VEC"));

    const vecfont::Cp437Text text = vecfont::toCp437("Größe zählt");
    const vecfont::TextStyle style{.routine = vecfont::TextRoutine::Xouttext,
                                   .size = 24,
                                   .colour = 14,
                                   .angle = 10,
                                   .effect = 2};
    const vecfont::TextMeasure m = vecfont::measureText(tb.GLYPHTABLE, text.bytes, style);
    std::printf("advance %d,%d  ink %d..%d x %d..%d\n", m.advanceX, m.advanceY, m.ink.left,
                m.ink.right, m.ink.top, m.ink.bottom);

    const int margin = 4;
    machine.canvas(m.ink.right - m.ink.left + 1 + 2 * margin,
                   m.ink.bottom - m.ink.top + 1 + 2 * margin);
    vecfont::drawText(tb, text.bytes, margin - m.ink.left, margin - m.ink.top, style);

    // Attribute 0, the cleared canvas, becomes see-through.
    const vecfont::RgbaImage pixels = vecfont::screenRgba(machine, 0);
    const std::string problem = vecfont::writeRgbaPng(pixels, argc > 1 ? argv[1] : "canvas.png");
    if (!problem.empty()) throw std::runtime_error(problem);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "canvas: %s\n", e.what());
    return 1;
  }
  return 0;
}
