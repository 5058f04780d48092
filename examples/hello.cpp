// Draws text straight, with effects, around a circle and along a wave; saves it as hello.png.
#include <cstdio>

#include <vecfont/vecfont.h>

int main(int argc, char** argv) {
  vecfont::MachineConfig config;
  config.directory = VECFONT_FONT_DIR;  // LOADFONT looks "ASCII.VEC" up in this folder
  vecfont::Machine machine(config);
  vecfont::Toolbox tb(machine);
  try {
    vecfont::LOADFONT(tb, "ASCII.VEC");
    machine.screen(12);                                         // 640x480, 16 colours
    int16_t x = -1, y = 60, size = 16, colour = 14, angle = 0;  // x -1: start at the pen
    machine.pset(20, 60, 0);
    vecfont::OUTTEXT(tb, "Hello, vector text!", x, y, size, colour, angle);  // x becomes 20
    vecfont::XOUTTEXT(tb, "shadowed", 20, 160, 16, 14, 0, 2);  // effects: 2 shadow, 1 bold,
    vecfont::XOUTTEXT(tb, "bold", 300, 160, 16, 11, 0, 1);     // 3 rounded
    vecfont::XOUTTEXT(tb, "rounded", 20, 240, 16, 13, 0, 3);
    vecfont::CIRCTEXT(tb, "text that goes round and round ", 470, 440, 8, 10);  // 31 x 11 deg
    vecfont::SINTEXT(tb, "up and down a sine wave", 20, 400, 8, 12, 4, 27);
  } catch (const vecfont::BasicError& error) {
    std::fprintf(stderr, "error %d: %s\n", error.number(), error.message());
    return 1;
  } catch (const vecfont::ProgramEnd& end) {  // LOADFONT: the font could not be loaded
    return end.exitCode();
  }
  const auto problem = vecfont::writeScreenPng(machine, argc > 1 ? argv[1] : "hello.png");
  if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
  return problem.empty() ? 0 : 1;
}
