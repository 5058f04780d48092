// Running macro lines through DRAW on a fresh screen, as a glyph's author tries them: the
// request and what comes back (the pen, the error and the place in the macro it stopped at).
// The picture, and the lines if the machine keeps a log of them, stay on the machine.
//
//   vecfont::Machine m({.workLimit = vecfont::kToolWorkLimit});
//   vecfont::runs::DrawResult r = vecfont::runs::drawMacros(m, {.at = {{100, 100}},
//                                                              .macros = {"S8 U8 R4 D8 BR3"}});
//   // r.pen == {114, 100}
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "vecfont/runs/text_run.h"
#include "vecfont/services/machine.h"

namespace vecfont::runs {

struct DrawRequest {
  int mode = 12;
  // Where the pen starts, set as the text routines set it (the pixel set to the colour it
  // already has); none: the centre of the screen.
  std::optional<std::array<int, 2>> at{};
  int colour = 15;                    // "C colour" before the first macro
  std::vector<std::string> macros{};  // run in order
};

struct DrawResult {
  bool screen = false;       // a graphics screen was set: `pen` holds where the pen is
  std::array<int, 2> pen{};  // POINT(0) and POINT(1) at the end
  std::optional<RunError> error;
  // Where DRAW stopped in the macro that failed: ` (macro 2 "R10 Q5", byte 5)`; empty when the
  // error arose outside the macros or carries no position.
  std::string place;
  size_t failedMacro = 0;  // from 1; 0: none failed
};

// Runs `request` on `machine`: SCREEN mode, the pen, the colour, then each macro.
DrawResult drawMacros(Machine& machine, const DrawRequest& request);

}  // namespace vecfont::runs
