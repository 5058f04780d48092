// File channels: OPEN, LOF, EOF, LINE INPUT, CLOSE, KILL.
#include "services/machine.h"

namespace vecfont {

int fileErrorFor(std::error_code, bool) { return kDeviceIoError; }
void Machine::open(std::string_view, OpenMode, int) {}
int32_t Machine::lof(int) { return 0; }
bool Machine::eof(int) { return true; }
std::string Machine::lineInput(int) { return {}; }
void Machine::close() {}
void Machine::kill(std::string_view) {}

}  // namespace vecfont
