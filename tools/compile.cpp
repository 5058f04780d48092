// vecfont compile: turns a font source (strokes on a grid, see fonts/README.md) into a .VEC
// font of 256 DRAW macro strings.
#include <iostream>

#include "tools/commands.h"
#include "tools/outputs.h"
#include "vecfont/fontkit/fontsource.h"
#include "vecfont/toolbox/cp437text.h"
#include "vecfont/writers/file.h"

namespace vecfont::tools {

using namespace vecfont::fontkit;

void addCompileCommand(CLI::App& app, int& exitCode, const NamedOptions& /*line*/) {
  auto* cmd = app.add_subcommand(
      "compile",
      "Compile a font source (.glyphs: strokes on a grid) into a .VEC font: 256 lines of "
      "relative DRAW moves, one per character code, joined by CR LF. A source error is "
      "reported as file:line: message with exit code 1 (3: a file that cannot be read).");
  struct Options {
    std::string source, output;
  };
  auto options = std::make_shared<Options>();
  cmd->add_option("SOURCE", options->source, "font source file")->required();
  cmd->add_option("-o,--output", options->output, "the .VEC file to write ('-': standard output)")
      ->required();
  cmd->callback([options, &exitCode] {
    if (const std::string problem =
            outputProblem("-o", options->output, {".vec"}, "a .VEC font", {options->source});
        !problem.empty()) {
      std::cerr << "vecfont compile: " << problem << "\n";
      exitCode = kExitUsage;
      return;
    }
    std::string vec;
    try {
      vec = compileFont(readFontSource(options->source));
    } catch (const FontSourceError& e) {
      std::cerr << e.what() << '\n';
      // Line 0: a file as a whole (the source, or a base it names) cannot be read.
      exitCode = e.line() == 0 ? kExitUnreadable : kExitFailed;
      return;
    }
    if (const std::string error = writeFile(options->output, vec); !error.empty()) {
      std::cerr << "vecfont compile: " << shownText(error) << "\n";
      exitCode = kExitUnwritable;
      return;
    }
    exitCode = kExitDone;
  });
}

}  // namespace vecfont::tools
