// The demonstration program: a fixed script of pages that shows every toolbox routine.
//
//   vecfont::ScriptedKeys keys("   ");                  // three pages, then spaces
//   vecfont::Machine machine({.directory = "fonts", .backend = &keys});
//   int exitCode = vecfont::demo::run(machine);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vecfont/services/machine.h"
#include "vecfont/toolbox/vecfont.h"

namespace vecfont::demo {

// Runs the whole script on `machine` (fonts are looked up in its directory, keys come from its
// back end) and returns the program's exit code: 0 after END, 1 after a font that could not be
// loaded, 255 after an untrapped run-time error (reported on the machine's console), or the
// code of a ProgramEnd thrown by the back end (3: scripted keys ran out).
int run(Machine& machine);

// The number of key waits of a run that is not ended early: eleven page prompts and the last
// key of the closing animation.
inline constexpr int kKeyWaits = 12;

// WAITKEY: draws the key prompt at (2,465) in the current font, reads one key and ends the
// program (text screen, 80 columns, cleared; exit code 0) when it is Escape.
void WAITKEY(Toolbox& tb);

// NEWPAGE mode: WAITKEY, SCREEN mode, CLS.
void NEWPAGE(Toolbox& tb, int mode);

// The title line of page 1 as the program holds it: each byte is the shown character's code
// exclusive-or its position in the line, counted from 1.
std::string_view scrambledTitleLine();

// Restores a scrambled line in place: byte i (from 1) becomes its code exclusive-or i.
void unscramble(std::string& line);

// ---- The closing animation's arithmetic, in single precision as the scene computes it ----

// The path of one letter: growth factor f and position (x, y), reset for every letter.
struct Flight {
  float f = 1.0f, x = 649.0f, y = 479.0f;
  int16_t size = 0;  // INT(f) after the last step: the scale of the copies, in quarters

  // One of the 41 steps: f grows by 1.09, size is INT(f), x moves to d + (x / 1.06 - 0.4)
  // and y to y / 1.07, every intermediate value a single.
  void step(int16_t d);
  // The landing point: x and y stored into integers (nearest, halves to even).
  int16_t landingX() const;
  int16_t landingY() const;
};

inline constexpr int16_t kFirstShift = -3;  // d of the first letter
inline constexpr int kFlightSteps = 41;     // turn angle 0, 9, ... 360

// The shift of the next letter's path: d + 3.5, stored into an integer.
int16_t nextShift(int16_t d);

// The closing scene: "that's all." flies in letter by letter, "see you..." is written in the
// outline font, one key, then the text screen and END (exit code 0).
[[noreturn]] void closingAnimation(Toolbox& tb);

}  // namespace vecfont::demo
