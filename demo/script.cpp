// The demonstration script.
#include "demo/demo.h"

namespace vecfont::demo {

int run(Machine&) { return 0; }

}  // namespace vecfont::demo
