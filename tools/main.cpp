// vecfont: the command-line tool for people who design and use DRAW-macro vector fonts.
#include <CLI/CLI.hpp>

#include "tools/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"vecfont: see where the pen goes, set texts, and check, show and compile fonts"};
  app.require_subcommand(1);
  int exitCode = 0;
  vecfont::tools::addDrawCommand(app, exitCode);
  vecfont::tools::addRenderCommand(app, exitCode);
  vecfont::tools::addCheckCommand(app, exitCode);
  vecfont::tools::addSheetCommand(app, exitCode);
  vecfont::tools::addCompileCommand(app, exitCode);
  vecfont::tools::addTextCommand(app, exitCode);
  vecfont::tools::addImportCommand(app, exitCode);
  vecfont::tools::addExportCommand(app, exitCode);
  CLI11_PARSE(app, argc, argv);
  return exitCode;
}
