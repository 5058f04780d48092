// vecfont import: turns a Hershey font (.jhf) into a font source or a .VEC font, scaled to
// glyph units, with the code page 437 letters the Hershey set lacks composed.
#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "tools/commands.h"
#include "tools/numbers.h"
#include "tools/outputs.h"
#include "vecfont/fontkit/hershey.h"
#include "vecfont/toolbox/cp437text.h"
#include "vecfont/writers/file.h"

namespace vecfont::tools {

using namespace vecfont::fontkit;

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

void addImportCommand(CLI::App& app, int& exitCode) {
  auto* cmd = app.add_subcommand(
      "import",
      "Import a Hershey font (.jhf) as a font source (-o FONT.glyphs) or a .VEC font "
      "(-o FONT.VEC). Glyph k of the file becomes code 32 + k; the letters of code page 437 "
      "that the Hershey set lacks (umlauts, accents, sharp s) are composed from its letters. "
      "Points are rounded to whole glyph units, each glyph gets the advance of its bounds. "
      "A fault in the file is reported as file:line: message with exit code 1.");
  struct Options {
    std::string input, output;
    std::optional<double> height;
    bool noCompose = false;
    bool exact = false;
  };
  auto options = std::make_shared<Options>();
  cmd->add_option("FILE", options->input, "the Hershey font (.jhf)")->required();
  cmd->add_option("-o,--output", options->output,
                  "the file to write: .glyphs (a font source) or .VEC (a font)")
      ->required();
  cmd->add_option("--height", options->height,
                  "cap height in glyph units (default " + std::to_string(kAsciiCapHeight) +
                      ", that of ASCII.VEC, so that both set one size alike), 0.5 to 1000")
      ->transform(realIn(0.5, 1000));
  cmd->add_flag("--no-compose", options->noCompose,
                "leave out the composed letters of codes 128 and above");
  cmd->add_flag("--exact", options->exact,
                "keep the file's own units (every point the source's, moved by whole units) and "
                "key every glyph by the Unicode character it shows (Greek as Greek, Cyrillic as "
                "Cyrillic), the rest under private codes from U+E000; a .VEC keeps only the "
                "glyphs of code page 437")
      ->excludes("--height");
  cmd->callback([options, &exitCode] {
    if (const std::string problem =
            outputProblem("-o", options->output, {".glyphs", ".vec"},
                          "a .glyphs source or a .VEC font", {options->input});
        !problem.empty() || options->output == "-") {
      std::cerr << "vecfont import: "
                << (problem.empty() ? "-o: standard output carries the report; name a file"
                                    : problem)
                << "\n";
      exitCode = kExitUsage;
      return;
    }
    const std::string ext = lower(std::filesystem::path(options->output).extension().string());
    std::string text;
    HersheyImport imp;
    try {
      HersheyOptions opts;
      opts.capHeight = options->height;
      opts.compose = !options->noCompose;
      opts.sourceUnits = options->exact;
      opts.unicode = options->exact;
      imp = importHershey(readHershey(options->input), opts);
      text = ext == ".vec" ? compileFont(imp.font) : glyphsText(imp);
    } catch (const FontSourceError& e) {
      std::cerr << e.what() << '\n';
      // Line 0: the file as a whole cannot be read.
      exitCode = e.line() == 0 ? kExitUnreadable : kExitFailed;
      return;
    }
    if (const std::string error = writeFile(options->output, text); !error.empty()) {
      std::cerr << "vecfont import: " << shownText(error) << "\n";
      exitCode = kExitUnwritable;
      return;
    }
    int glyphs = 0, composed = 0, lo = 1 << 30, hi = 0;
    for (int c = 0; c < 256; ++c) {
      const Glyph& g = imp.font.glyphs[static_cast<size_t>(c)];
      if (!g.defined) continue;
      ++glyphs;
      composed += imp.composed[static_cast<size_t>(c)] ? 1 : 0;
      lo = std::min(lo, g.advance);
      hi = std::max(hi, g.advance);
    }
    const size_t beyond = imp.font.unicode.size();
    for (const auto& [cp, g] : imp.font.unicode) {
      lo = std::min(lo, g.advance);
      hi = std::max(hi, g.advance);
    }
    std::cout << shownText(options->output) << ": " << glyphs + (ext == ".vec" ? 0 : beyond)
              << " glyphs (" << composed << " composed";
    if (beyond > 0 && ext == ".vec")
      std::cout << "; " << beyond << " beyond code page 437 left out of the .VEC";
    else if (beyond > 0)
      std::cout << "; " << beyond << " beyond code page 437";
    std::cout << "), ";
    if (options->exact)
      std::cout << "the file's own units";
    else
      std::cout << "cap height " << options->height.value_or(kAsciiCapHeight) << " units";
    std::cout << ", advances " << (glyphs ? lo : 0) << " to " << hi << ", cell height "
              << imp.font.height << "\n";
    exitCode = kExitDone;
  });
}

}  // namespace vecfont::tools
