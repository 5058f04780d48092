// PRINT, LOCATE, WIDTH, INPUT$ and BEEP.
#include "services/machine.h"

namespace vecfont {

void Machine::print(std::string_view, bool) {}
void Machine::locate(int, int) {}
void Machine::width(int) {}
std::string Machine::input(int) { return " "; }
void Machine::beep() {}
void Machine::resetConsole() {}

uint8_t ScriptedKeys::readKey(const Machine&) { return fallback; }

}  // namespace vecfont
