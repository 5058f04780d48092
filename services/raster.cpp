// PSET, POINT and LINE, line drawing with clipping, and the span fill.
#include "services/machine.h"

namespace vecfont {

void Machine::pset(double, double, int) {}
int Machine::point(double, double) { return -1; }
float Machine::point(int) { return 0; }
void Machine::line(double, double, double, double, int, LineStyle) {}

}  // namespace vecfont
