// The compiled form of DRAW macros, private to draw.cpp: a macro that a font draws over and
// over is scanned once per scale, turn angle and mode, and afterwards replayed as its lines.
//
// A compiled macro holds the lines (and fills) the plain interpreter drew, with their end
// points in 1/256 pixel either relative to the pen at the start or absolute (after an M x,y),
// and the state it left: pen, colour, scale, turn, flags. Replaying adds the start pen and
// draws the same lines; so that it raises nothing, it is used only when every point it reaches
// lies within 16 bits, and macros with variable references (read at the moment), X, or more
// lines than an entry holds always run through the plain interpreter.
#pragma once

#include <array>
#include <cstdint>

namespace vecfont {

struct CompiledOp {
  enum Kind : uint8_t { Line, Fill };
  int32_t x0, y0, x1, y1;  // 1/256 pixel; Fill: the pen at x1, y1
  int16_t colour;          // Line: attribute, or -1 for the colour current at the start
  uint8_t paint, border;   // Fill
  Kind kind;
  uint8_t relative;  // bit 0: (x0,y0) relative to the start pen; bit 1: (x1,y1)
};

struct alignas(64) CompiledMacro {
  static constexpr int kMaxText = 128, kMaxOps = 40;
  enum State : uint8_t { Empty, Compiled, Plain };

  // The key: where the bytes are and what they are, and the state they were compiled for.
  const char* data = nullptr;
  uint16_t size = 0;
  uint8_t mode = 0;
  State state = Empty;
  int16_t scale = 0;
  int16_t turnDegrees = 0;
  bool turnSet = false;

  // What the macro leaves. End pen relative to the start pen unless endAbsolute.
  bool endAbsolute = false, changesTurn = false, endBlind = false, endNoUpdate = false;
  int16_t endColour = -1;  // -1: unchanged
  int16_t endScale = 0, endTurnDegrees = 0;
  int32_t endX = 0, endY = 0;
  // The range of every relative point a move reaches (its target), for the 16-bit check.
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool anyRelative = false;

  uint8_t opCount = 0;
  std::array<char, kMaxText> text;
  std::array<CompiledOp, kMaxOps> ops;
};

// Four-way set-associative by the bytes' address, size and the scale and turn they run under;
// a miss replaces the way of its set used least recently.
struct MacroCache {
  static constexpr int kSets = 64, kWays = 4;
  std::array<std::array<CompiledMacro, kWays>, kSets> sets;
  std::array<std::array<uint32_t, kWays>, kSets> lastUse{};  // clock of each way's last use
  uint32_t clock = 0;
};

}  // namespace vecfont
