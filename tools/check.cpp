// vecfont check: runs every glyph of a font through the macro interpreter and reports what
// each draws, where it leaves the pen, and which glyph rules it breaks.
#include <iostream>
#include <optional>
#include <string>

#include "tools/commands.h"
#include "tools/numbers.h"
#include "vecfont/fontkit/glyphcheck.h"
#include "vecfont/fontkit/registry.h"

namespace vecfont::tools {

using namespace vecfont::fontkit;

void addCheckCommand(CLI::App& app, int& exitCode, const NamedOptions& line) {
  struct Options {
    std::string font;
    bool json = false;
    std::optional<int> maxAdvance;
  };
  auto options = std::make_shared<Options>();
  auto* cmd = app.add_subcommand(
      "check",
      "Check a .VEC font: per code empty or not, run-time errors, rule breaks (S, C, TA, A, "
      "absolute M, ending off the start line), advance and bounding box in units at size 4. "
      "Exit 0 clean, 1 faults found, 3 the file cannot be read.");
  // The options are made when the command is named: a run of another command does not pay
  // for them.
  cmd->preparse_callback([cmd, options, &exitCode, &line](std::size_t) {
    cmd->add_option("font", options->font, "the .VEC font file")->required();
    line.addFlag(*cmd, "--json", options->json, "print one JSON document instead of text");
    if (auto* maxAdvance = line.addOption(*cmd, "--max-advance", options->maxAdvance,
                                          "largest x advance allowed, in units at size 4"))
      maxAdvance->transform(wholeIn(0, 32767));
    cmd->callback([options, &exitCode] {
      FontFile font = openFontFile(options->font);
      if (!font.problem.empty()) {
        std::cerr << "vecfont check: " << font.problem << "\n";
        exitCode = kExitUnreadable;
        return;
      }
      WorkBudget budget;
      FontReport report = checkFont(font, options->maxAdvance, kToolWorkLimit, &budget);
      std::cout << (options->json ? reportJson(report) : reportText(report));
      reportOverruns("vecfont check", budget);
      exitCode = exitCodeFor(report);
    });
  });
}

}  // namespace vecfont::tools
