// The toolbox's text routines as data: their names, their numeric parameters in order and the
// call itself, for everything that picks one by value (the tool, the workshop, the
// demonstration's pages, measuring).
//
//   const vecfont::TextRoutineInfo* r = vecfont::findTextRoutine("circtext");
//   std::array<int16_t, vecfont::kMaxRoutineNumbers> v{320, 240, 8, 11};
//   r->call(tb, "around", v);  // v holds the numbers CIRCTEXT wrote back
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "vecfont/toolbox/vecfont.h"

namespace vecfont {

// The most numeric parameters a text routine takes.
inline constexpr size_t kMaxRoutineNumbers = 6;

enum class TextRoutine { Outtext, Circtext, Sintext, Xouttext };

struct TextRoutineInfo {
  TextRoutine routine;
  std::string_view name;  // lower case, as a command line or a page names it: "outtext"
  std::string_view help;  // one line: what it draws and its parameters
  std::vector<std::string_view> numbers;  // upper case, in call order: "X", "Y", "SIZE" ...
  // Calls the routine with v[0..numbers.size()) as its variables; they hold what it wrote
  // back afterwards. Raises what the routine raises.
  void (*call)(Toolbox& tb, std::string_view text, std::array<int16_t, kMaxRoutineNumbers>& v);
};

// OUTTEXT, CIRCTEXT, SINTEXT and XOUTTEXT, in the order of TextRoutine.
const std::vector<TextRoutineInfo>& textRoutines();

// The routine of that name (lower case), or null.
const TextRoutineInfo* findTextRoutine(std::string_view name);

// The entry of `routine`.
const TextRoutineInfo& textRoutine(TextRoutine routine);

}  // namespace vecfont
