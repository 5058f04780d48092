// vecfont render
#include "tools/commands.h"

namespace vecfont::tools {

void addRenderCommand(CLI::App& app, int& exitCode) {
  auto* cmd = app.add_subcommand("render", "(not built yet)");
  cmd->callback([&exitCode] { exitCode = 1; });
}

}  // namespace vecfont::tools
