// Fuzzes the font source compiler: any bytes as a source, in a folder that also holds the
// shipped sources as outline bases (ascii.glyphs, small.glyphs, outline.glyphs) and a second
// source made from the input. The compile ends with a FontSourceError or a font, never with
// anything else, within the fuzzer's time and memory limits, with no sanitizer report; and
// every glyph of a font it makes draws in DRAW without a run-time error, from the cell's
// origin to its advance, with relative moves of at most 9999 units.
//
// Input: the source; where it holds a line "%%", the bytes after that line become other.glyphs
// beside it (so that sources may name each other) and the bytes before it fuzz.glyphs.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "vecfont/fontkit/fontsource.h"
#include "vecfont/services/errors.h"
#include "vecfont/services/machine.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("vecfont-fuzz-compile-" + std::to_string(::getpid()));
    fs::create_directories(d);
    for (const char* name : {"ascii.glyphs", "small.glyphs", "outline.glyphs"})
      fs::copy_file(fs::path(VECFONT_SOURCE_DIR) / "fonts" / name, d / name,
                    fs::copy_options::overwrite_existing);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(folder(), ec);
    });
    return d;
  }();
  return dir;
}

void write(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Whether a macro is nothing but relative moves U D L R E F G H with a count, or M with a
// signed x and a y, each optionally after B or N, every count at most 9999.
bool relativeMoves(const std::string& g) {
  std::size_t i = 0;
  auto count = [&] {
    std::size_t start = i;
    while (i < g.size() && g[i] >= '0' && g[i] <= '9') ++i;
    return i > start && i - start <= 4;
  };
  while (i < g.size()) {
    if (g[i] == 'B' || g[i] == 'N') ++i;
    if (i >= g.size()) return false;
    char c = g[i++];
    if (std::string_view("UDLREFGH").find(c) != std::string_view::npos) {
      if (!count()) return false;
    } else if (c == 'M') {
      if (i >= g.size() || (g[i] != '+' && g[i] != '-')) return false;
      ++i;
      if (!count() || i >= g.size() || g[i++] != ',') return false;
      if (i < g.size() && g[i] == '-') ++i;
      if (!count()) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view source = input, other;
  if (std::size_t cut = input.find("\n%%\n"); cut != std::string_view::npos) {
    source = input.substr(0, cut + 1);
    other = input.substr(cut + 4);
  }
  const fs::path& dir = folder();
  write(dir / "fuzz.glyphs", source);
  write(dir / "other.glyphs", other);
  vecfont::fontkit::FontSource font;
  std::array<std::string, 256> glyphs;
  try {
    font = vecfont::fontkit::readFontSource(dir / "fuzz.glyphs");
    glyphs = vecfont::fontkit::compileGlyphs(font);
  } catch (const vecfont::fontkit::FontSourceError& e) {
    // A clear error: the file, then the message.
    if (std::string_view(e.what()).find(": ") == std::string_view::npos) std::abort();
    return 0;
  }
  static vecfont::Machine machine;
  static bool ready = false;
  if (!ready) {
    machine.screen(12);
    ready = true;
  }
  for (int code = 0; code < 256; ++code) {
    const std::string& g = glyphs[code];
    if (!font.glyphs[code].defined) {
      if (!g.empty()) std::abort();
      continue;
    }
    if (g.size() > vecfont::fontkit::kMaxGlyphMacro || !relativeMoves(g)) std::abort();
    try {
      machine.draw("BM320,240S4C15TA0");
      machine.draw(g);
    } catch (const vecfont::BasicError&) {
      std::abort();  // a compiled glyph that DRAW refuses
    }
    if (machine.graphics().penX != 320 + font.glyphs[code].advance ||
        machine.graphics().penY != 240)
      std::abort();
    try {  // turned, as `vecfont check` draws it too
      machine.draw("BM320,240S4TA45");
      machine.draw(g);
    } catch (const vecfont::BasicError&) {
      std::abort();
    }
  }
  return 0;
}
