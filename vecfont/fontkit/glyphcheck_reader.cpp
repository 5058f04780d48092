// Reading a .VEC file for the font checks.
#include "vecfont/fontkit/glyphcheck_reader.h"

#include "vecfont/fontkit/readfont.h"
#include "vecfont/services/machine.h"
#include "vecfont/toolbox/fontfile.h"

namespace vecfont::fontkit {

// Reads a font's lines through readVecLines and turns both kinds of failure into fields of the
// result: too many lines set loadError beside the lines that were read, while a FontError leaves
// its text in problem and no lines.
FontFile readFontFile(const std::filesystem::path& path) {
  FontFile font;
  font.name = path.string();
  try {
    bool tooManyLines = false;
    font.lines = readVecLines(path, &tooManyLines);
    if (tooManyLines)
      font.loadError = RunError{kSubscriptOutOfRange, errorMessage(kSubscriptOutOfRange),
                                "LOADFONT at line " + std::to_string(kFontMaxLines + 1)};
  } catch (const FontError& error) {
    font.problem = error.what();
    font.lines.clear();
  }
  return font;
}

}  // namespace vecfont::fontkit
