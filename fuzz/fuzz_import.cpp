// Fuzzes the Hershey reader and import: any bytes as a .jhf file end in a font or in a
// FontSourceError naming a line; no crash, hang or undefined behaviour (the target runs under
// ASan and UBSan). A font that reads is imported (letters composed) at two heights, written
// as a source text and compiled, and every point of it lies in the cell: x and y from 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "vecfont/fontkit/hershey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vecfont::fontkit;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  HersheyFont font;
  try {
    font = parseHershey(text, "fuzz.jhf");
  } catch (const FontSourceError&) {
    return 0;
  }
  for (double height : {6.0, 1.0 + static_cast<double>(size % 64)}) {
    HersheyOptions options;
    options.capHeight = height;
    try {
      HersheyImport imp = importHershey(font, options);
      for (const auto& g : imp.font.glyphs)
        for (const auto& s : g.strokes)
          for (auto p : s)
            if (p.x < 0 || p.y < 0) std::abort();
      (void)glyphsText(imp);
      (void)compileFont(imp.font);
    } catch (const FontSourceError&) {
      // A glyph beyond the grid's reach at this height.
    }
  }
  return 0;
}
