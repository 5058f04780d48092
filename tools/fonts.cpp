// vecfont fonts: the shipped fonts and the fonts in the current folder, one a line, with what
// each holds.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "tools/commands.h"
#include "tools/numbers.h"
#include "tools/outputs.h"
#include "vecfont/fontkit/glyphcheck.h"
#include "vecfont/fontkit/registry.h"
#include "vecfont/runs/fonts_preview.h"
#include "vecfont/toolbox/cp437text.h"
#include "vecfont/writers/cairo_drawing.h"
#include "vecfont/writers/drawing_png.h"
#include "vecfont/writers/drawing_svg.h"

namespace vecfont::tools {

using namespace vecfont::fontkit;
namespace fs = std::filesystem;

namespace {

// Lists fonts as text or JSON, or draws a preview picture of them. The callback gathers the
// shipped fonts and then those of the current folder, turns each path into one of these records,
// and hands the records to one of the three outputs. A font that fails to load keeps its record
// with the problem text set, and the outputs test that text before they use the other fields. One
// work budget is shared by all fonts, so the order in which they are described matters.
struct Entry {
  std::string name, file, format, license, problem;
  std::size_t glyphs = 0;
  std::optional<int> capHeight;  // glyph units: the ink height of H, else of X
  std::vector<std::string> scripts;
};

// The scripts a font covers, by the blocks of the characters it holds.
std::vector<std::string> scriptsOf(const std::map<char32_t, std::string>& glyphs) {
  struct Block {
    char32_t first, last;
    const char* name;
    int least;  // characters needed to count
  };
  // Blocks are tested independently and may overlap: ten box drawing characters also lie in the
  // symbols range, so such a font gets both names. The order here is the order of the names in the
  // listing.
  static constexpr Block kBlocks[] = {
      {U'A', U'z', "Latin", 40},           {0x00C0, 0x024F, "Latin accents", 10},
      {0x0370, 0x03FF, "Greek", 20},       {0x0400, 0x04FF, "Cyrillic", 20},
      {0x0590, 0x05FF, "Hebrew", 10},      {0x0600, 0x06FF, "Arabic", 10},
      {0x3040, 0x30FF, "Kana", 10},        {0x4E00, 0x9FFF, "CJK", 10},
      {0xAC00, 0xD7AF, "Hangul", 10},      {0x2000, 0x2BFF, "symbols", 5},
      {0x2500, 0x259F, "box drawing", 10}, {0xE000, 0xF8FF, "private", 1},
  };
  std::vector<std::string> out;
  for (const Block& b : kBlocks) {
    int n = 0;
    // The map is sorted by character, so the count starts at the first one inside the block and
    // stops at the first one past it. A font with the 24 capital Greek letters counts 24, enough
    // for the 20 that Greek needs.
    for (auto it = glyphs.lower_bound(b.first); it != glyphs.end() && it->first <= b.last; ++it)
      ++n;
    if (n >= b.least) out.push_back(b.name);
  }
  return out;
}

std::string licenseOf(const fs::path& file, const LoadedFont& font, bool shipped) {
  // A licence stated by the font itself wins over the guess from the file name, for shipped fonts
  // too.
  if (!font.license.empty()) return font.license;
  if (shipped) {
    const std::string stem = file.stem().string();
    // Compared in lower case, so SMALL.VEC and small.vec give the same answer. The cast to
    // unsigned char is needed because tolower is undefined for negative values.
    std::string lowerStem;
    for (char c : stem) lowerStem += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lowerStem == "ascii" || lowerStem == "small" || lowerStem == "outline")
      return "vecfont's own (the project's licence)";
    return "Hershey fonts: free with their acknowledgement (HERSHEY.txt)";
  }
  return "unknown";
}

// The cap height is measured within `budget`, which all fonts of the listing share: a font
// that runs over it has none.
Entry describe(const fs::path& file, bool shipped, WorkBudget& budget) {
  // File and name are set before the loading that may throw, so a broken font can still be named
  // beside its problem.
  Entry e;
  e.file = file.string();
  e.name = file.stem().string();
  try {
    LoadedFont font = loadFont(file);
    e.format = std::string(formatName(font.format));
    e.glyphs = font.glyphs.size();
    e.scripts = scriptsOf(font.glyphs);
    e.license = licenseOf(file, font, shipped);
    // A .VEC's capital X, else H, of the Latin, Greek or Cyrillic alphabet, drawn alone.
    e.capHeight = font.capHeight;
    // Tried in this order: Latin X and H, then the Greek pair, then the Cyrillic pair. A height
    // the font brings along ends the loop at once. A character the font lacks, or one that yields
    // no bounding box, passes the turn to the next.
    for (char32_t cp : {U'X', U'H', U'\u03a7', U'\u0397', U'\u0425', U'\u041d'}) {
      auto it = font.glyphs.find(cp);
      if (e.capHeight) break;
      if (it == font.glyphs.end()) continue;
      FontFile probe;
      probe.name = e.file;
      // The glyph is put alone at code 1 of a two-line font, which is why its result is read from
      // index 1 of the report.
      probe.lines.assign(2, "");
      probe.lines[1] = it->second;
      FontReport report = checkFont(probe, std::nullopt, kToolWorkLimit, &budget);
      if (const auto& box = report.glyphs[1].bbox) {
        // Elements 1 and 3 are the vertical limits of the box: limits of -20 and 1 give a height
        // of 21.
        e.capHeight = (*box)[3] - (*box)[1];
        break;
      }
    }
  } catch (const FontError& error) {
    e.problem = error.what();
  }
  return e;
}

// The result keeps its dot, so Sheet.PNG gives .png; a path without an extension gives an empty
// string.
std::string lowerExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The resolution set here is repeated as text where --dpi is added, for the help; change both
// together.
struct PreviewRequest {
  bool preview = false;
  std::string output, sample;
  double dpi = 150;
};

// Writes the preview of the fonts listed; the exit code.
int writePreview(const std::vector<Entry>& entries, const PreviewRequest& request) {
  // Fonts with a problem are dropped here without a word, while those the preview itself skips are
  // warned about below. Neither changes the exit code.
  std::vector<runs::PreviewFont> fonts;
  for (const Entry& e : entries)
    if (e.problem.empty()) fonts.push_back({e.name, e.file});
  runs::PreviewOptions options;
  options.sample = request.sample;
  const runs::FontsPreview preview = runs::previewFonts(fonts, options);
  for (const std::string& why : preview.skipped)
    std::cerr << "vecfont fonts: warning: left out of the preview: " << shownText(why) << "\n";
  // Whatever is neither .svg nor .pdf goes to the PNG writer, the only one that uses the
  // resolution.
  const std::string ext = lowerExtension(request.output);
  const std::string problem = ext == ".svg" ? writeDrawingSvg(preview.drawing, request.output)
                              : ext == ".pdf"
                                  ? writeDrawingPdf(preview.drawing, request.output)
                                  : writeDrawingPng(preview.drawing, request.dpi, request.output);
  if (!problem.empty()) {
    std::cerr << "vecfont fonts: " << shownText(problem) << "\n";
    return kExitUnwritable;
  }
  // The size is rounded for this message only: a width of 209.6 is shown as 210.
  std::cout << shownText(request.output) << ": " << preview.lines << " fonts, "
            << static_cast<long>(std::lround(preview.drawing.width)) << "x"
            << static_cast<long>(std::lround(preview.drawing.height)) << " mm\n";
  return kExitDone;
}

}  // namespace

