// The compiled form of DRAW macros, private to draw.cpp: a macro that a font draws over and
// over is scanned once per scale, turn angle and mode, and afterwards replayed as its lines.
//
// A compiled macro holds the lines (and fills) the plain interpreter drew, with their end
// points in 1/256 pixel either relative to the pen at the start or absolute (after an M x,y),
// and the state it left: pen, colour, scale, turn, flags. Replaying adds the start pen and
// draws the same lines; so that it raises nothing, it is used only when every point it reaches
// lies within 16 bits, and macros with variable references (read at the moment), X, or more
// lines than an entry holds always run through the plain interpreter. A macro of lines alone
// in one colour is also held as polylines, or, when its points lie on whole pixels, as the
// walks of its lines; within the viewport it is drawn from them after one box test.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "vecfont/services/glyph_forms.h"
#include "vecfont/services/graphics_state.h"

namespace vecfont {

struct CompiledOp {
  enum Kind : uint8_t { Line, Fill };
  int32_t x0, y0, x1, y1;  // 1/256 pixel; Fill: the pen at x1, y1
  int16_t colour;          // Line: attribute, or -1 for the colour current at the start
  uint8_t paint, border;   // Fill
  Kind kind;
  uint8_t relative;  // bit 0: (x0,y0) relative to the start pen; bit 1: (x1,y1)
};

// A point of a polyline, 1/256 pixel relative to the pen at the start: with `joined` it ends a
// line from the point before it; without, it starts a polyline. In a shape whose points all lie
// on whole pixels from the start (no turn, or a turn by a right angle), each point is instead
// the step in whole pixels from the one before it (the first from the start).
struct GlyphPoint {
  int32_t x, y;
  bool joined;
};

// A line of a compiled macro in whole pixels on a screen of a known stride: from the pixel the
// line before it ended on (the start pen's for the first), `move` bytes to its first pixel, then
// the walk of drawLineOn: n steps of stepMajor bytes, and a step of stepMinor wherever the
// error term, which starts at n and grows by twoM a step, reaches 2n. A horizontal line of
// kSpanAtLeast pixels or more is written as one span: n is then minus its steps.
struct CompiledLine {
  int32_t move, stepMajor, stepMinor, n, twoM;
};

// The scale, turn and mode a macro runs under, as one number: what a compiled form depends on.
inline uint32_t drawStateKey(const GraphicsState& g, int mode) noexcept {
  return static_cast<uint32_t>(g.scale) | static_cast<uint32_t>(g.turnDegrees + 512) << 8 |
         static_cast<uint32_t>(g.turnSet) << 18 | static_cast<uint32_t>(mode) << 19;
}

// Every field is set by the compile that fills an entry; none is initialised before, so that
// the pages of entries never used are never touched.
struct alignas(64) CompiledMacro {
  static constexpr int kMaxText = 128, kMaxOps = 40, kMaxPoints = 48;
  enum State : uint8_t { Compiled, Plain };

  // The key: where the bytes are and what they are, and the state they were compiled for
  // (drawStateKey).
  const char* data;
  uint16_t size;
  State state;  // Plain: the scan raised an error or drew more than an entry holds
  uint32_t stateKey;

  // What the macro leaves. End pen relative to the start pen unless endAbsolute.
  bool endAbsolute, changesTurn, endBlind, endNoUpdate;
  int16_t endColour;  // -1: unchanged
  int16_t endScale, endTurnDegrees;
  int32_t endX, endY;
  // The range of every relative point a move reaches (its target) and of the start, for the
  // 16-bit check and the one clipping test of a macro of plain lines.
  int32_t minX, maxX, minY, maxY;

  // The most pixels the lines may set: for lines with both ends in one frame one more than
  // their longer axis, and one more again for the rounding of their ends; for a line from a
  // relative point to an absolute one none is known (mixedLines counts them).
  uint32_t lineWork;
  uint8_t mixedLines;
  uint8_t opCount, fills;  // ops, and how many of them are fills
  bool plainLines;         // lines only, every point relative
  uint32_t hits;           // replays since it was compiled
  // A macro of plain lines all in one colour (lineColour, -1 for the colour current at the
  // start) also in a form for the replay within the viewport (`polylines`): when every point
  // lies on a whole pixel from the start (`whole`), lineCount CompiledLines for a screen
  // `stride` bytes a row; otherwise pointCount GlyphPoints.
  bool polylines;
  bool whole;
  uint8_t pointCount, lineCount;
  int16_t lineColour;
  int32_t stride;
  std::array<char, kMaxText> text;
  union {
    std::array<GlyphPoint, kMaxPoints> points;
    std::array<CompiledLine, kMaxOps> lines;
  };
  std::array<CompiledOp, kMaxOps> ops;
};

// Four-way set-associative by a key of the bytes' address, size and the scale, turn and mode
// they run under; the policy is in draw.cpp. A compile replaces the way of its set used least
// recently; the credit counts whether compiles were replayed before they were replaced, and
// the ghosts remember the macros that missed once. 1,024 entries (about 2 MB, of which only
// the entries compiled are ever touched): a font at two or three sizes and a hundred turns.
struct MacroCache {
  static constexpr int kSetBits = 8, kSets = 1 << kSetBits, kWays = 4, kGhosts = 8;
  static constexpr int kCreditMost = 64, kCreditLeast = -32, kRecoverEvery = 256;
  // A compile costs about a scan more than the scan it replaces; it pays once it is replayed
  // this often.
  static constexpr uint32_t kPaysAfter = 2;
  // What a lookup reads, in one cache line.
  struct alignas(64) Set {
    std::array<uint64_t, kWays> tags;     // each way's key; 0: empty
    std::array<uint32_t, kWays> lastUse;  // clock of each way's last use
  };
  struct Ghosts {
    std::array<uint64_t, kGhosts> keys;  // keys that missed once
    uint32_t next;
  };

