// vecfont draw
#include "tools/commands.h"

namespace vecfont::tools {

void addDrawCommand(CLI::App& app, int& exitCode) {
  auto* cmd = app.add_subcommand("draw", "(not built yet)");
  cmd->callback([&exitCode] { exitCode = 1; });
}

}  // namespace vecfont::tools
