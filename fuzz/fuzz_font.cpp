// Fuzzes the reading, checking and sheet of a .VEC font: any bytes as the file. The input is
// written to a file of a private folder and
//   - read as `vecfont check` reads it (readFontFile) and as LOADFONT loads it, which must
//     agree line for line, and on where and why they stop;
//   - checked glyph by glyph (checkFont), where every error is one DRAW raises;
//   - drawn as a sheet in mode 12 or 13, which never raises.
// Everything ends with a result or a clear error within the work limit, with no sanitizer
// report. Seeded from the shipped fonts.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "fuzz/fuzz_support.h"
#include "vecfont/fontkit/glyphcheck.h"
#include "vecfont/toolbox/vecfont.h"

namespace {

namespace fs = std::filesystem;

// The work limit of one DRAW here: a few whole-screen fills.
constexpr uint64_t kFuzzWorkLimit = uint64_t{1} << 20;

const fs::path& folder() {
  return vecfont::fuzzing::scratchFolder("font");
}

bool drawError(int number) {
  return vecfont::fuzzing::isDrawingError(number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path file = folder() / "FONT.VEC";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }

  // As the tools read it.
  vecfont::fontkit::FontFile font = vecfont::fontkit::readFontFile(file);
  if (font.lines.size() > 257) std::abort();
  if (font.loadError && font.lines.size() != 257) std::abort();

  // As LOADFONT loads it: the same lines, the same stop.
  vecfont::MachineConfig config;
  config.directory = folder();
  config.workLimit = kFuzzWorkLimit;
  vecfont::Machine machine(config);
  vecfont::Toolbox tb(machine);
  int loadError = 0;
  bool refused = false;
  try {
    vecfont::LOADFONT(tb, "FONT.VEC");
  } catch (const vecfont::BasicError& error) {
    loadError = error.number();
    if (error.detail().find("FONT.VEC") != 0) std::abort();  // the file is named
  } catch (const vecfont::ProgramEnd& end) {
    if (end.exitCode() != 1) std::abort();
    refused = true;
  }
  if (refused != (size == 0)) std::abort();
  if (!font.problem.empty()) {
    // Only an empty file or a line too long can stop the reading of a regular file.
    if (!(size == 0 || loadError == vecfont::kOutOfStringSpace)) std::abort();
    return 0;
  }
  if (font.loadError ? loadError != vecfont::kSubscriptOutOfRange : loadError != 0) std::abort();
  for (size_t k = 0; k < font.lines.size(); ++k)
    if (tb.GLYPHTABLE[static_cast<int>(k)] != font.lines[k]) std::abort();

  // Checked glyph by glyph.
  const vecfont::fontkit::FontReport report =
      vecfont::fontkit::checkFont(font, std::nullopt, kFuzzWorkLimit);
  if (report.glyphs.size() != font.lines.size()) std::abort();
  for (const vecfont::fontkit::GlyphReport& g : report.glyphs)
    if (g.error && !drawError(g.error->number)) std::abort();

  // The sheet, in the mode the input's first byte chooses.
  const int mode = size > 0 && (data[0] & 1) ? 13 : 12;
  const vecfont::fontkit::SheetLayout layout = vecfont::fontkit::sheetLayout(report, {mode, {}});
  vecfont::Machine sheet({.workLimit = kFuzzWorkLimit});
  try {
    vecfont::fontkit::drawSheet(sheet, font, report, layout, mode);
  } catch (...) {
    std::abort();
  }

  // The same lines as the glyphs of a canvas sheet, at the size the first byte chooses.
  std::vector<vecfont::fontkit::SheetGlyph> glyphs;
  for (size_t k = 0; k < font.lines.size(); ++k)
    glyphs.push_back({vecfont::fontkit::codePointLabel(static_cast<char32_t>(k)), font.lines[k]});
  const vecfont::fontkit::GlyphSheet canvasSheet = vecfont::fontkit::glyphSheet(
      "fuzz", glyphs, std::nullopt,
      size > 0 && (data[0] & 2) ? std::optional<int>(data[0]) : std::nullopt, kFuzzWorkLimit);
  if (canvasSheet.shown > glyphs.size()) std::abort();
  vecfont::Machine canvas({.workLimit = kFuzzWorkLimit});
  try {
    vecfont::fontkit::drawGlyphSheet(canvas, canvasSheet);
  } catch (...) {
    std::abort();
  }
  return 0;
}
