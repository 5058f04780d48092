// END and the report of an untrapped run-time error.
#include "services/machine.h"

namespace vecfont {

void Machine::end(int exitCode) {
  close();
  throw ProgramEnd(exitCode);
}

int Machine::reportError(const BasicError&) {
  close();
  return 255;
}

}  // namespace vecfont
