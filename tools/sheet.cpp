// vecfont sheet: the whole font on one picture, each glyph over a marker of its advance and
// labelled: a .VEC's codes 0-255 in 8 rows of 32 on a BASIC screen, any other font's glyphs
// by code point on a canvas sized for the font.
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "tools/commands.h"
#include "tools/numbers.h"
#include "tools/output.h"
#include "vecfont/fontkit/fontsource.h"
#include "vecfont/fontkit/glyphcheck.h"
#include "vecfont/fontkit/registry.h"
#include "vecfont/typeset/glyph_geometry.h"

namespace vecfont::tools {

using namespace vecfont::fontkit;
namespace fs = std::filesystem;

namespace {

struct Options {
  std::string font, png, output;
  VectorSettings vector;
  std::optional<int> size;
  int mode = 12;
};

// A font's glyphs for its sheet, by code point. Fonts of fine units (an SVG font's 2000 to the
// em, a LibreCAD font's 100 to its unit) would pass the cap height a sheet needs many times
// over even at size 1, the smallest DRAW has: their points are divided by `divisor` and
// rounded, each point on its own, so that no error adds up along a stroke. A glyph that cannot
// be read so stays as it is.
std::vector<SheetGlyph> sheetGlyphs(const LoadedFont& font, int divisor) {
  std::vector<SheetGlyph> glyphs;
  glyphs.reserve(font.glyphs.size());
  const auto divided = [divisor](double v) { return static_cast<int>(std::lround(v / divisor)); };
  for (const auto& [code, macro] : font.glyphs) {
    std::string drawn = macro;
    if (divisor > 1) {
      try {
        const typeset::GlyphShape shape = typeset::readGlyph(macro);
        Glyph glyph;
        glyph.defined = true;
        glyph.advance = divided(shape.advance.x);
        for (const typeset::GlyphStroke& stroke : shape.strokes) {
          Stroke points;
          for (const typeset::GlyphPoint& p : stroke.points) {
            const Point q{divided(p.x), divided(p.y)};
            if (points.empty() || !(points.back() == q)) points.push_back(q);
          }
          glyph.strokes.push_back(std::move(points));
        }
        drawn = encodeGlyph(glyph);
      } catch (const typeset::GlyphError&) {
      } catch (const FontSourceError&) {
      }
    }
    glyphs.push_back({codePointLabel(code), std::move(drawn)});
  }
  return glyphs;
}

// Draws and saves a glyph sheet, and says what it holds; the exit code.
int writeGlyphSheet(const GlyphSheet& sheet, const std::string& picture, const Options& options,
                    WorkBudget& budget, bool fontOk) {
  StrokeLog strokes;  // for the vector formats
  Machine machine({.strokeLog = needsStrokes(picture) ? &strokes : nullptr,
                   .workLimit = kToolWorkLimit,
                   .budget = &budget});
  drawGlyphSheet(machine, sheet);
  if (options.output.empty() ? !savePicture(machine, picture, "vecfont sheet")
                             : !saveOutput(machine, picture, "vecfont sheet", &options.vector))
    return kExitUnwritable;
  if (!sheet.note.empty()) std::cerr << "vecfont sheet: " << sheet.note << "\n";
  std::cout << picture << ": " << sheet.width << "x" << sheet.height << ", size " << sheet.size
            << ", " << sheet.shown << " glyphs labelled";
  if (sheet.capPixels()) std::cout << ", cap height " << *sheet.capPixels() << " px";
  std::cout << "\n";
  if (!sheet.ok() || !fontOk) {
    std::cout << "faulty glyphs (red): see the sheet's summary and vecfont check\n";
    return kExitFailed;
  }
  return kExitDone;
}

// The sheet of every glyph of a font that is no .VEC (`file`, resolved and found a font), on a
// canvas, labelled with code points; the exit code.
int glyphSheetOf(const std::string& file, const std::string& picture, const Options& options) {
  LoadedFont font;
  try {
    font = loadFont(file);
  } catch (const FontError& e) {
    std::cerr << "vecfont sheet: " << e.what() << "\n";
    return kExitUnreadable;
  }
  // The divisor that leaves the capitals about 36 units high, drawn at size 4: one unit a pixel.
  const int divisor = options.size || !font.capHeight ? 1 : std::max(1, *font.capHeight / 36);
  WorkBudget budget;
  const GlyphSheet sheet =
      glyphSheet(font.path.filename().string(), sheetGlyphs(font, divisor), font.capHeight,
                 options.size, kToolWorkLimit, divisor, &budget);
  return writeGlyphSheet(sheet, picture, options, budget, true);
}

// The ink height of a .VEC's capital X, else H, in glyph units, as the check measured it.
std::optional<int> vecCapHeight(const FontReport& report) {
  for (std::size_t code : {std::size_t{'X'}, std::size_t{'H'}})
    if (code < report.glyphs.size() && report.glyphs[code].bbox && !report.glyphs[code].faulty())
      return (*report.glyphs[code].bbox)[3] - (*report.glyphs[code].bbox)[1];
  return {};
}

}  // namespace

void addSheetCommand(CLI::App& app, int& exitCode, const NamedOptions& line) {
  auto options = std::make_shared<Options>();
  auto* cmd = app.add_subcommand(
      "sheet",
      "Draw a font's glyphs in a grid and save the picture. A .VEC font: all 256 codes in 8 rows "
      "of 32 on the screen of a mode (640x480 in mode 12, 320x200 in mode 13); one that fits "
      "there only with capitals under 32 pixels goes on a picture of its size, each glyph "
      "labelled with its code, unless --mode or --size is given. Any other font "
      "(a .glyphs source, an SVG font, a LibreCAD font): every glyph it holds, labelled with its "
      "code point (U+XXXX), 16 a row, on a picture as large as the font needs, the capitals at "
      "least 32 pixels high. Faulty glyphs are marked red. Exit codes as for check; 4 when the "
      "picture cannot be written.");
  // The options are made when the command is named: a run of another command does not pay
  // for them.
  cmd->preparse_callback([cmd, options, &exitCode, &line](std::size_t) {
    cmd->add_option("font", options->font, "the font: a file or a name (futural, ASCII)")
        ->required();
    addOutputOption(*cmd, options->output, line);
    addVectorOptions(*cmd, options->vector, line);
    if (auto* png = line.addOption(*cmd, "--png", options->png, "the PNG picture to write"))
      png->type_name("FILE");
    if (auto* size = line.addOption(
            *cmd, "--size", options->size,
            "glyph size (4 = one unit a pixel); default: a .VEC's the largest multiple of "
            "4 that fits the screen (a size that does not fit is lowered), another "
            "font's the smallest that gives its capitals 32 pixels"))
      size->transform(wholeIn(1, 255));
    auto* mode =
        line.addOption(*cmd, "--mode", options->mode, "a .VEC font's screen mode, 12 or 13");
    if (mode) mode->transform(wholeOneOf({12, 13}));
    cmd->callback([options, mode, &exitCode] {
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
      if (!loadsAsVec(font.name)) {
        if (given(mode))
          throw CLI::ValidationError("--mode", "only for a .VEC font; '" + options->font +
                                                   "' is drawn on a picture of its own size");
        exitCode = glyphSheetOf(font.name, picture, *options);
        return;
      }
      // One budget for the check and the sheet's drawing.
      WorkBudget budget;
      FontReport report = checkFont(font, std::nullopt, kToolWorkLimit, &budget);
      SheetLayout layout = sheetLayout(report, {options->mode, options->size});
      // A .VEC whose glyphs the screen shows only below size 4, its capitals under 32 pixels,
      // is drawn on a canvas of its size instead, labelled with its codes; a screen or size
      // asked for is kept.
      if (const std::optional<int> cap = vecCapHeight(report);
          !given(mode) && !options->size && layout.fits && layout.size < 4 && cap &&
          *cap * layout.size / 4 < kSheetCapPixels) {
        std::vector<SheetGlyph> glyphs;
        for (std::size_t code = 0; code < 256 && code < font.lines.size(); ++code)
          if (!font.lines[code].empty()) glyphs.push_back({std::to_string(code), font.lines[code]});
        const GlyphSheet sheet =
            glyphSheet(fs::path(font.name).filename().string(), std::move(glyphs), cap,
                       std::nullopt, kToolWorkLimit, 1, &budget);
        exitCode = writeGlyphSheet(sheet, picture, *options, budget, report.ok());
        return;
      }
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
