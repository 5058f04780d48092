// Setting a text with one of the toolbox's routines, as a program would with its own
// variables: the request a front end fills in and the result it shows. The tool prints the
// result; the workshop encodes it as JSON; the picture stays on the machine that ran it.
//
//   vecfont::runs::RunConsole console;
//   vecfont::Machine m(vecfont::runs::runConfig(console));
//   vecfont::runs::TextRequest request{.font = "OUTLINE.VEC", .routine = "outtext",
//                                      .text = "Größe", .numbers = {100, 100, 8, 14, 0}};
//   vecfont::runs::TextResult result = vecfont::runs::setText(m, console, request);
//   // result.args, result.pen, result.error ...; m's screen holds the picture
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vecfont/services/backend.h"
#include "vecfont/services/machine.h"
#include "vecfont/services/strokes.h"
#include "vecfont/toolbox/routines.h"

namespace vecfont::runs {

// A run's keyboard and console: every key wait is answered at once with a space, and what the
// program prints (CP437) is kept.
class RunConsole : public Backend {
 public:
  uint8_t readKey(const Machine&) override { return ' '; }
  void printed(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// The machine of a run: `console` for its keys and console, the tool's work limit, a stroke log
// when one is given (for the vector formats) and the budget of the whole command when one is
// given (work_budget.h; the glyphs that run over are noted in it).
MachineConfig runConfig(RunConsole& console, StrokeLog* strokes = nullptr,
                        WorkBudget* budget = nullptr);

struct TextRequest {
  // The font: a .VEC file (through LOADFONT, with all a program sees of it) or a .glyphs
  // source (compiled in memory); a bare name as findFont looks it up.
  std::string font{};
  std::string routine{};                          // a name of textRoutines(): "outtext" ...
  std::string text{};                             // as glyphCodes takes it
  std::array<int, kMaxRoutineNumbers> numbers{};  // the routine's numbers first
  int mode = 12;
  std::optional<double> seed{};  // RANDOMIZE before the call (random colours of effect 4)
  // false: the caller needs no pixels, only the logs and the numbers (a vector file, or no
  // picture): the picture of a machine still on the text screen keeps none
  // (Machine::setRaster) unless a glyph of the text may fill, which reads it back.
  bool pixels = true;
};

// A failure the run stopped at.
struct RunError {
  int number = 0;       // the run-time error number; 0 for a font that cannot be read
  std::string message;  // "Illegal function call"; for a font: "FILE:LINE: cause"
  std::string where;    // the statement it stopped in ("DRAW"), if known
  int position = -1;    // for DRAW: the byte offset in the macro; -1: none
  std::string detail;   // what the error adds (a font's file and line)
  std::string blamed;   // the argument to blame: "SIZE 300: the scale takes 1 to 255 ..."
};

struct TextResult {
  bool called = false;        // the font was loaded and the routine was called
  std::vector<int16_t> args;  // the numbers after the call, write-backs included
  std::array<int, 2> pen{};   // POINT(0) and POINT(1) after the call
  std::optional<RunError> error;
  int exitCode = 0;  // 0; 1 after an error; an END's own code
  // The font could not be put in use (LOADFONT said so and ended the program, or stopped with
  // an error; a source could not be read or compiled): nothing was called.
  bool fontFailed = false;
  // What the user should know of the text: characters CP437 lacks, codes the font leaves
  // empty ("the font leaves code 130 ('é') empty").
  std::vector<std::string> warnings;
  std::string console;  // what the program printed, CP437
};

// Runs `request` on `machine` (made with runConfig(console, ...)). A routine name that is not
// in the table is a RunError with number 0 and nothing called.
TextResult setText(Machine& machine, RunConsole& console, const TextRequest& request);

// The line a run error leaves for a reader: "error N: MESSAGE (BLAMED)" or
// "error N: MESSAGE (DETAIL)"; for a font that cannot be read its own message.
std::string errorLine(const RunError& error);

}  // namespace vecfont::runs
