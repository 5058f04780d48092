// vecfont sheet: the whole font on one picture, codes 0-255 in 8 rows of 32, each glyph over
// a marker of its advance and labelled with its code.
#include <iostream>
#include <optional>
#include <string>

#include "tools/commands.h"
#include "tools/numbers.h"
#include "tools/output.h"
#include "vecfont/fontkit/glyphcheck.h"
#include "vecfont/fontkit/registry.h"

namespace vecfont::tools {

using namespace vecfont::fontkit;

void addSheetCommand(CLI::App& app, int& exitCode) {
  struct Options {
    std::string font, png, output;
    VectorSettings vector;
    std::optional<int> size;
    int mode = 12;
  };
  auto options = std::make_shared<Options>();
  auto* cmd = app.add_subcommand(
      "sheet",
      "Draw all 256 codes of a .VEC font in a grid of 8 rows by 32 columns and save it as a PNG "
      "(640x480 in mode 12, 320x200 in mode 13). Faulty glyphs are marked red. Exit codes as "
      "for check; 4 when the picture cannot be written.");
  // The options are made when the command is named: a run of another command does not pay
  // for them.
  cmd->preparse_callback([cmd, options, &exitCode](std::size_t) {
    cmd->add_option("font", options->font, "the .VEC font file")->required();
    addOutputOption(*cmd, options->output);
    addVectorOptions(*cmd, options->vector);
    cmd->add_option("--png", options->png, "the PNG picture to write")->type_name("FILE");
    cmd->add_option("--size", options->size,
                    "glyph size (4 = one unit a pixel); default: the largest multiple of 4 that "
                    "fits; a size that does not fit is lowered")
        ->transform(wholeIn(1, 255));
    cmd->add_option("--mode", options->mode, "screen mode, 12 or 13")
        ->transform(wholeOneOf({12, 13}));
    cmd->callback([options, &exitCode] {
      if (options->png.empty() == options->output.empty())
        throw CLI::ValidationError("-o", "name the picture with -o FILE or --png FILE, once");
      const std::string& picture = options->output.empty() ? options->png : options->output;
      if (const std::string problem =
              picturesProblem(options->png, options->output, {options->font});
          !problem.empty())
        throw CLI::ValidationError(problem);
      FontFile font = openFontFile(options->font);
      if (!font.problem.empty()) {
        std::cerr << "vecfont sheet: " << font.problem << "\n";
        exitCode = kExitUnreadable;
        return;
      }
      // One budget for the check and the sheet's drawing.
      WorkBudget budget;
      FontReport report = checkFont(font, std::nullopt, kToolWorkLimit, &budget);
      SheetLayout layout = sheetLayout(report, {options->mode, options->size});
      StrokeLog strokes;  // for the vector formats
      Machine machine({.strokeLog = needsStrokes(picture) ? &strokes : nullptr,
                       .workLimit = kToolWorkLimit,
                       .budget = &budget});
      drawSheet(machine, font, report, layout, options->mode);
      if (options->output.empty()
              ? !savePicture(machine, picture, "vecfont sheet")
              : !saveOutput(machine, picture, "vecfont sheet", &options->vector)) {
        exitCode = kExitUnwritable;
        return;
      }
      if (!layout.note.empty()) std::cerr << "vecfont sheet: " << layout.note << "\n";
      const Screen& screen = machine.screenBuffer();
      std::cout << picture << ": " << screen.width << "x" << screen.height << ", size "
                << layout.size << ", cells " << layout.pitchX << "x" << layout.pitchY << " px, "
                << (layout.cellLabels ? "each code labelled" : "columns and rows labelled") << "\n";
      if (!report.ok()) {
        const FontSummary& s = report.summary;
        std::cout << "faulty glyphs (red): " << s.errors.size() << " with errors, "
                  << s.breaking.size() << " breaking rules; see vecfont check\n";
      }
      exitCode = reportOverruns("vecfont sheet", budget) ? kExitFailed : exitCodeFor(report);
    });
  });
}

}  // namespace vecfont::tools
