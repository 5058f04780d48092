// The emulated BASIC machine: one object holds a program's whole run-time state (screen,
// graphics state, console, keys, files, random numbers, current directory). Statements of the
// run time are member functions named after the statement: SCREEN -> screen, DRAW -> draw,
// VARPTR$ -> varptr, INPUT$ -> input, LINE INPUT -> lineInput.
//
//   vecfont::Machine m;
//   m.screen(12);
//   m.pset(100, 100, 0);
//   m.draw("C14 S8 R10 D10 L10 U10");
//
// Every statement raises BasicError (number and message) where BASIC raises a run-time error;
// end() throws ProgramEnd. Nothing here calls exit or keeps global state.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vecfont/services/arith.h"
#include "vecfont/services/backend.h"
#include "vecfont/services/console.h"
#include "vecfont/services/errors.h"
#include "vecfont/services/files.h"
#include "vecfont/services/graphics_state.h"
#include "vecfont/services/screen.h"
#include "vecfont/services/work_budget.h"

namespace vecfont {

class Machine;
class GlyphForms;   // glyph_forms.h
struct MacroCache;  // draw_cache.h
class StrokeLog;    // strokes.h

// A live variable reference made by VARPTR$: the three bytes a macro string carries (type 2
// for a 16-bit integer or 3 for a string, then a handle, low byte first). The binding ends when
// this object is destroyed; a macro that still carries the bytes then gets error 5. A
// reference may outlive its machine (its destructor then does nothing). The variable must
// outlive the reference, as with any C++ reference: a variable destroyed while its VarRef
// lives leaves the machine a dangling binding, and a DRAW that names it is undefined.
class VarRef {
 public:
  VarRef(const VarRef&) = delete;
  VarRef& operator=(const VarRef&) = delete;
  VarRef(VarRef&& other) noexcept;
  VarRef& operator=(VarRef&&) = delete;
  ~VarRef();

  std::string_view bytes() const noexcept { return {bytes_, 3}; }
  operator std::string_view() const noexcept { return bytes(); }

