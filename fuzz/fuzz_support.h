// What the fuzz harnesses share: a scratch folder of the process's own, the run-time errors
// that outside input may rightly raise while drawing, and what an imported font must be.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "vecfont/fontkit/fontsource.h"
#include "vecfont/services/errors.h"

namespace vecfont::fuzzing {

// A folder made once per process (mkdtemp under the system's temporary folder), removed when
// the fuzzer exits normally; a crash leaves it for a look at the input.
inline const std::filesystem::path& scratchFolder(const char* tag) {
  // Never destroyed, so that it is still there for the removal at exit.
  static const std::filesystem::path* path = [tag] {
    std::string pattern =
        std::filesystem::temp_directory_path() / ("vecfont-fuzz-" + std::string(tag) + "-XXXXXX");
    if (!mkdtemp(pattern.data())) std::abort();
    auto* made = new std::filesystem::path(pattern);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*path, ignored);
    });
    return made;
  }();
  return *path;
}

// The errors a hostile macro, font or text may raise while it draws; any other is a fault.
inline bool isDrawingError(int number) {
  return number == kIllegalFunctionCall || number == kOverflow || number == kTypeMismatch ||
         number == kWorkLimitExceeded;
}

// An imported font (an SVG font, a LibreCAD font) placed on the grid: every point lies in the
// cell (x and y from 0), else the harness aborts; it is written as a source text and compiled,
// which may throw FontSourceError.
inline void checkImportedFont(const fontkit::FontSource& font, const std::string& name,
                              const std::string& comment) {
  auto inCell = [](const fontkit::Glyph& g) {
    for (const auto& s : g.strokes)
      for (auto p : s)
        if (p.x < 0 || p.y < 0) std::abort();
  };
  for (const auto& g : font.glyphs) inCell(g);
  for (const auto& [cp, g] : font.unicode) inCell(g);
  (void)fontkit::sourceText(font, name, comment);
  (void)fontkit::compileUnicode(font);
}

}  // namespace vecfont::fuzzing
