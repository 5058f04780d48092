// The font checks: the rule scanner, and every glyph run through the machine's macro
// interpreter to measure what it does. Units: glyph units, measured at size 4 in mode 12,
// where one unit is one pixel; y grows downwards, as on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vecfont/fontkit/glyphcheck_reader.h"
#include "vecfont/services/machine.h"

namespace vecfont::fontkit {

// The rule breaks of a glyph: the commands a glyph must not use, in order of first use, each
// once. "S" scale, "C" colour, "TA" turn angle, "A" quarter-turn angle, "M" a move to an
// absolute screen point. Found by scanning the macro with the macro language's own token
// rules (case-insensitive letters, blanks and tabs skipped, numbers as signs and digits or "="
// and a variable reference).
std::vector<std::string> forbiddenCommands(std::string_view macro);

// Further rule breaks found by drawing: "dy" the glyph ends off its start line, "max-advance"
// its x advance exceeds the bound given to checkFont.
inline constexpr std::string_view kBreakOffLine = "dy";
inline constexpr std::string_view kBreakTooWide = "max-advance";

struct GlyphReport {
  int code = 0;
  bool empty = true;                          // nothing but blanks and tabs
  bool lineFeeds = false;                     // the line holds LF bytes (a file with LF ends)
  std::optional<RunError> error;              // the first run-time error of any run
  std::vector<std::string> breaks;            // forbiddenCommands, then "dy", "max-advance"
  std::optional<std::array<int, 2>> advance;  // end pen minus start; none after an error
  std::optional<std::array<int, 4>> bbox;     // pixels set, [x0, y0, x1, y1] inclusive,
                                              // relative to the start; none if nothing drawn
  bool faulty() const noexcept { return error.has_value() || !breaks.empty(); }
};

struct FontSummary {
  int lines = 0;                              // codes defined by the file
  int glyphs = 0;                             // codes with a non-empty line
  std::vector<int> empty;                     // codes with an empty line
  std::vector<int> errors;                    // codes whose glyph raised a run-time error
  std::vector<int> breaking;                  // codes whose glyph breaks a rule
  std::optional<std::array<int, 2>> advance;  // smallest and largest x advance of the glyphs
  std::optional<std::array<int, 2>> height;   // smallest and largest bbox height
  std::optional<std::array<int, 4>> bbox;     // union of the bounding boxes
};

struct FontReport {
  std::string file;
  std::vector<GlyphReport> glyphs;  // one per line, code = line number
  std::optional<RunError> loadError;
  std::optional<int> maxAdvance;
  FontSummary summary;
  bool ok() const noexcept;  // no load error, no glyph error, no rule break
};

// Runs every glyph of `font` on fresh machines: in mode 12 at size 4 from a fixed start
// (advance and bounding box are measured there), turned by 90 and by 45 degrees, and in mode
// 13; each run starts from a cleared screen and reset graphics state. `maxAdvance` bounds the
// x advance (a larger one is the break "max-advance"). Each DRAW may do `workLimit` work (see
// MachineConfig::workLimit), and all of them together at most what `budget` allows when one is
// given (work_budget.h: the glyphs that run over are noted in it); a glyph that needs more has
// the error kWorkLimitExceeded.
FontReport checkFont(const FontFile& font, std::optional<int> maxAdvance = std::nullopt,
                     uint64_t workLimit = kToolWorkLimit, WorkBudget* budget = nullptr);

// Where checkFont starts each glyph, in screen pixels of mode 12 and of mode 13.
inline constexpr std::array<int, 2> kCheckStart12{320, 240}, kCheckStart13{160, 100};

// 0 when the report is ok, 1 otherwise.
int exitCodeFor(const FontReport& report);

// Draws one glyph as OUTTEXT draws a one-character text: the pen set at (x, y) without
// changing the picture, then "s=", "c=" and "ta=" with variable references, then the glyph.
// Errors of the machine (BasicError) pass through.
class GlyphPen {
 public:
  explicit GlyphPen(Machine& machine);
  GlyphPen(const GlyphPen&) = delete;
  GlyphPen& operator=(const GlyphPen&) = delete;

  void draw(int x, int y, std::string_view glyph, int size, int colour, int angle);

 private:
  Machine& machine_;
  int16_t size_ = 4, colour_ = 15, angle_ = 0;
  VarRef sizeRef_, colourRef_, angleRef_;
  std::string sizeMacro_, colourMacro_, angleMacro_;
};

}  // namespace vecfont::fontkit
