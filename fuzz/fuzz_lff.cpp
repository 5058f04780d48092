// Fuzzes the LibreCAD font reader and import: any bytes as an .lff file end in a font or in a
// FontSourceError; no crash, hang or undefined behaviour (the target runs under ASan and
// UBSan). A font that reads is placed on the grid, written as a source text and compiled, and
// every point of it lies in the cell: x and y from 0.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "vecfont/fontkit/lff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vecfont::fontkit;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    LffFont font = parseLff(text, "fuzz.lff");
    LffImport imp = importLff(font);
    vecfont::fuzzing::checkImportedFont(imp.font, font.name, imp.comment);
  } catch (const FontSourceError&) {
  }
  return 0;
}
