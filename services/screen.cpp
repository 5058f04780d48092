// SCREEN, CLS, VIEW and the default palettes.
#include "services/machine.h"

namespace vecfont {

const std::array<Rgb, 256>& palette16() {
  static const std::array<Rgb, 256> palette{};
  return palette;
}
const std::array<Rgb, 256>& palette256() { return palette16(); }

void Machine::screen(int mode) { screen_.mode = mode; }
void Machine::cls() {}
void Machine::view(int, int, int, int, int, int) {}
void Machine::view() {}

}  // namespace vecfont
