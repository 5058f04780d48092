// Fuzzes the SVG font reader (its XML scanner and the path language) and import: any bytes
// end in a font or in a FontSourceError; no crash, hang or undefined behaviour (the target runs
// under ASan and UBSan), no entity expanded. A font that reads is placed on the grid, written
// as a source text and compiled, and every point of it lies in the cell: x and y from 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vecfont/fontkit/svgfont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vecfont::fontkit;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    SvgFontData font = parseSvgFont(text, "fuzz.svg");
    SvgFontImport imp = importSvgFont(font);
    auto inCell = [](const Glyph& g) {
      for (const auto& s : g.strokes)
        for (auto p : s)
          if (p.x < 0 || p.y < 0) std::abort();
    };
    for (const auto& g : imp.font.glyphs) inCell(g);
    for (const auto& [cp, g] : imp.font.unicode) inCell(g);
    (void)sourceText(imp.font, font.family, imp.comment);
    (void)compileUnicode(imp.font);
  } catch (const FontSourceError&) {
  }
  return 0;
}
