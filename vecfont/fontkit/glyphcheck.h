// The font checks behind `vecfont check` and `vecfont sheet`: read a .VEC file with the
// machine's own line rules, run every glyph through the machine's macro interpreter, and
// report per code what it does (advance, bounding box, run-time errors, broken glyph rules).
//
//   vecfont::tools::FontFile font = vecfont::tools::readFontFile("ASCII.VEC");
//   if (!font.problem.empty()) ...;                 // missing, unreadable, empty file
//   vecfont::tools::FontReport report = vecfont::tools::checkFont(font, 6);
//   std::cout << vecfont::tools::reportJson(report);
//   return vecfont::tools::exitCodeFor(report);     // 0 clean, 1 faults found
//
// Units: glyph units, measured at size 4 in mode 12, where one unit is one pixel. y grows
// downwards, as on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vecfont/services/machine.h"

namespace vecfont::fontkit {

// A run-time error met while drawing a glyph (or reading the font), and where it was met.
struct RunError {
  int number = 0;
  std::string message;
  std::string run;  // "mode 12 size 4", "mode 12 size 4 turned 45", "mode 13 size 4", "file"
};

// The lines of a font file as LOADFONT stores them.
struct FontFile {
  std::string name;                // the file name as given
  std::vector<std::string> lines;  // line k = glyph of code k; at most 257
  // LOADFONT would stop with this error part-way (more than 257 lines: error 9).
  std::optional<RunError> loadError;
  // Why the file could not be checked at all (missing, a folder, unreadable, zero bytes);
  // empty when the lines were read.
  std::string problem;
};

// Reads `path` through the machine's file statements (OPEN for input, EOF, LINE INPUT), so
// that line ends, NUL bytes and end-of-file bytes are taken exactly as LOADFONT takes them.
// Unlike LOADFONT it never creates, deletes or writes the file and never waits for a key.
FontFile readFontFile(const std::filesystem::path& path);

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
// MachineConfig::workLimit); a glyph that needs more has the error kWorkLimitExceeded.
FontReport checkFont(const FontFile& font, std::optional<int> maxAdvance = std::nullopt,
                     uint64_t workLimit = kToolWorkLimit);

// Where checkFont starts each glyph, in screen pixels of mode 12 and of mode 13.
inline constexpr std::array<int, 2> kCheckStart12{320, 240}, kCheckStart13{160, 100};

// The report as one JSON document (UTF-8, strings escaped), ending in a line end.
std::string reportJson(const FontReport& report);
// The report for people: one line per non-empty glyph, then the summary.
std::string reportText(const FontReport& report);
// A sorted list of codes as ranges: "0-32, 127, 129-255".
std::string codeRanges(const std::vector<int>& codes);
// 0 when the report is ok, 1 otherwise.
int exitCodeFor(const FontReport& report);

// JSON string literal of arbitrary bytes: quotes, backslashes and control bytes escaped, valid
// UTF-8 kept, any other byte replaced by U+FFFD.
std::string jsonString(std::string_view bytes);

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

// ---- sheet (sheet.cpp) ----

struct SheetOptions {
  int mode = 12;            // 12 (640x480) or 13 (320x200)
  std::optional<int> size;  // glyph size; none: the largest multiple of 4 that fits
};

struct SheetLayout {
  int size = 4;                  // the glyph size drawn
  int pitchX = 0, pitchY = 0;    // pixels from one cell to the next
  int left = 0, top = 0;         // pixels of the first cell's top left corner
  int originX = 0, originY = 0;  // a glyph's start within its cell
  int markerY = 0;               // the advance marker's row within a cell, below the glyphs
  bool cellLabels = true;        // each cell labelled; else columns and rows labelled
  bool fits = true;              // false: even size 1 overflows, cells overlap
  std::string note;              // what was chosen instead of what was asked, if anything
};

// The layout of the 8x32 grid of codes 0-255 for a font measured by `report`.
SheetLayout sheetLayout(const FontReport& report, const SheetOptions& options);

// Draws the sheet on `machine` (switched to the mode): a title line in console text, then
// per code a marker of its advance (grey, red for a faulty glyph), the glyph itself (white)
// and its code in small digits, each glyph clipped to its cell. Codes whose glyph raises an
// error keep what was drawn; a glyph that checkFont found sound is always drawn (at size 4
// when it cannot be drawn at the layout's size).
void drawSheet(Machine& machine, const FontFile& font, const FontReport& report,
               const SheetLayout& layout, int mode);

}  // namespace vecfont::fontkit
