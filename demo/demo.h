// The demonstration program: a fixed script of pages that shows every toolbox routine.
#pragma once

#include "services/machine.h"

namespace vecfont::demo {

// Runs the whole script on `machine` (fonts are looked up in its directory, keys come from its
// back end) and returns the program's exit code: 0 after END, 1 after a font that could not be
// loaded, 255 after an untrapped run-time error (reported on the machine's console), or the
// code of a ProgramEnd thrown by the back end (3: scripted keys ran out).
int run(Machine& machine);

}  // namespace vecfont::demo
