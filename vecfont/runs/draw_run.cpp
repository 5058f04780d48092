// Running macro lines.
#include "vecfont/runs/draw_run.h"

namespace vecfont::runs {

// Sets up the screen, pen and colour, then runs the macros in order until one throws. A BasicError
// is turned into fields of the result instead of leaving the function, and the pen is read
// afterwards either way.
DrawResult drawMacros(Machine& machine, const DrawRequest& request) {
  DrawResult result;
  size_t running = 0;  // the macro running, from 1; 0 before the first
  try {
    machine.screen(request.mode);
    if (request.at) {
      const auto [x, y] = *request.at;
      machine.pset(x, y, machine.point(static_cast<double>(x), static_cast<double>(y)));
    }
    machine.draw("C" + std::to_string(request.colour));
    // The count rises before the call, so a throw from the second macro leaves 2 here and
    // macros[1] for the catch.
    for (const std::string& macro : request.macros) ++running, machine.draw(macro);
  } catch (const BasicError& error) {
    result.error = RunError{error.number(),   error.message(), error.where(),
                            error.position(), error.detail(),  {}};
    if (running >= 1 && running <= request.macros.size()) {
      result.failedMacro = running;
      result.place = macroPlace(error, request.macros[running - 1], running);
    }
  }
  if (machine.screenMode() != 0) {
    result.screen = true;
    result.pen = {static_cast<int>(machine.point(0)), static_cast<int>(machine.point(1))};
  }
  return result;
}

}  // namespace vecfont::runs
