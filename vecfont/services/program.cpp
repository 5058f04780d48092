// END and the report of an untrapped run-time error.
#include <string>

#include "vecfont/services/machine.h"

namespace vecfont {

void Machine::end(int exitCode) {
  close();
  throw ProgramEnd(exitCode);
}

// The report reads "<message> in <statement>" ("Illegal function call in DRAW"), or the
// message alone when the error names no statement. It goes to whatever screen is active.
int Machine::reportError(const BasicError& error) {
  std::string report = error.message();
  if (!error.where().empty()) report.append(" in ").append(error.where());
  print("");
  print(report);
  close();
  return 255;
}

}  // namespace vecfont
