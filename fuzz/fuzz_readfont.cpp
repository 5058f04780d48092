// Fuzzes readFont: any bytes as a .VEC file or as a .glyphs source are read into a table or
// refused with FontError; no other exception, crash, hang or undefined behaviour (the target
// runs under ASan and UBSan). A table read from a .VEC holds what LOADFONT would: at most 257
// lines, none longer than 32767 bytes.
//
// Input: byte 0 bit 0 chooses a source (.glyphs) over a .VEC; the rest is the file.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "vecfont/fontkit/readfont.h"

namespace {

const std::filesystem::path& folder() {
  return vecfont::fuzzing::scratchFolder("readfont");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool source = data[0] & 1;
  const std::filesystem::path file = folder() / (source ? "font.glyphs" : "FONT.VEC");
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) abort();
  if (size > 1) std::fwrite(data + 1, 1, size - 1, out);
  std::fclose(out);
  try {
    const vecfont::GlyphTable table = vecfont::readFont(file);
    if (!source)
      for (int k = vecfont::GlyphTable::kLowerBound; k <= vecfont::GlyphTable::kUpperBound; ++k)
        if (table[k].size() > 32767) abort();
  } catch (const vecfont::FontError&) {
  }
  return 0;
}
