// vecfont import: turns a single-line font of another format into a font source, a .VEC font or
// an SVG font. The format is told by the file's content: Hershey (.jhf), SVG font or LibreCAD
// (.lff).
#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "tools/commands.h"
#include "tools/numbers.h"
#include "tools/outputs.h"
#include "vecfont/fontkit/hershey.h"
#include "vecfont/fontkit/lff.h"
#include "vecfont/fontkit/svgfont.h"
#include "vecfont/toolbox/cp437text.h"
#include "vecfont/writers/file.h"

namespace vecfont::tools {

using namespace vecfont::fontkit;

namespace {

// Converts one font file in a single pass through the command's callback. The output name is
// checked first, then the input is read whole, its format told from the content, and the matching
// parser and importer fill an Imported. From there on only the output's extension matters: it
// picks a compiled font, an SVG export or the source text, built in memory and then written. Each
// failing step prints to standard error, sets its own exit code through the shared reference and
// returns; a summary on standard output ends a successful run.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The largest file of any format read.
constexpr std::size_t kMaxImportBytes =
    std::max({kHersheyMaxBytes, kLffMaxBytes, kSvgFontMaxBytes});

enum class Format { hershey, svg, lff };

// The tests run in this order and the first that accepts decides, so a text that more than one
// would accept goes to the earlier format. An empty result means none did, which the caller
// reports as a failure of the file.
std::optional<Format> formatOf(std::string_view text) {
  if (looksLikeSvgFont(text)) return Format::svg;
  if (looksLikeLff(text)) return Format::lff;
  if (looksLikeHershey(text)) return Format::hershey;
  return std::nullopt;
}

// The common result of the three format branches, so that the output and summary steps need not
// know where the font came from. The composed count stays 0 for SVG and LibreCAD fonts, as only
// the Hershey branch sets it.
struct Imported {
  FontSource font;
  std::string sourceText;  // the .glyphs text
  std::string name;
  int composed = 0;
  std::string units;  // how the coordinates were taken, for the summary
};

// The glyphs of a font as SVG-font entries, by the characters they show.
std::vector<SvgFontEntry> svgEntries(const FontSource& font) {
  std::vector<SvgFontEntry> entries;
  for (const auto& [cp, macro] : compileUnicode(font)) {
    char name[16];
    // Four hex digits at least, more when the character needs them: 0x41 gives "u0041" and 0x1F600
    // gives "u1F600". Even eight digits fit the buffer with the letter and the end mark.
    std::snprintf(name, sizeof name, "u%04X", static_cast<unsigned>(cp));
    entries.push_back({cp, name, macro});
  }
  return entries;
}

}  // namespace

void addImportCommand(CLI::App& app, int& exitCode, const NamedOptions& /*line*/) {
  auto* cmd = app.add_subcommand(
      "import",
      "Import a single-line font as a font source (-o FONT.glyphs), a .VEC font (-o FONT.VEC) or "
      "an SVG font (-o FONT.svg). The format is told by the content: Hershey (.jhf), SVG fonts "
      "(<font> with <glyph unicode d>; curves and arcs flattened within 1/4000 em, points on "
      "a grid of 2000 to the em or on the font's own whole units) and LibreCAD (.lff; arcs "
      "flattened within 0.002 units, 100 glyph units to a font unit, letter and word spacing "
      "as advances). Glyphs are keyed by their Unicode characters; a .VEC holds those of code "
      "page 437 only. A Hershey glyph k becomes code 32 + k, the letters of code page 437 that "
      "the set lacks are composed. A fault in the file is reported as file:line: message with "
      "exit code 1.");
  struct Options {
    std::string input, output;
    std::optional<double> height;
    bool noCompose = false;
    bool exact = false;
  };
  // Shared ownership keeps the values alive after this function returns: the parser writes into
  // them, and the callback reads them, only once the line is parsed. The exit code is captured by
  // reference instead, so the caller's variable must outlive the parse.
  auto options = std::make_shared<Options>();
  cmd->add_option("FILE", options->input, "the font: .jhf, SVG font or .lff")->required();
  cmd->add_option("-o,--output", options->output,
                  "the file to write: .glyphs (a font source), .VEC (a font) or .svg (an SVG "
                  "font)")
      ->required();
  // The value stays empty unless the option is given; the default is filled in later. That lets
  // the callback tell a height that was typed from none at all, which it needs to refuse the
  // option for other formats.
  cmd->add_option("--height", options->height,
                  "Hershey: cap height in glyph units (default " + std::to_string(kAsciiCapHeight) +
                      ", that of ASCII.VEC, so that both set one size alike), 0.5 to 1000")
      ->transform(realIn(0.5, 1000));
  cmd->add_flag("--no-compose", options->noCompose,
                "Hershey: leave out the composed letters of codes 128 and above");
  cmd->add_flag("--exact", options->exact,
                "Hershey: keep the file's own units (every point the source's, moved by whole "
                "units) and key every glyph by the Unicode character it shows (Greek as Greek, "
                "Cyrillic as Cyrillic), the rest under private codes from U+E000")
      ->excludes("--height");
  cmd->callback([options, &exitCode] {
    // Checked before the input is opened, so a bad output name is reported without reading or
    // converting anything. The name "-" is refused on its own, even when outputProblem finds
    // nothing wrong, because the summary goes to standard output and would mix with the font.
    if (const std::string problem =
            outputProblem("-o", options->output, {".glyphs", ".vec", ".svg"},
                          "a .glyphs source, a .VEC font or an SVG font", {options->input});
        !problem.empty() || options->output == "-") {
      std::cerr << "vecfont import: "
                << (problem.empty() ? "-o: standard output carries the report; name a file"
                                    : problem)
                << "\n";
      exitCode = kExitUsage;
      return;
    }
    // Lower case makes FONT.VEC and font.vec choose the same output; the comparisons further down
    // are all with lower-case extensions.
    const std::string ext = lower(std::filesystem::path(options->output).extension().string());
    Imported imp;
    try {
      // The format is known only after reading, so the limit here is the largest of the three.
      const std::string text = readFontBytes(options->input, kMaxImportBytes);
      const std::optional<Format> format = formatOf(text);
      if (!format) {
        std::cerr << "vecfont import: " << shownText(options->input)
                  << ": not a font this command reads (it reads Hershey .jhf, SVG fonts and "
                     "LibreCAD .lff)\n";
        exitCode = kExitFailed;
        return;
      }
      // These options are refused rather than silently ignored. The check has to wait until the
      // content has told the format, yet it is still a usage error, not a fault in the font.
      if (*format != Format::hershey && (options->height || options->noCompose || options->exact)) {
        std::cerr << "vecfont import: --height, --no-compose and --exact are for Hershey fonts; "
                  << shownText(options->input) << " is "
                  << (*format == Format::svg ? "an SVG font" : "a LibreCAD font") << "\n";
        exitCode = kExitUsage;
        return;
      }
      if (*format == Format::hershey) {
        HersheyOptions opts;
        opts.capHeight = options->height;
        opts.compose = !options->noCompose;
        // The one flag --exact switches two settings: the file's own units and the keys by Unicode
        // character. The parser has already refused it together with --height, so no cap height is
        // set in that case.
        opts.sourceUnits = options->exact;
        opts.unicode = options->exact;
        HersheyImport h = importHershey(parseHershey(text, options->input), opts);
        for (bool c : h.composed) imp.composed += c ? 1 : 0;
        // The source text is made only when it will be written, and before the font is moved out
        // of h below; after that move glyphsText would see an emptied font.
        imp.sourceText = ext == ".glyphs" ? glyphsText(h) : std::string();
        imp.name = h.name;
        imp.units = options->exact
                        ? "the file's own units"
                        : "cap height " +
                              std::to_string(options->height.value_or(kAsciiCapHeight)) + " units";
        imp.font = std::move(h.font);
      } else if (*format == Format::lff) {
        LffFont lff = parseLff(text, options->input);
        // Duplicates here and skipped points below are only notes: the import goes on and the exit
        // code is not touched.
        if (!lff.duplicates.empty())
          std::cerr << "vecfont import: " << shownText(options->input) << ": "
                    << lff.duplicates.size() << " glyphs defined twice, the first kept\n";
        if (lff.skippedPoints > 0)
          std::cerr << "vecfont import: " << shownText(options->input) << ": " << lff.skippedPoints
                    << " points without two coordinates passed over\n";
        LffImport l = importLff(lff);
        // Built from l.font before that font is moved into the result, so these lines must keep
        // their order. The SVG branch depends on the same order.
        imp.sourceText = sourceText(l.font, lff.name, l.comment);
        imp.name = lff.name;
        imp.units = std::to_string(l.scale) + " glyph units to a font unit";
        imp.font = std::move(l.font);
      } else {
        SvgFontData svg = parseSvgFont(text, options->input);
        if (svg.skipped > 0)
          std::cerr << "vecfont import: " << shownText(options->input) << ": " << svg.skipped
                    << " glyphs passed over (no single character, or one given before)\n";
        SvgFontImport s = importSvgFont(svg);
        imp.sourceText = sourceText(s.font, svg.family, s.comment);
        imp.name = svg.family;
        char units[64];
        std::snprintf(units, sizeof units, "%.6g glyph units to a font unit", s.scale);
        imp.units = units;
        imp.font = std::move(s.font);
      }
    } catch (const FontSourceError& e) {
      // Only errors of the font source are handled here. Any other standard exception leaves the
      // callback and is reported by the handler around the parse, as a failed run.
      std::cerr << shownText(e.what()) << '\n';
      // Line 0: the file as a whole cannot be read.
      exitCode = e.line() == 0 ? kExitUnreadable : kExitFailed;
      return;
    }
    std::string out;
    std::size_t written = 0, leftOut = 0;
    // The whole output is built in memory before the file is written, so a font that fails to
    // compile or export leaves the output path untouched.
    try {
      if (ext == ".vec") {
        out = compileFont(imp.font);
        // Characters outside code page 437 are kept apart in the unicode table, and a .VEC has no
        // place for them; its size is therefore the number left out.
        leftOut = imp.font.unicode.size();
      } else if (ext == ".svg") {
        WorkBudget budget;
        SvgFont svg = exportSvgFont(svgEntries(imp.font), imp.name, &budget);
        out = svg.text;
        leftOut = svg.skipped.size();
      } else {
        out = imp.sourceText;
      }
    } catch (const FontSourceError& e) {
      std::cerr << shownText(e.what()) << '\n';
      exitCode = kExitFailed;
      return;
    }
    // An empty string from writeFile means success; anything else is the message to show.
    if (std::string error = writeFile(options->output, out); !error.empty()) {
      std::cerr << "vecfont import: " << shownText(error) << '\n';
      exitCode = kExitUnwritable;
      return;
    }
    // The lowest advance starts far above ordinary values, so the first glyph replaces it. If no
    // glyph is counted it would still hold 1 << 30, which is why the summary prints 0 in that
    // case.
    int lo = 1 << 30, hi = 0;
    auto count = [&](const Glyph& g) {
      ++written;
      lo = std::min(lo, g.advance);
      hi = std::max(hi, g.advance);
    };
    // Slots of the code page table count only when defined, while every entry of the unicode table
    // counts.
    for (const Glyph& g : imp.font.glyphs)
      if (g.defined) count(g);
    for (const auto& [cp, g] : imp.font.unicode) count(g);
    // The count covers both tables, so for a .VEC the characters left out are taken off again: 200
    // defined slots and 30 further characters make 230 counted and 200 reported.
    std::cout << shownText(options->output) << ": " << written - (ext == ".vec" ? leftOut : 0)
              << " glyphs (" << imp.composed << " composed";
    if (leftOut > 0 && ext == ".vec")
      std::cout << "; " << leftOut << " beyond code page 437 left out of the .VEC";
    else if (leftOut > 0)
      std::cout << "; " << leftOut << " left out: they stop with a run-time error";
    else if (!imp.font.unicode.empty())
      std::cout << "; " << imp.font.unicode.size() << " beyond code page 437";
    std::cout << "), " << imp.units << ", advances " << (written ? lo : 0) << " to " << hi
              << ", cell height " << imp.font.height << "\n";
    exitCode = kExitDone;
  });
}

}  // namespace vecfont::tools
