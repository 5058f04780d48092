// vecfont compile
#include "tools/commands.h"

namespace vecfont::tools {

void addCompileCommand(CLI::App& app, int& exitCode) {
  auto* cmd = app.add_subcommand("compile", "(not built yet)");
  cmd->callback([&exitCode] { exitCode = 1; });
}

}  // namespace vecfont::tools
