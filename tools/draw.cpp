// vecfont draw: runs graphics macros on a fresh screen and tells where the pen ends up, for
// people who write glyphs.
//
//   vecfont draw --at 100,100 --png a.png "S8 U8 R4 D8 BR3"
//   pen 114 100
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/commands.h"
#include "tools/numbers.h"
#include "tools/output.h"
#include "vecfont/runs/draw_run.h"
#include "vecfont/services/machine.h"

namespace vecfont::tools {

namespace {

struct DrawRequest {
  int mode = 12;
  std::string at;  // "X,Y", empty: the pen stays at the centre of the screen
  int colour = 15;
  std::string png;
  std::string output;  // -o: the format by the extension
  VectorSettings vector;
  std::vector<std::string> macros;
};

int runDraw(const DrawRequest& request) {
  if (const std::string problem = picturesProblem(request.png, request.output, {});
      !problem.empty()) {
    std::cerr << "vecfont draw: " << problem << "\n";
    return kExitUsage;
  }
  runs::DrawRequest run{
      .mode = request.mode, .at = {}, .colour = request.colour, .macros = request.macros};
  if (!request.at.empty()) try {
      const auto [atX, atY] = wholePair("--at", request.at, -32768, 32767);
      run.at = {{static_cast<int>(atX), static_cast<int>(atY)}};
    } catch (const NumberError& error) {
      std::cerr << "vecfont draw: " << error.what() << "\n";
      return kExitUsage;
    }
  StrokeLog strokes;  // for the vector formats
  WorkBudget budget;  // for all the macros together
  // Pixels only for a PNG, or for macros that read them back (a fill); the vector formats and
  // the pen need none.
  const bool pixels = needsPixels(request.png, request.output) ||
                      std::ranges::any_of(request.macros, [](const std::string& macro) {
                        return macroMayFill(macro);
                      });
  Machine m({.strokeLog = needsStrokes(request.output) ? &strokes : nullptr,
             .raster = pixels,
             .workLimit = kToolWorkLimit,
             .budget = &budget});
  const runs::DrawResult result = runs::drawMacros(m, run);
  int exitCode = 0;
  if (result.screen) std::cout << "pen " << result.pen[0] << ' ' << result.pen[1] << std::endl;
  if (result.error) {
    std::cerr << "error " << result.error->number << ": " << result.error->message << result.place
              << "\n";
    exitCode = kExitFailed;
  }
  if (!savePicture(m, request.png, "vecfont draw")) exitCode = kExitUnwritable;
  if (!saveOutput(m, request.output, "vecfont draw", &request.vector)) exitCode = kExitUnwritable;
  return exitCode;
}

constexpr const char* kMacroHelp =
    R"(Macro language (letters in either case; blanks and tabs anywhere):
  U D L R n    move up, down, left, right by n (n left out: 1)
  E F G H n    move diagonally: up-right, down-right, down-left, up-left by n on each axis
  M x,y        move to the point (x,y), neither scaled nor turned
  M+x,y M-x,y  move by (x,y)
  B            the next move draws nothing      N  the next move leaves the pen where it was
  C n          colour n (12: 0-15, 13: 0-255; beyond that the highest)
  S n          scale n/4, n 1-255               A n  turn 90*n degrees, n 0-3
  TA n         turn n degrees counter-clockwise, -360 to 360
  P p,b        fill from the pen in colour p up to border colour b
A number is any run of + and - then 1 to 4 digits; ';' after a number is skipped. Relative
moves are scaled and turned; each draws from the pen to its end, both ends included.
Prints 'pen X Y' at the end; a run-time error prints the pen, then 'error N: MESSAGE' on
standard error, exit code 1. Put '--' before macros that begin with '-'.)";

}  // namespace

void addDrawCommand(CLI::App& app, int& exitCode, const NamedOptions& line) {
  auto* cmd = app.add_subcommand(
      "draw", "Run graphics macros (the DRAW language) one after another and print the pen");
  // The options are made when the command is named, and only those the line can name: a run of
  // another command, or one without options, does not pay for them.
  cmd->preparse_callback([cmd, &exitCode, &line](std::size_t) {
    auto request = std::make_shared<DrawRequest>();
    if (auto* mode = line.addOption(*cmd, "--mode", request->mode,
                                    "Graphics mode: 12 (640x480x16) or 13 (320x200x256)"))
      mode->transform(wholeOneOf({12, 13}))->capture_default_str();
    line.addOption(*cmd, "--at", request->at,
                   "Start the pen at X,Y (as the text routines do), not at the centre");
    if (auto* colour = line.addOption(*cmd, "--colour", request->colour,
                                      "Drawing colour before the first macro"))
      colour->transform(wholeIn(-32768, 32767))->capture_default_str();
    addOutputOption(*cmd, request->output, line);
    addVectorOptions(*cmd, request->vector, line, PageAt::Only);
    if (auto* png = line.addOption(*cmd, "--png", request->png,
                                   "Save the screen as this PNG file (also after an error)"))
      png->type_name("FILE");
    cmd->add_option("MACRO", request->macros, "Macros, run in order");
    cmd->footer(kMacroHelp);
    cmd->callback([request, &exitCode] { exitCode = runDraw(*request); });
  });
}

}  // namespace vecfont::tools
