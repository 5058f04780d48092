// Helpers of the demonstration's tests: a back end that keeps the screen at every key wait,
// font folders (the real fonts, or made-up fonts whose glyphs are plain boxes), and reading
// the text cells.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vecfont/services/backend.h"
#include "vecfont/services/machine.h"

#include "test_support.h"

namespace vecfont::demo::demotest {

namespace fs = std::filesystem;

inline fs::path fontsDir() {
  return fs::path(VECFONT_SOURCE_DIR) / "fonts";
}

// The screen and the text cells as they were at one key wait.
struct Snapshot {
  Screen screen;
  Console console;
  int at(int x, int y) const { return screen.at(x, y); }
};

// Scripted keys that keep a snapshot at every wait and the console text printed.
class CapturingKeys : public ScriptedKeys {
 public:
  using ScriptedKeys::ScriptedKeys;
  uint8_t readKey(const Machine& machine) override {
    shots.push_back({machine.screenBuffer(), machine.console()});
    return ScriptedKeys::readKey(machine);
  }
  void printed(std::string_view bytes) override { text.append(bytes); }

  std::vector<Snapshot> shots;
  std::string text;
};

using ::vecfont::testing::TempDir;

// Made-up fonts: in ASCII.VEC every glyph is a square of 4x4 units standing 2 units above the
// origin, advance 6, and "_" a line of 6 units along the origin's row. At size 8 a glyph at
// (x,y) is the square (x..x+8, y-12..y-4) and the marker the row y from x to x+12.
// OUTLINE.VEC draws only the square's left edge, SMALL.VEC only its bottom edge, so that a
// picture tells which font drew a text.
inline constexpr const char* kBoxGlyph = "BU2U4R4D4L4BD2BR6";
inline constexpr const char* kLeftEdgeGlyph = "BU2U4BD6BR6";
inline constexpr const char* kBottomEdgeGlyph = "BU2R4BL4BD2BR6";
inline constexpr const char* kMarkerGlyph = "R6";

inline void writeBoxFont(const fs::path& file, const char* glyph, int badCode = -1) {
  std::ofstream out(file, std::ios::binary);
  for (int code = 0; code < 256; ++code) {
    if (code == badCode)
      out << "Q";  // no command of the macro language
    else
      out << (code == '_' ? kMarkerGlyph : glyph);
    out << "\r\n";
  }
}

// ASCII.VEC, OUTLINE.VEC and SMALL.VEC as made-up fonts in `dir`; ASCII.VEC with one glyph
// that is no valid macro string when badCode is given.
inline void writeBoxFonts(const fs::path& dir, int badCode = -1) {
  writeBoxFont(dir / "ASCII.VEC", kBoxGlyph, badCode);
  writeBoxFont(dir / "OUTLINE.VEC", kLeftEdgeGlyph);
  writeBoxFont(dir / "SMALL.VEC", kBottomEdgeGlyph);
}

// Row `row` of the text cells as CP437 bytes, trailing blanks dropped.
inline std::string textRow(const Console& console, int row) {
  std::string text;
  for (int column = 0; column < console.columns; ++column)
    text.push_back(static_cast<char>(console.cell(row, column).character));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace vecfont::demo::demotest
