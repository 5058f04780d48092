// vecfont check
#include "tools/commands.h"

namespace vecfont::tools {

void addCheckCommand(CLI::App& app, int& exitCode) {
  auto* cmd = app.add_subcommand("check", "(not built yet)");
  cmd->callback([&exitCode] { exitCode = 1; });
}

}  // namespace vecfont::tools
