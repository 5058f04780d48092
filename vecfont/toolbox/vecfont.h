// The vector text toolbox: a font of DRAW macro strings in GLYPHTABLE, loaded by LOADFONT and
// drawn by OUTTEXT (straight), CIRCTEXT (around a circle), SINTEXT (along a sine wave) and
// XOUTTEXT (bold, shadowed, rounded, random colours).
//
//   #include "vecfont/toolbox/vecfont.h"
//   vecfont::Machine machine;
//   vecfont::Toolbox tb(machine);       // GLYPHTABLE starts with 257 empty entries
//   vecfont::LOADFONT(tb, "ASCII.VEC");
//   machine.screen(12);
//   int16_t x = 100, y = 100, size = 8, colour = 14, angle = 0;
//   vecfont::OUTTEXT(tb, "Hello", x, y, size, colour, angle);  // variables: written back
//   vecfont::OUTTEXT(tb, "again", -1, -1, 8, 14, 0);           // constants: temporary copies
//
// Every numeric argument is by reference, as in BASIC: an int16_t variable is written back
// where the routine says so; a constant or expression is a copy for that one call. Failures
// are BasicError run-time errors raised by the machine's statements.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vecfont/services/glyph_forms.h"
#include "vecfont/services/machine.h"

namespace vecfont {

// A by-reference 16-bit integer argument: binds a caller's int16_t variable, or holds its own
// copy of a constant or expression. Built in place as a parameter; never copied.
class IntArg {
 public:
  IntArg(int16_t& variable) noexcept : target_(&variable) {}  // NOLINT: implicit by design
  // A constant outside -32768..32767: error 6 "Overflow", as BASIC gives when such a value is
  // stored in an integer.
  IntArg(int value) : copy_(checked(value)), target_(&copy_) {}  // NOLINT
  IntArg(const IntArg&) = delete;
  IntArg& operator=(const IntArg&) = delete;

  operator int16_t() const noexcept { return *target_; }  // NOLINT
  int16_t get() const noexcept { return *target_; }
  void set(int16_t value) noexcept { *target_ = value; }
  // The variable itself, for VARPTR$ and for passing on to another routine by reference.
  int16_t& ref() noexcept { return *target_; }

 private:
  static int16_t checked(int value) {
    if (value < INT16_MIN || value > INT16_MAX) raiseError(kOverflow);
    return static_cast<int16_t>(value);
  }
  int16_t copy_ = 0;
  int16_t* target_;
};

struct Toolbox;

// GLYPHTABLE: 257 glyph macro strings, indices 0 to 256, all empty at creation. Of the BASIC
// routines only LOADFONT writes it; a C++ program may assign a whole table made by
// GlyphTable::of or readFont (fontkit/readfont.h). The table also holds the compiled forms the
// text routines draw its glyphs from. A copy shares the entries and the forms with the table
// it was made from, so copying costs no string copies and no compile; the first write to an
// entry gives the writer entries of its own and forms made afresh.
class GlyphTable {
 public:
  static constexpr int kLowerBound = 0, kUpperBound = 256;
  GlyphTable() : entries_(std::make_shared<Entries>()), forms_(std::make_shared<GlyphForms>()) {}
  // (No moves: a copy is as cheap, and leaves no table without entries.)
  GlyphTable(const GlyphTable&) = default;
  GlyphTable& operator=(const GlyphTable&) = default;

  // A table whose entry k is glyphs[k], the rest empty. More than 257 glyphs: error 9.
  static GlyphTable of(const std::vector<std::string>& glyphs);
  // Entry `index`; outside 0..256: error 9 "Subscript out of range".
  const std::string& operator[](int index) const;
  // DRAW of the glyph of each byte of `text` in turn on `m`, each its own DRAW statement, from
  // the compiled forms where they apply (Machine::drawGlyphs).
  void draw(Machine& m, std::string_view text) const;
  // The same for a text whose glyphs are drawn each under a turn of its own
  // (Machine::drawGlyphsTurned).
  void drawTurned(Machine& m, std::string_view text) const;
  // Whether the glyph of a byte of `text` may fill, and so read the picture back (macroMayFill).
  bool mayFill(std::string_view text) const;
  // How many glyphs, over the scales and turns drawn so far, are drawn from compiled forms.
  size_t compiledGlyphs() const noexcept { return forms_ ? forms_->compiled() : 0; }

