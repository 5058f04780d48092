// The table of the text routines.
#include "vecfont/toolbox/routines.h"

namespace vecfont {

// Builds the one table through which a text routine can be picked by name or by enum value and
// then called. Each entry's lambda spreads a fixed array of numbers over the routine's parameters;
// the slots are int16_t variables, so they bind by reference and whatever the routine writes back
// lands in the caller's array. Lookup by value works by position, so the rows must stand in the
// order of the enum.
const std::vector<TextRoutineInfo>& textRoutines() {
  using Numbers = std::array<int16_t, kMaxRoutineNumbers>;
  // Built on the first call and never changed, so the pointers and references the lookups hand out
  // stay valid.
  static const std::vector<TextRoutineInfo> table = {
      {TextRoutine::Outtext,
       "outtext",
       "straight text: OUTTEXT TEXT X Y SIZE COLOUR ANGLE",
       {"X", "Y", "SIZE", "COLOUR", "ANGLE"},
       [](Toolbox& tb, std::string_view text, Numbers& v) {
         OUTTEXT(tb, text, v[0], v[1], v[2], v[3], v[4]);
       }},
      {TextRoutine::Circtext,
       "circtext",
       "text around a circle: CIRCTEXT TEXT X Y SIZE COLOUR",
       {"X", "Y", "SIZE", "COLOUR"},
       [](Toolbox& tb, std::string_view text, Numbers& v) {
         CIRCTEXT(tb, text, v[0], v[1], v[2], v[3]);
       }},
      {TextRoutine::Sintext,
       "sintext",
       "text along a sine wave: SINTEXT TEXT X Y SIZE COLOUR HEIGHT WIDTH (HEIGHT: wave "
       "divisor, 0 means 5; WIDTH: largest turn in degrees, 0 means 50)",
       {"X", "Y", "SIZE", "COLOUR", "HEIGHT", "WIDTH"},
       [](Toolbox& tb, std::string_view text, Numbers& v) {
         SINTEXT(tb, text, v[0], v[1], v[2], v[3], v[4], v[5]);
       }},
      {TextRoutine::Xouttext,
       "xouttext",
       "text with an effect: XOUTTEXT TEXT X Y SIZE COLOUR ANGLE EFFECT (1 bold, 2 shadowed, "
       "3 rounded, 4 random colours, 0 and 5..255 plain)",
       {"X", "Y", "SIZE", "COLOUR", "ANGLE", "EFFECT"},
       [](Toolbox& tb, std::string_view text, Numbers& v) {
         XOUTTEXT(tb, text, v[0], v[1], v[2], v[3], v[4], v[5]);
       }},
  };
  return table;
}

const TextRoutineInfo* findTextRoutine(std::string_view name) {
  for (const TextRoutineInfo& routine : textRoutines())
    if (routine.name == name) return &routine;
  return nullptr;
}

const TextRoutineInfo& textRoutine(TextRoutine routine) {
  // The enumerator is the row number: Sintext is 2 and picks the third row.
  return textRoutines()[static_cast<size_t>(routine)];
}

}  // namespace vecfont