  // The compiled entry of the macro under this state (drawStateKey), or nullptr.
  const CompiledMacro* find(std::string_view macro, uint32_t state);
  // The way a missed macro is to be compiled into, or nullptr to scan it as it is.
  CompiledMacro* admit(std::string_view macro, uint32_t state);

  // What the machine's configuration says for the picture in hand, set whenever one starts
  // (the raster may change between pictures): no segment or stroke log and pixels to draw on
  // (lines may be drawn straight onto them); a work limit or budget to count against.
  bool plainRaster = false, bounded = true;
  std::array<Set, kSets> sets{};
  std::array<Ghosts, kSets> ghosts{};
  int32_t credit = 0;  // first replays of compiles less compiles evicted without one
  uint32_t idleMisses = 0;
  uint32_t clock = 0;
  std::array<std::array<CompiledMacro, kWays>, kSets> ways;  // uninitialised until compiled
};

// A glyph of a font under one scale, turn and mode (glyph_forms.h): its lines, 1/256 pixel
// relative to the pen at the start; so that replaying them raises nothing and needs no clipping
// test of its own, the box of every point it reaches (the start included) and the most work
// it can do as a DRAW. Glyphs that set colour, scale or turn, fill, run X or read references,
// move to an absolute point, or raise an error are drawn by DRAW itself (Scan).
// The lines as polylines of GlyphPoint, as a compiled macro holds them.
struct GlyphShape {
  // Unknown, then Seen once drawn from its steps or by DRAW: a glyph is compiled when it is
  // drawn a second time under the same scale, turn and mode, so that a text drawn once costs
  // no compile.
  enum State : uint8_t { Unknown, Seen, Lines, Scan };
  State state = Unknown;
  bool endBlind = false, endNoUpdate = false;  // the flags the glyph leaves
  bool whole = false;                          // points as whole-pixel steps
  uint32_t first = 0, count = 0;               // its points in Form::points
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  int32_t endX = 0, endY = 0;  // the pen afterwards, relative
  uint64_t work = 0;           // the most work a replay does: bytes and pixels
};

struct GlyphForms::Form {
  int mode = 0, scale = 0, turnDegrees = 0;
  bool turnSet = false;
  uint64_t lastUse = 0;
  std::array<GlyphShape, 256> glyphs{};
  std::vector<GlyphPoint> points;
};

// A glyph of a font under any scale and turn (glyph_forms.h): its moves as steps in the
// glyph's own units, each scaled and turned when it is drawn as DRAW scales and turns a move.
// For texts whose turn changes from glyph to glyph, and for a glyph's first time under a scale
// and turn. Glyphs that draw other than lines from relative
// moves in the current colour, or set colour, scale or turn, are drawn by DRAW itself (Scan).
struct GlyphStep {
  int32_t dx, dy;
  bool blind, noUpdate;  // B or N before the move
};
struct StepShape {
  enum State : uint8_t { Unknown, Steps, Scan };
  State state = Unknown;
  bool endBlind = false, endNoUpdate = false;
  uint32_t first = 0, count = 0;  // its steps in StepForm::steps
  uint32_t bytes = 0;             // the macro's length, the work of scanning it
  // The box of every point it reaches, its start included, in its own units: with the scale,
  // the turn and the rounding of each step, a bound on its box under any of them.
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  int32_t reach = 0;  // the furthest of them from the start along either axis
  // Over the moves that draw: the sum of their longer axes, in its own units, for a bound on the
  // pixels they set.
  uint64_t length = 0;
};

struct GlyphForms::StepForm {
  std::array<StepShape, 256> glyphs{};
  std::vector<GlyphStep> steps;
};

}  // namespace vecfont
