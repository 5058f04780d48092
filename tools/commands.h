// The subcommands of `vecfont`, one file each, and the exit codes they share. Each adds itself
// to the app; its callback stores the process exit code in `exitCode`.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>

#include "tools/named_options.h"
#include "vecfont/services/machine.h"

namespace vecfont::tools {

// The exit codes of every command. kExitCodes words them; --help prints that table and the
// manual page shows it, so a new code is added to both enum and table.
enum ExitCode : int {
  kExitDone = 0,
  kExitFailed = 1,      // the work failed, or the font checked has faults
  kExitUsage = 2,       // a command line the tool cannot follow: one line names the culprit
  kExitUnreadable = 3,  // a font or input file that cannot be read
  kExitUnwritable = 4,  // a file that cannot be written
};

struct ExitCodeMeaning {
  ExitCode code;
  const char* meaning;
};

inline constexpr ExitCodeMeaning kExitCodes[] = {
    {kExitDone, "done (check, sheet: the font is clean)"},
    {kExitFailed,
     "the work failed: a run-time error, an error in the source compiled or imported, glyphs "
     "left out (export); check, sheet: faults found in the font"},
    {kExitUsage, "bad command line; one line on standard error names the culprit"},
    {kExitUnreadable,
     "a font or input file cannot be read: missing, unreadable, too large, or no font (a "
     "source with an error, too many lines); the message says why"},
    {kExitUnwritable, "a file cannot be written (a picture, a font, an SVG); the message says why"},
};

// The table as --help prints it: "Exit codes:", a line a code, then the codes render passes on.
std::string exitCodesText();

// The command's work: one budget for all the glyphs it draws (work_budget.h), each glyph at
// most `glyphLimit`. Says on standard error which glyphs ran over, after "COMMAND: "; true
// when some did (the work failed: kExitFailed).
bool reportOverruns(std::string_view command, const WorkBudget& budget,
                    uint64_t glyphLimit = kToolWorkLimit);

void addDrawCommand(CLI::App& app, int& exitCode, const NamedOptions& line);     // draw.cpp
void addRenderCommand(CLI::App& app, int& exitCode, const NamedOptions& line);   // render.cpp
void addCheckCommand(CLI::App& app, int& exitCode, const NamedOptions& line);    // check.cpp
void addSheetCommand(CLI::App& app, int& exitCode, const NamedOptions& line);    // sheet.cpp
void addCompileCommand(CLI::App& app, int& exitCode, const NamedOptions& line);  // compile.cpp
void addTextCommand(CLI::App& app, int& exitCode, const NamedOptions& line);     // text.cpp
void addImportCommand(CLI::App& app, int& exitCode, const NamedOptions& line);   // import.cpp
void addExportCommand(CLI::App& app, int& exitCode, const NamedOptions& line);   // export.cpp
void addFontsCommand(CLI::App& app, int& exitCode, const NamedOptions& line);    // fonts.cpp

}  // namespace vecfont::tools
