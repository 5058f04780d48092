// DRAW: the graphics macro language.
#include "services/machine.h"

namespace vecfont {

void Machine::draw(std::string_view) {}

}  // namespace vecfont
