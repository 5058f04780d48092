// The screen as RGBA bytes for a program's own window, texture or UI: here the "UI" is the
// terminal, which shows the alpha channel of a small canvas as characters.
#include <cstdio>
#include <exception>

#include <vecfont/vecfont.h>

int main() {
  try {
    vecfont::Machine machine;
    vecfont::Toolbox tb(machine);
    tb.GLYPHTABLE = vecfont::readFont(vecfont::findFont("SMALL.VEC"));
    machine.canvas(48, 9);
    vecfont::OUTTEXT(tb, "RGBA!", 2, 1, 4, 15, 0);

    const vecfont::RgbaImage image = vecfont::screenRgba(machine, 0);  // 0: transparent
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const uint8_t* pixel = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        std::putchar(pixel[3] ? '#' : '.');  // red pixel[0], green [1], blue [2], alpha [3]
      }
      std::putchar('\n');
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rgba: %s\n", e.what());
    return 1;
  }
  return 0;
}
