// vecfont export: a .VEC font as an SVG font of single-line paths, for the single-line text
// tools of vector editors and plotter software.
#include <iostream>

#include "tools/commands.h"
#include "tools/outputs.h"
#include "vecfont/fontkit/registry.h"
#include "vecfont/fontkit/svgfont.h"
#include "vecfont/toolbox/cp437text.h"
#include "vecfont/writers/file.h"

namespace vecfont::tools {

using namespace vecfont::fontkit;

// Registers the subcommand that turns one font file into one SVG font file. The work sits in the
// callback: it checks the output path, reads the font, exports it and writes the file, and a
// failure at any of these steps sets its own exit code and returns. Glyphs left out do not stop
// the file from being written; they only change the exit code afterwards.
void addExportCommand(CLI::App& app, int& exitCode, const NamedOptions& /*line*/) {
  auto* cmd = app.add_subcommand(
      "export",
      "Export a .VEC font as an SVG font (-o FONT.svg): one glyph per code with its Unicode "
      "character, its advance and its strokes as open paths, as DRAW draws them at size 4, in "
      "font units of " +
          std::to_string(kSvgUnitsPerGlyphUnit) +
          " a glyph unit, y upwards from the baseline. Glyphs that raise a run-time error are "
          "left out and named; exit code 1 then.");
  struct Options {
    std::string font, output, family;
  };
  // Shared with the callback, because the options are filled and the callback runs after this
  // function has returned.
  auto options = std::make_shared<Options>();
  cmd->add_option("FONT", options->font, "the .VEC font file")->required();
  cmd->add_option("-o,--output", options->output, "the SVG file to write")->required();
  cmd->add_option("--family", options->family, "the font family's name (default: the file's)");
  cmd->callback([options, &exitCode] {
    if (const std::string problem =
            outputProblem("-o", options->output, {".svg"}, "an SVG font", {options->font});
        !problem.empty()) {
      std::cerr << "vecfont export: " << problem << "\n";
      exitCode = kExitUsage;
      return;
    }
    FontFile font = openFontFile(options->font);
    if (!font.problem.empty()) {
      std::cerr << "vecfont export: " << font.problem << "\n";
      exitCode = kExitUnreadable;
      return;
    }
    // The family falls back to the file name without folder and extension: fonts/Roman.vec gives
    // Roman. An empty --family counts as not given.
    std::string family = options->family.empty()
                             ? std::filesystem::path(options->font).stem().string()
                             : options->family;
    WorkBudget budget;
    SvgFont svg = exportSvgFont(font, family, &budget);
    if (const std::string error = writeFile(options->output, svg.text); !error.empty()) {
      std::cerr << "vecfont export: " << shownText(error) << "\n";
      exitCode = kExitUnwritable;
      return;
    }
    std::cout << shownText(options->output) << ": " << svg.glyphs << " glyphs, units-per-em "
              << svg.unitsPerEm << ", ascent " << svg.ascent << ", descent " << svg.descent << "\n";
    // Success is set first and replaced below when glyphs were skipped; the file just written
    // stays either way.
    exitCode = kExitDone;
    if (!svg.skipped.empty()) {
      std::cerr << "vecfont export: left out, with run-time errors: " << codeRanges(svg.skipped)
                << "\n";
      // Passes the export's own limit per glyph, not the default of the other commands.
      reportOverruns("vecfont export", budget, kSvgGlyphWorkLimit);
      exitCode = kExitFailed;
    }
  });
}

}  // namespace vecfont::tools
