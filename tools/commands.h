// The subcommands of `vecfont`, one file each. Each adds itself to the app; its callback
// stores the process exit code in `exitCode`.
#pragma once

#include <CLI/CLI.hpp>

namespace vecfont::tools {

// A command line the tool cannot follow: one line on standard error names the culprit.
constexpr int kExitUsage = 2;

void addDrawCommand(CLI::App& app, int& exitCode);     // draw.cpp
void addRenderCommand(CLI::App& app, int& exitCode);   // render.cpp
void addCheckCommand(CLI::App& app, int& exitCode);    // check.cpp
void addSheetCommand(CLI::App& app, int& exitCode);    // sheet.cpp
void addCompileCommand(CLI::App& app, int& exitCode);  // compile.cpp
void addTextCommand(CLI::App& app, int& exitCode);     // text.cpp
void addImportCommand(CLI::App& app, int& exitCode);   // import.cpp
void addExportCommand(CLI::App& app, int& exitCode);   // export.cpp

}  // namespace vecfont::tools
