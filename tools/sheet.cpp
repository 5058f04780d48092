// vecfont sheet
#include "tools/commands.h"

namespace vecfont::tools {

void addSheetCommand(CLI::App& app, int& exitCode) {
  auto* cmd = app.add_subcommand("sheet", "(not built yet)");
  cmd->callback([&exitCode] { exitCode = 1; });
}

}  // namespace vecfont::tools