 private:
  friend class Machine;
  VarRef(Machine* machine, uint16_t handle, uint8_t type) noexcept;
  Machine* machine_;
  uint16_t handle_;
  char bytes_[3];
};

// "S=" + ref
std::string operator+(std::string_view prefix, const VarRef& ref);

enum class LineStyle { Line, Box, FilledBox };

struct MachineConfig {
  // The graphics modes the display can show; SCREEN of any other raises error 5.
  std::vector<int> modes{12, 13};
  // The folder against which file names are taken, unchanged.
  std::filesystem::path directory = ".";
  // Where the screen, keys and beeps go; nullptr: no display, every key wait answered with a
  // space, beeps silent.
  Backend* backend = nullptr;
  // When set, every line the machine draws (DRAW moves, LINE and box edges) is appended here
  // as a Segment in screen pixels with its colour and clip rectangle. Not owned.
  std::vector<Segment>* segmentLog = nullptr;
  // When set, the geometry of the picture is kept here beside the pixels: lines at the pen's
  // full precision joined into polylines, filled areas and console text (strokes.h). Not owned.
  StrokeLog* strokeLog = nullptr;
  // DRAW replays a macro it has seen under the same scale and turn angle from its compiled
  // form; false: every macro is scanned afresh (the same pixels and state, slower).
  bool compiledMacros = true;
  // false: the graphics modes keep no pixels, for a run whose picture is wanted only as the
  // geometry of its logs. Lines, boxes and dots go to the logs as they would, and count the
  // same pixels against the work limit; screenBuffer().pixels stays empty. Reading a pixel
  // back is answered while nothing is drawn (0: the picture is fresh), else, as a fill (DRAW's
  // P), it throws std::logic_error: a run that reads pixels needs them.
  bool raster = true;
  // The most work one statement may do, counted as pixels written plus macro bytes scanned
  // (X included); beyond it the statement stops with error kWorkLimitExceeded. 0: no limit,
  // as for library programs; the tools and the demonstration set one.
  uint64_t workLimit = 0;
  // When set, the budget of the whole command this machine works for (work_budget.h): every
  // statement may do at most its allowance, and spends from it what it did. Not owned; it may
  // be shared by several machines of one thread.
  WorkBudget* budget = nullptr;
};

// Whether a macro may read the picture back: it holds a P (a fill), the one command that
// does. A test of its own bytes, which may say yes where no fill runs; a string it runs with X
// is not looked at (only a live VARPTR$ reference names one).
bool macroMayFill(std::string_view macro) noexcept;

// The work limit the tools and the demonstration run with. The heaviest DRAW of the
// demonstration does 336 units of work, of a shipped glyph at size 255 about 3,000; this is
// 10,000 times that and more than 100 whole-screen fills, yet a hostile macro meets it within
// a fraction of a second.
inline constexpr uint64_t kToolWorkLimit = uint64_t{1} << 25;

class Machine {
 public:
  explicit Machine(MachineConfig config = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // ---- Screen and graphics (screen.cpp, raster.cpp, draw.cpp) ----

  // SCREEN n: 0 (text 80x25), 12 (640x480x16) or 13 (320x200x256). The current mode again
  // changes nothing; a change clears the screen, removes the viewport, resets scale, turn
  // angle and flags and centres the pen. A mode the display lacks: error 5.
  void screen(int mode);
  // A canvas of width x height pixels beyond the BASIC modes, for programs that draw text into
  // pictures of their own size: 256 colours with the 256-colour default palette (0-15 the VGA
  // colours), square pixels (turns as in mode 12), the same DRAW, clipping, VIEW, PSET and
  // POINT. Like a change of mode it clears the picture to 0, removes the viewport, resets
  // scale, turn angle and flags and centres the pen; PRINT writes 8x16 cells. Each side 1 to
  // kCanvasMaxSide and at most kCanvasMaxPixels in all, else error 5 with nothing changed.
  // screenMode() is then kCanvasMode; SCREEN n leaves the canvas for mode n.
  void canvas(int width, int height);
  // CLS: in a graphics mode clears the viewport to 0, resets scale, angle and flags, centres
  // the pen in the viewport, colour 15; on the text screen clears the cells, cursor home.
  void cls();
  // PSET (x,y),c: coordinates relative to the viewport, rounded halves to even; colour c
  // becomes current (mode 12: above 15, and -1, count as 15); the pen goes to (x,y) with the
  // fraction 1/2; the pixel is set only inside the viewport. Text screen: error 5.
  void pset(double x, double y, int colour);
  // POINT(x,y): the pixel's colour, or -1 outside the viewport. Text screen: error 5.
  int point(double x, double y);
  // PSET (x,y), POINT(x,y) as one statement, the pen placement of the text routines: the pen
  // goes to (x,y) relative to the viewport with the fraction 1/2; the picture, the logs (that
  // PSET sets a pixel to its own colour: no dot) and the work stay as they are; the colour
  // becomes the pixel's (outside the viewport the highest, as PSET takes POINT's -1). Text
  // screen: error 5 as POINT raises it. Without a raster no pixel is read: the colour is 0 while
  // nothing is drawn and, on a drawn picture inside the viewport, stays as it was.
  void movePen(int16_t x, int16_t y);
  // POINT(0) and POINT(1): the pen's whole x or y relative to the viewport. Other n: error 5.
  float point(int which);
  // LINE (x1,y1)-(x2,y2),c[,B|BF]: both end points included, clipped; pen to (x2,y2).
  void line(double x1, double y1, double x2, double y2, int colour,
            LineStyle style = LineStyle::Line);
  // VIEW (x1,y1)-(x2,y2),fill,border in screen pixels (corners in any order); border -1: none.
  void view(int x1, int y1, int x2, int y2, int fill, int border);
  // VIEW alone: the whole screen, origin (0,0); the picture stays.
  void view();
  // VARPTR$: a reference to a 16-bit integer or string variable, valid while the VarRef lives.
  VarRef varptr(int16_t& variable);
  VarRef varptr(std::string& variable);
  // DRAW: runs a macro string (the graphics macro language). Clears B and N first.
  void draw(std::string_view macro);
  // DRAW glyphs[code] for each byte (its code 0..255) of `text` in turn, each its own DRAW
  // statement: the same pixels, pen, state and errors as those DRAWs. A glyph drawn before under
  // the same scale, turn angle and mode is replayed from `forms`, which must be cleared whenever
  // one of the macros changes. `glyphs` holds at least 256 macros.
  void drawGlyphs(GlyphForms& forms, const std::string* glyphs, std::string_view text);
  // The same for glyphs drawn each under a turn of their own: from forms that hold each glyph's
  // moves before the turn, so that a new turn costs no new form.
  void drawGlyphsTurned(GlyphForms& forms, const std::string* glyphs, std::string_view text);
  // What DRAW of "S=", "C=" or "TA=" and a VARPTR$ reference to a variable holding n does, without
  // the macro: B and N cleared, the scale, colour (as for PSET) or turn angle set. False, with
  // nothing done, where that DRAW raises an error (the text screen, a scale outside 1..255, a
  // turn outside -360..360, a work limit below the macro's bytes): the caller then runs the
  // macro itself for its error.
  bool setDrawScale(int n);
  bool setDrawColour(int n);
  bool setDrawTurn(int n);

  // Whether the pictures that SCREEN and canvas start from now on keep pixels, as
  // MachineConfig::raster says: for a run that learns only once the machine is made (from the
  // font it loads) whether it reads pixels back. Only on the text screen, which keeps none; in
  // a graphics mode it throws std::logic_error.
  void setRaster(bool keep);

  int screenMode() const noexcept { return screen_.mode; }
  const Screen& screenBuffer() const noexcept { return screen_; }
  const GraphicsState& graphics() const noexcept { return graphics_; }

  // ---- Console and keyboard (console.cpp) ----

  // PRINT text [;]: CP437 bytes at the cursor, then a line end unless lineEnd is false.
  void print(std::string_view text, bool lineEnd = true);
  // LOCATE row, column (from 1). Outside the grid: error 5.
  void locate(int row, int column);
  // WIDTH columns: only 80 is supported (others error 5); rows unchanged.
  void width(int columns);
  // INPUT$(count): count keys from the keyboard, typed-ahead first, not echoed.
  std::string input(int count = 1);
  // BEEP.
  void beep();

  const Console& console() const noexcept { return console_; }

  // ---- Files (files.cpp) ----

  void open(std::string_view name, OpenMode mode, int channel);
  int32_t lof(int channel);
  bool eof(int channel);
  // LINE INPUT #channel: the next line without its line end. At EOF: error 62.
  std::string lineInput(int channel);
  // The loop  WHILE NOT EOF(channel): LINE INPUT #channel, t$(k): k = k + 1: WEND  in one
  // call, by the same rules as eof() and lineInput() and with the same errors: each line goes
  // into the string `target(context, k)` names (k = 0, 1, ...), asked for before the line is
  // read, so that a target that raises (an index beyond a table) stops the loop with the lines
  // before it stored; a line that fails leaves its string as it was. Returns the number of
  // lines.
  int lineInputAll(int channel, std::string& (*target)(void* context, int index), void* context);
  // The next `atMost` bytes of the file open on `channel` (fewer at its end), read ahead but not
  // taken: EOF and LINE INPUT go on from the first of them. A failed read gives no bytes, and is
  // raised by the statement that reads there. Not open: error 52.
  std::string_view inputAhead(int channel, size_t atMost);
  // CLOSE with no channel: closes every open file.
  void close();
  // CLOSE everything but `keep`: every open file except the one on that channel, which stays
  // open where it stands.
  void closeAllBut(int keep);
  // KILL name: deletes the file; none: error 53.
  void kill(std::string_view name);
  // The device and inode of the file open on `channel` (not open: error 52).
  FileIdentity fileIdentity(int channel);
  // The KILL of a file found empty: deletes `name` only while it is still the file `found`,
  // a regular file and empty (removeIfStillEmpty). Returns whether it was deleted; a file that
  // cannot or may not be deleted is left without an error.
  bool killIfEmpty(std::string_view name, const FileIdentity& found);

  // ---- Program (program.cpp) ----

  // END: closes all files and throws ProgramEnd(exitCode). Screen mode and picture stay.
  [[noreturn]] void end(int exitCode = 0);
  // The report of an untrapped error: a line end, the message with its place, a line end,
  // all files closed. Returns the exit code 255 for main to return.
  int reportError(const BasicError& error);

  void randomize(double seed) { random_.randomize(seed); }
  float rnd() { return random_.rnd(); }
  const Random& random() const noexcept { return random_; }

  // Notes in the budget, if any, that the glyph `code` ran over the work limit, when that is
  // what `error` says: for callers that draw a glyph with draw() and know its code.
  void noteOverrun(const BasicError& error, int code) {
    if (config_.budget && error.number() == kWorkLimitExceeded) config_.budget->overran(code);
  }

  const MachineConfig& config() const noexcept { return config_; }
  Backend* backend() const noexcept { return config_.backend; }

 private:
  friend class VarRef;
  struct Binding {
    uint16_t handle;
    uint8_t type;  // 2 integer, 3 string
    void* target;
    VarRef* owner;  // the reference that ends the binding, disarmed when the machine goes
  };
  VarRef bind(uint8_t type, void* target);
  void own(uint16_t handle, VarRef* owner) noexcept;
  void unbind(uint16_t handle) noexcept;
  // The live binding a reference's bytes name, or nullptr (forged, stale).
  const Binding* resolve(std::string_view refBytes) const noexcept;
  friend struct DrawInterpreter;

  // ---- console and files internals (console.cpp, files.cpp, program.cpp) ----
  // Sets the console grid for the current mode, homes the cursor, clears the cells in mode 0.
  void resetConsole();

  // ---- graphics internals (screen.cpp, raster.cpp, draw.cpp) ----
  // A fresh picture: the mode, its size and colours, cleared, the graphics state reset, the
  // pen centred, the console fitted to it.
  void startPicture(int mode, int width, int height, int colours);
  // Error 5 (raised as `statement`) on the text screen.
  void requireGraphics(const char* statement) const;
  // A colour number as the current mode shows it: above the highest attribute, or negative
  // (-1 is 65535 to the display), it counts as the highest (15 or 255).
  uint8_t attribute(int colour) const noexcept;
  // The most the next statement may do: the work limit cut to the budget's allowance;
  // UINT64_MAX when neither bounds it.
  // (Inline: every replayed DRAW asks.)
  uint64_t workAllowance() const noexcept {
    if (config_.budget) return config_.budget->allowance(config_.workLimit);
    return config_.workLimit ? config_.workLimit : UINT64_MAX;
  }
  // Counts what a statement did against the budget, if any.
  void spendWork(uint64_t work) noexcept {
    if (config_.budget) config_.budget->spend(work);
  }
  // Scale and turn angle to none, B and N off.
  void resetMacroState() noexcept;
  // What every DRAW does first: B and N off, no fill of this statement to remember.
  void startSetting() noexcept;
  // DRAW of glyphs[code] from its steps in `forms`, as that DRAW would; false, nothing done,
  // where the steps do not cover the glyph or could meet an error (the caller runs DRAW).
  bool drawSteps(GlyphForms& forms, const std::string* glyphs, unsigned char code);
  // DRAW glyphs[code]; one that runs over the work limit is noted in the budget, if any.
  void drawGlyph(const std::string* glyphs, unsigned char code);
  // The pen to the centre of the viewport, fraction 1/2.
  void centrePen() noexcept;
  // The pen to (x,y) relative to the viewport, fraction 1/2.
  void setPen(int16_t x, int16_t y) noexcept;
  // The turn matrix of g for `degrees` in the current mode (pixel width over height of 13).
  void setTurn(GraphicsState& g, int degrees) const noexcept;
  // A line between two points relative to the viewport, clipped, recorded when logging.
  // Returns the pixels set.
  int stroke(int x0, int y0, int x1, int y1, uint8_t colour);
  // The same line into the stroke log (which must be set), its ends placed by their fractions
  // in 1/256 pixel.
  void logStroke(int x0, int y0, uint8_t fx0, uint8_t fy0, int x1, int y1, uint8_t fx1, uint8_t fy1,
                 uint8_t colour);
  // The fill of DRAW's P: from the pen, paint up to border, within the viewport. Returns the
  // pixels painted.
  size_t paintFromPen(uint8_t paint, uint8_t border);
  // A fill from the screen pixel (x,y) within the viewport; skips one that would repaint the
  // area of the last fill unchanged (valid while lastFill_ is).
  size_t fillAt(int x, int y, uint8_t paint, uint8_t border);
  std::vector<uint64_t> fillVisited_;
  std::vector<uint32_t> fillSeeds_;
  std::vector<PixelRun> fillRuns_;  // the rows the last fill painted, for the stroke log
  // The last fill of the running DRAW and its colours; fillVisited_ holds its area. Cleared
  // when a DRAW starts and whenever it draws a line.
  struct {
    bool valid = false;
    uint8_t paint = 0, border = 0;
  } lastFill_;
  // Without a raster: whether anything was drawn on the picture since it began.
  bool inked_ = false;
  // The attribute of the screen pixel (x,y), which lies on the screen; without a raster as
  // MachineConfig::raster says.
  int pixelAt(int x, int y) const;
  // Compiled glyph macros (draw_cache.h), made with the first graphics mode; nullptr while
  // MachineConfig::compiledMacros is off.
  std::shared_ptr<MacroCache> macroCache_;

  MachineConfig config_;
  Screen screen_;
  GraphicsState graphics_;
  Console console_;
  std::array<FileChannel, 16> channels_{};
  // The read-ahead buffer of the last channel closed, for the next one opened: a program that
  // reads file after file allocates it once.
  std::vector<char> spareReadAhead_;
  Random random_;
  std::vector<Binding> bindings_;
  uint16_t nextHandle_ = 1;
};

}  // namespace vecfont