 private:
  friend void LOADFONT(Toolbox& tb, const std::string& fileName);
  friend void takeLoadedLines(Toolbox& tb, int count, std::string bytes);
  friend bool takeRecentLoad(Toolbox& tb, std::string_view bytes);
  // Write access to an entry; counts as a write (the compiled forms are forgotten).
  std::string& entry(int index);
  using Entries = std::array<std::string, kUpperBound + 1>;
  std::shared_ptr<Entries> entries_;  // shared with copies until one is written
  // Compiled from entries_, shared with the copies that share them.
  mutable std::shared_ptr<GlyphForms> forms_;
};

// A table a LOADFONT left, with how many of its entries the file gave and, when the load read
// a file short enough to keep, the file's bytes.
struct RecentLoad {
  GlyphTable table;
  int lines = 0;
  std::string bytes;
};

// The program-wide state of the toolbox: the machine it draws on, and GLYPHTABLE.
struct Toolbox {
  explicit Toolbox(Machine& m) noexcept : machine(m) {}
  Machine& machine;
  GlyphTable GLYPHTABLE;

  // LOADFONT's own: the tables the last loads left (sharing entries and compiled forms with
  // them), so that a font loaded again to the same entries takes that table, compiled forms
  // and all, instead of compiling its glyphs anew (and a file of the same bytes is not even
  // split into lines); and the lines of the file being read.
  static constexpr size_t kRecentFonts = 4;
  // The longest file whose bytes a load keeps, in bytes.
  static constexpr size_t kKeptFontBytes = 256 * 1024;
  std::vector<RecentLoad> recentFonts;
  std::vector<std::string> fontLines;
};

// LOADFONT name: reads a .VEC file (line k = glyph of code k, at most 257 lines) into
// GLYPHTABLE entries 0..m-1; entries m..256 keep what they held. The name is taken as given,
// relative to the machine's folder, on channel 1, which must be free. A missing or empty file:
// a message on the console, one key, end of the program (ProgramEnd with exit code 1); the
// file is never created to test for it, and an empty one is deleted. More than 257 lines:
// error 9 after 257 are stored. Other file errors as the file statements raise them. No file
// is left open, on return or on an error.
void LOADFONT(Toolbox& tb, const std::string& fileName);

// OUTTEXT text, x, y, size, colour, angle: x or y of -1 means the pen's (written back); size
// 0 means 4 (written back); angle in degrees, -360..360, counter-clockwise.
void OUTTEXT(Toolbox& tb, std::string_view text, IntArg x, IntArg y, IntArg size, IntArg colour,
             IntArg angle);

// CIRCTEXT text, x, y, size, colour: each glyph turned by a further 355/length degrees.
void CIRCTEXT(Toolbox& tb, std::string_view text, IntArg x, IntArg y, IntArg size, IntArg colour);

// SINTEXT text, x, y, size, colour, divisor (0 means 5), largest turn (0 means 50): glyph i
// turned by SIN(i / divisor) * largest turn.
void SINTEXT(Toolbox& tb, std::string_view text, IntArg x, IntArg y, IntArg size, IntArg colour,
             IntArg divisor, IntArg largestTurn);

// XOUTTEXT text, x, y, size, colour, angle, effect: 1 bold, 2 shadowed, 3 rounded, 4 random
// colours; 0 and 5..255 plain; outside 0..255 error 5.
void XOUTTEXT(Toolbox& tb, std::string_view text, IntArg x, IntArg y, IntArg size, IntArg colour,
              IntArg angle, IntArg effect);

}  // namespace vecfont