void addFontsCommand(CLI::App& app, int& exitCode, const NamedOptions& /*line*/) {
  auto* cmd = app.add_subcommand(
      "fonts",
      "List the shipped fonts and the fonts in the current folder (.VEC, .glyphs, SVG fonts, "
      ".lff, told by content): name, file, glyph count, cap height in glyph units (the ink "
      "height of the capital X, else H, of the Latin, Greek or Cyrillic alphabet), the scripts "
      "covered and the licence. Any of these names works "
      "as --font NAME in every command.");
  auto json = std::make_shared<bool>(false);
  auto request = std::make_shared<PreviewRequest>();
  cmd->add_flag("--json", *json, "print one JSON document instead of text");
  cmd->add_flag("--preview", request->preview,
                "instead of the list, write a picture (-o FILE) with one line a font: its name "
                "and a sample text set in it");
  cmd->add_option("-o,--output", request->output,
                  "with --preview: the picture, .png, .svg (millimetres) or .pdf")
      ->type_name("FILE");
  cmd->add_option("--sample", request->sample,
                  "with --preview: the text each font shows (UTF-8); default: a pangram of the "
                  "font's script, else its first glyphs")
      ->type_name("TEXT");
  // The option is kept so that the callback can ask whether it was given. Comparing the value with
  // 150 would miss a --dpi 150 typed without --preview.
  auto* dpi = cmd->add_option("--dpi", request->dpi, "with --preview: PNG pixels an inch")
                  ->type_name("DPI")
                  ->default_str("150");
  cmd->callback([json, request, dpi, &exitCode] {
    // Options that do not fit together are refused by exception before any font is opened, so a
    // bad command line costs no loading and writes no picture.
    if (request->preview && request->output.empty())
      throw CLI::ValidationError("--preview", "name the picture with -o FILE");
    if (!request->preview && !request->output.empty())
      throw CLI::ValidationError("-o", "only with --preview");
    if (!request->preview && !request->sample.empty())
      throw CLI::ValidationError("--sample", "only with --preview");
    if (!request->preview && dpi->count())
      throw CLI::ValidationError("--dpi", "only with --preview");
    if (request->preview && *json) throw CLI::ValidationError("--json", "not with --preview");
    if (request->preview) {
      if (const std::string problem =
              outputProblem("-o", request->output, {".png", ".svg", ".pdf"}, "a picture", {});
          !problem.empty())
        throw CLI::ValidationError(problem);
      // Written as a negated range so that a NaN, for which both comparisons are false, is refused
      // as well.
      if (!(request->dpi >= 1 && request->dpi <= 10000))
        throw CLI::ValidationError("--dpi", "takes 1 to 10000");
    }
    // The flag tells shipped fonts from local ones; it decides the licence wording and whether a
    // file that is no font is listed.
    std::vector<std::pair<fs::path, bool>> files;
    for (const fs::path& f : shippedFonts()) files.push_back({f, true});
    std::error_code ec;
    std::vector<fs::path> here;
    fs::directory_iterator it(".", ec), end;
    // The cap of 10000 counts directory entries of every kind, not fonts. An error while reading
    // the folder ends the loop without an exception and keeps what was found so far.
    for (std::size_t seen = 0; !ec && it != end && seen < 10000; it.increment(ec), ++seen) {
      std::string ext = it->path().extension().string();
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Kept apart from ec, which the loop condition tests: a file whose type cannot be read is
      // passed over and does not end the scan.
      std::error_code typeError;
      if ((ext == ".vec" || ext == ".glyphs" || ext == ".svg" || ext == ".lff") &&
          it->is_regular_file(typeError))
        here.push_back(it->path().filename());
    }
    // Directory order is unspecified, so sorting keeps the listing the same from run to run.
    // Shipped fonts stay in front.
    std::sort(here.begin(), here.end());
    for (const fs::path& f : here) files.push_back({f, false});
    std::vector<Entry> entries;
    WorkBudget budget;
    for (const auto& [file, shipped] : files) {
      // The test below relies on the words of the loader's message: rewording "not a font" there
      // would bring such files into the list. A shipped file is kept whatever its problem.
      Entry e = describe(file, shipped, budget);
      // A file of the current folder that is no font (an SVG picture) is not listed.
      if (!shipped && e.problem.find("not a font") != std::string::npos) continue;
      entries.push_back(std::move(e));
    }
    if (request->preview) {
      exitCode = writePreview(entries, *request);
      return;
    }
    if (*json) {
      std::string out = "[\n";
      for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        out += "  {\"name\": " + jsonString(e.name) + ", \"file\": " + jsonString(e.file);
        // An object with a problem holds only name, file and problem, so a reader of the JSON must
        // not expect the other keys there.
        if (!e.problem.empty()) {
          out += ", \"problem\": " + jsonString(e.problem) + "}";
        } else {
          out += ", \"format\": " + jsonString(e.format) +
                 ", \"glyphs\": " + std::to_string(e.glyphs) +
                 ", \"capHeight\": " + (e.capHeight ? std::to_string(*e.capHeight) : "null") +
                 ", \"scripts\": [";
          for (std::size_t k = 0; k < e.scripts.size(); ++k)
            out += (k ? ", " : "") + jsonString(e.scripts[k]);
          out += "], \"license\": " + jsonString(e.license) + "}";
        }
        // The comma goes between objects, not after the last; an empty list still gives a valid
        // pair of brackets.
        out += i + 1 < entries.size() ? ",\n" : "\n";
      }
      std::cout << out << "]\n";
    } else {
      for (const Entry& e : entries) {
        std::cout << shownText(e.name) << "  " << shownText(e.file);
        if (!e.problem.empty()) {
          std::cout << "  " << shownText(e.problem) << "\n";
          continue;
        }
        std::cout << "  " << e.glyphs << " glyphs  cap height "
                  << (e.capHeight ? std::to_string(*e.capHeight) : std::string("-")) << "  ";
        for (std::size_t k = 0; k < e.scripts.size(); ++k)
          std::cout << (k ? ", " : "") << e.scripts[k];
        // A dash stands for no scripts, as it does for an unknown cap height, so the column is
        // never blank.
        if (e.scripts.empty()) std::cout << "-";
        std::cout << "  " << shownText(e.license) << "\n";
      }
    }
    // Reached even when some fonts were listed with a problem: the listing itself succeeded.
    exitCode = kExitDone;
  });
}

}  // namespace vecfont::tools
