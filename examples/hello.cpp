// Draws three lines of vector text with the standard font and saves the screen as hello.png.
#include <cstdio>

#include "backends/png.h"
#include "toolbox/vecfont.h"

int main(int argc, char** argv) {
  vecfont::MachineConfig config;
  config.directory = VECFONT_FONT_DIR;  // LOADFONT looks "ASCII.VEC" up in this folder
  vecfont::Machine machine(config);
  vecfont::Toolbox tb(machine);
  try {
    vecfont::LOADFONT(tb, "ASCII.VEC");
    machine.screen(12);  // 640x480, 16 colours
    int16_t x = 20, y = 60, size = 16, colour = 14, angle = 0;
    vecfont::OUTTEXT(tb, "Hello, vector text!", x, y, size, colour, angle);
    std::printf("the pen stopped at x %d\n", static_cast<int>(machine.point(0)));
    vecfont::XOUTTEXT(tb, "shadowed and bold", 20, 160, 12, 9, 0, 2);
    vecfont::XOUTTEXT(tb, "shadowed and bold", 20, 220, 12, 9, 0, 1);
    vecfont::CIRCTEXT(tb, "round and round we go ... ", 420, 440, 8, 10);
    vecfont::SINTEXT(tb, "up and down along a sine wave", 20, 400, 8, 12, 4, 27);
  } catch (const vecfont::BasicError& error) {
    std::fprintf(stderr, "error %d: %s\n", error.number(), error.message());
    return 1;
  } catch (const vecfont::ProgramEnd& end) {  // LOADFONT: the font could not be loaded
    return end.exitCode();
  }
  const std::string problem = vecfont::writeScreenPng(machine, argc > 1 ? argv[1] : "hello.png");
  if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
  return problem.empty() ? 0 : 1;
}
