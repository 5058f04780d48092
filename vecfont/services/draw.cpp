// DRAW: the graphics macro language. A scanner over the macro's bytes and one dispatch on the
// command letter; X nests through a fixed stack of frames, so nothing recurses or allocates.
// A macro seen before under the same scale, turn angle and mode is replayed from the lines the
// same scanner recorded the first time (draw_cache.h); MachineConfig::compiledMacros = false
// leaves only the scanner.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vecfont/services/draw_cache.h"
#include "vecfont/services/glyph_forms.h"
#include "vecfont/services/machine.h"
#include "vecfont/services/raster.h"
#include "vecfont/services/strokes.h"

namespace vecfont {

namespace {

// How many macros an X may run inside one another; one more is error 5.
constexpr int kMaxNesting = 32;

constexpr bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
constexpr bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// The nearest whole number, halves to even, for |v| < 2^51: adding 1.5*2^52 leaves no bits
// below the unit, and the addition rounds to nearest-even as every IEEE operation does.
inline int64_t roundToEven(double v) {
  constexpr double kShift = 6755399441055744.0;        // 1.5 * 2^52
  return static_cast<int64_t>((v + kShift) - kShift);  // (no -ffast-math: kept as written)
}

// Puts the pen at (x, y) in 1/256 pixel: its whole pixel and the fraction below it.
inline void placePen(GraphicsState& g, int32_t x, int32_t y) {
  g.penX = static_cast<int16_t>(x >> 8);
  g.penY = static_cast<int16_t>(y >> 8);
  g.penFracX = static_cast<uint8_t>(x & 255);
  g.penFracY = static_cast<uint8_t>(y & 255);
}

// Makes polylines of points in 1/256 pixel into whole-pixel steps (GlyphPoint) when every
// point lies on a whole pixel from the start, and says whether it did: (x + pen) >> 8 is then
// x / 256 + (pen >> 8) exactly, for every pen.
bool toWholeSteps(GlyphPoint* first, GlyphPoint* last) {
  for (const GlyphPoint* point = first; point != last; ++point)
    if (((point->x | point->y) & 255) != 0) return false;
  int32_t x = 0, y = 0;
  for (GlyphPoint* point = first; point != last; ++point) {
    const int32_t px = point->x >> 8, py = point->y >> 8;
    point->x = px - x, point->y = py - y;
    x = px, y = py;
  }
  return true;
}

// Draws polylines (GlyphPoint, whole-pixel steps when `whole`) from the pen at (bx, by), in
// 1/256 pixel on the screen, for a caller that knows every point lies on the screen: the pixels
// drawLine sets, with nothing clipped or checked.
[[gnu::always_inline]] inline void drawPolylines(uint8_t* pixels, ptrdiff_t stride,
                                                 const GlyphPoint* point, const GlyphPoint* last,
                                                 bool whole, int32_t bx, int32_t by,
                                                 uint8_t colour) {
  if (whole) {
    uint8_t* p = pixels + (by >> 8) * stride + (bx >> 8);
    for (; point != last; ++point)
      if (point->joined)
        drawLineOn(p, stride, point->x, point->y, colour);
      else
        p += point->y * stride + point->x;
    return;
  }
  uint8_t* p = pixels;
  int x0 = 0, y0 = 0;
  for (; point != last; ++point) {
    const int x1 = (point->x + bx) >> 8, y1 = (point->y + by) >> 8;
    if (point->joined)
      drawLineOn(p, stride, x1 - x0, y1 - y0, colour);
    else
      p = pixels + y1 * stride + x1;
    x0 = x1, y0 = y1;
  }
}

// Whole-pixel polylines (toWholeSteps) as CompiledLines for a screen `stride` bytes a row, each
// the walk drawLineOn makes of its step. Returns how many.
int compileLines(const GlyphPoint* point, const GlyphPoint* last, ptrdiff_t stride,
                 CompiledLine* lines) {
  int count = 0;
  ptrdiff_t move = 0;
  for (; point != last; ++point) {
    const int dx = point->x, dy = point->y;
    if (!point->joined) {
      move += dy * stride + dx;
      continue;
    }
    const int adx = std::abs(dx), ady = std::abs(dy);
    const ptrdiff_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -stride : stride;
    const bool xMajor = adx >= ady;
    CompiledLine& line = lines[count++];
    line.move = static_cast<int32_t>(move);
    line.stepMajor = static_cast<int32_t>(xMajor ? sx : sy);
    line.stepMinor = static_cast<int32_t>(xMajor ? sy : sx);
    line.n = xMajor ? adx : ady;
    line.twoM = 2 * (xMajor ? ady : adx);
    if (dy == 0 && adx >= kSpanAtLeast) line.n = -adx;
    move = 0;
  }
  return count;
}

// Draws CompiledLines from the pixel `p`, for a caller that knows every pixel lies on the
// screen they were compiled for.
[[gnu::always_inline]] inline void drawCompiledLines(uint8_t* p, const CompiledLine* line,
                                                     const CompiledLine* last, uint8_t colour) {
  for (; line != last; ++line) {
    p += line->move;
    const ptrdiff_t stepMajor = line->stepMajor;
    if (line->n < 0) {
      const ptrdiff_t steps = -line->n;
      std::memset(stepMajor < 0 ? p - steps : p, colour, static_cast<size_t>(steps) + 1);
      p += stepMajor * steps;
      continue;
    }
    walkLine(p, line->n, line->n, line->twoM, 2 * line->n, stepMajor, line->stepMinor, colour);
  }
}

// Collects what a macro draws while it compiles: its lines and fills with their points in 1/256
// pixel, relative to the start pen (0,0 with fraction 0 in the scratch state) until the pen
// stands on an absolute point; into an entry's fixed array of ops, or into a vector. The box of
// the relative points holds the start (0,0).
struct Recorder {
  CompiledMacro* fixed = nullptr;           // ops into fixed->ops, at most kMaxOps
  std::vector<CompiledOp>* open = nullptr;  // or into this, unbounded
  // Every move also as its step from the pen, with its flags (compiled without a turn, so
  // that the step is the scaled distance before any turn).
  std::vector<GlyphStep>* steps = nullptr;
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool penAbsolute = false;
  bool full = false;  // more ops than an entry holds

  void point(int32_t x, int32_t y, bool absolute) {
    if (absolute) return;
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  bool filled = false;  // a fill was met
  CompiledOp* add() {
    if (open) return &open->emplace_back();
    if (!fixed) return nullptr;  // recording steps alone
    if (fixed->opCount == CompiledMacro::kMaxOps) {
      full = true;
      return nullptr;
    }
    return &fixed->ops[fixed->opCount++];
  }
  // A move of the scratch pen g to the 1/256-pixel point (x, y).
  void move(const GraphicsState& g, int32_t x, int32_t y, bool toAbsolute) {
    const bool targetAbsolute = toAbsolute || penAbsolute;
    point(x, y, targetAbsolute);
    if (steps)
      steps->push_back({(x - ((int32_t{g.penX} << 8) + g.penFracX)) >> 8,
                        (y - ((int32_t{g.penY} << 8) + g.penFracY)) >> 8, g.blind, g.noUpdate});
    if (!g.blind) {
      if (CompiledOp* op = add())
        *op = {(int32_t{g.penX} << 8) + g.penFracX,
               (int32_t{g.penY} << 8) + g.penFracY,
               x,
               y,
               static_cast<int16_t>(g.colour),
               0,
               0,
               CompiledOp::Line,
               static_cast<uint8_t>((penAbsolute ? 0 : 1) | (targetAbsolute ? 0 : 2))};
    }
    if (!g.noUpdate) penAbsolute = targetAbsolute;
  }
  void fill(const GraphicsState& g, uint8_t paint, uint8_t border) {
    filled = true;
    if (CompiledOp* op = add()) {
      const int32_t x = (int32_t{g.penX} << 8) + g.penFracX,
                    y = (int32_t{g.penY} << 8) + g.penFracY;
      *op = {x,
             y,
             x,
             y,
             0,
             paint,
             border,
             CompiledOp::Fill,
             static_cast<uint8_t>(penAbsolute ? 0 : 3)};
    }
  }
};

}  // namespace

struct DrawInterpreter {
  // (A constructor, not aggregate initialisation, so that the frames stay uninitialised.)
  DrawInterpreter(Machine& machine, GraphicsState& state) : m(machine), g(state) {}
  Machine& m;
  GraphicsState& g;
  const char* p = nullptr;    // next byte of the macro being run
  const char* end = nullptr;  // its end
  struct Frame {
    const char* p;
    const char* end;
  };
  std::array<Frame, kMaxNesting> outer;  // the macros that an X left, innermost last
  int depth = 0;
  Recorder* recorder = nullptr;  // compiling: record the lines instead of drawing them
  const char* start = nullptr;   // the first byte of the macro DRAW was given
  // What the statement may still do: pixels written plus macro bytes scanned. Below 0 it
  // stops with kWorkLimitExceeded.
  int64_t workLeft = INT64_MAX;

  // Where the statement stopped: the bytes of DRAW's own macro read so far. Inside a string
  // run by X it is the place in DRAW's own macro just after that X, since that is where the
  // caller can find and mend it; the inner string may be shared by many macros.
  int position() const noexcept {
    const char* at = depth == 0 ? p : outer[0].p;
    return static_cast<int>(at - start);
  }

  void spend(int64_t work) {
    workLeft -= work;
    if (workLeft < 0) fail(kWorkLimitExceeded);
  }

  [[noreturn]] static void fail(int number) { raiseError(number, "DRAW"); }

  [[gnu::always_inline]] void skipBlanks() {
    while (p != end && isBlank(*p)) ++p;
  }

  // The value of a VARPTR$ reference to an integer at p (3 bytes). Forged or stale: error 5;
  // a string's: error 13.
  int32_t integerReference() {
    if (end - p < 3) fail(kIllegalFunctionCall);
    const Machine::Binding* b = m.resolve({p, 3});
    if (!b) fail(kIllegalFunctionCall);
    if (b->type != 2) fail(kTypeMismatch);
    p += 3;
    return *static_cast<const int16_t*>(b->target);
  }

  // A number: signs, then 1..4 digits (a fifth only as the macro's last), or "=" and a
  // reference; blanks anywhere inside; one ";" after it skipped. Returns false, value
  // untouched, when the number is left out (a ";" in its place is skipped). Error 6 beyond
  // -32768..32767.
  [[gnu::always_inline]] bool number(int32_t& value) {
    skipBlanks();
    if (p == end) return false;
    // The usual case, up to four digits not followed by more, without the general loop.
    const char* q = p;
    int32_t v = 0;
    int digits = 0;
    for (; q != end && digits < 4 && isDigit(*q); ++q, ++digits) v = v * 10 + (*q - '0');
    if (digits) {
      while (q != end && isBlank(*q)) ++q;
      if (q == end || !isDigit(*q)) {
        p = q != end && *q == ';' ? q + 1 : q;
        value = v;
        return true;
      }
    }
    return generalNumber(value);
  }

  // Every form of a number, at p (not at the end).
  bool generalNumber(int32_t& value) {
    if (*p == ';') {
      ++p;
      return false;
    }
    if (!(*p == '+' || *p == '-' || *p == '=' || isDigit(*p))) return false;
    bool negative = false;
    while (p != end && (*p == '+' || *p == '-' || isBlank(*p))) {
      if (*p == '-') negative = !negative;
      ++p;
    }
    int32_t v = 0;
    if (p != end && *p == '=') {
      ++p;
      v = integerReference();
    } else {
      int digits = 0;
      for (; p != end && (isDigit(*p) || isBlank(*p)); ++p) {
        if (isBlank(*p)) continue;
        if (digits == 5) fail(kIllegalFunctionCall);
        v = v * 10 + (*p - '0');
        ++digits;
      }
      if (digits == 0) fail(kIllegalFunctionCall);
      if (digits == 5 && p != end) fail(kIllegalFunctionCall);
    }
    if (negative) v = -v;
    if (v < -32768 || v > 32767) fail(kOverflow);
    skipBlanks();
    if (p != end && *p == ';') ++p;
    value = v;
    return true;
  }

  [[gnu::always_inline]] int32_t numberOr(int32_t fallback) {
    int32_t v = fallback;
    number(v);
    return v;
  }

  int32_t requiredNumber() {
    int32_t v = 0;
    if (!number(v)) fail(kIllegalFunctionCall);
    return v;
  }

  void comma() {
    skipBlanks();
    if (p == end || *p != ',') fail(kIllegalFunctionCall);
    ++p;
  }

  // The end of a move to the point (nx, ny) + fraction: a line unless B, the pen there
  // unless N; both flags then clear.
  // The move is complete (line drawn, pen moved) before the work limit can stop the statement.
  [[gnu::always_inline]] void finishMove(int32_t nx, int32_t ny, uint8_t fx, uint8_t fy,
                                         bool absolute = false) {
    int pixels = 0;
    if (recorder)
      recorder->move(g, (nx << 8) + fx, (ny << 8) + fy, absolute);
    else if (!g.blind) {
      pixels = m.stroke(g.penX, g.penY, nx, ny, static_cast<uint8_t>(g.colour));
      if (m.config_.strokeLog) [[unlikely]]
        m.logStroke(g.penX, g.penY, g.penFracX, g.penFracY, nx, ny, fx, fy,
                    static_cast<uint8_t>(g.colour));
    }
    if (!g.noUpdate) {
      g.penX = static_cast<int16_t>(nx);
      g.penY = static_cast<int16_t>(ny);
      g.penFracX = fx;
      g.penFracY = fy;
    }
    g.blind = g.noUpdate = false;
    if (pixels) {
      m.lastFill_.valid = false;
      spend(pixels);
    }
  }

  // A relative move by (dx, dy): scaled (d*S/4, toward zero), turned to the nearest 1/256
  // pixel, added to the pen with its fraction. A pen pushed beyond -32768..32767: error 6,
  // nothing drawn.
  void moveBy(int32_t dx, int32_t dy) {
    if (g.scale) {
      dx = dx * g.scale / 4;
      dy = dy * g.scale / 4;
    }
    if (!g.turnSet) {
      const int32_t nx = g.penX + dx, ny = g.penY + dy;
      if (nx < -32768 || nx > 32767 || ny < -32768 || ny > 32767) fail(kOverflow);
      finishMove(nx, ny, g.penFracX, g.penFracY);
      return;
    }
    // |dx|, |dy| <= 32767*255/4, so the turned components stay far below 2^51 and round
    // exactly; exact halves of 1/256 go to the even neighbour.
    const int64_t tx =
        (int64_t{g.penX} << 8) + g.penFracX + roundToEven(dx * g.turnXX + dy * g.turnXY);
    const int64_t ty =
        (int64_t{g.penY} << 8) + g.penFracY + roundToEven(dx * g.turnYX + dy * g.turnYY);
    const int64_t nx = tx >> 8, ny = ty >> 8;
    if (nx < -32768 || nx > 32767 || ny < -32768 || ny > 32767) fail(kOverflow);
    finishMove(static_cast<int32_t>(nx), static_cast<int32_t>(ny), static_cast<uint8_t>(tx & 255),
               static_cast<uint8_t>(ty & 255));
  }

  [[gnu::always_inline]] static inline bool replay(Machine& m, const CompiledMacro& c);
  // replay where the polylines do not apply; (bx, by) the start pen.
  [[gnu::noinline]] static bool replayAnyway(Machine& m, const CompiledMacro& c, int32_t bx,
                                             int32_t by);
  // DRAW by the scanner alone.
  [[gnu::noinline]] static void scanStatement(Machine& m, std::string_view macro);
  [[gnu::always_inline]] static inline void finishReplay(Machine& m, const CompiledMacro& c,
                                                         int32_t bx, int32_t by);
  // Returns the pixels its fills painted.
  static uint64_t replayOps(Machine& m, const CompiledMacro& c, int32_t bx, int32_t by);
  static void compile(Machine& m, std::string_view macro, CompiledMacro& c);
  // The state a compile scans in: `live` with the pen at (0,0) and fraction 0, the colour
  // unknown (-1), no B or N.
  static GraphicsState scratchOf(const GraphicsState& live) {
    GraphicsState scratch = live;
    scratch.penX = scratch.penY = 0;
    scratch.penFracX = scratch.penFracY = 0;
    scratch.colour = -1;
    scratch.blind = scratch.noUpdate = false;
    return scratch;
  }
  // Scans `macro` in `scratch` into `recorder`, drawing nothing; false when it raises an error.
  static bool scan(Machine& m, std::string_view macro, GraphicsState& scratch, Recorder& recorder) {
    DrawInterpreter interpreter(m, scratch);
    interpreter.recorder = &recorder;
    try {
      interpreter.run(macro);
    } catch (const BasicError&) {
      return false;
    }
    return true;
  }
  static void compileGlyph(Machine& m, std::string_view macro, GlyphForms::Form& form,
                           GlyphShape& shape);
  [[gnu::always_inline]] static inline bool replayGlyph(Machine& m, const GlyphForms::Form& form,
                                                        const GlyphShape& shape);
  static void compileSteps(Machine& m, std::string_view macro, GlyphForms::StepForm& form,
                           StepShape& shape);
  static void formFromSteps(const Machine& m, const GlyphForms::StepForm& steps,
                            const StepShape& from, GlyphForms::Form& form, GlyphShape& shape);
  static bool replaySteps(Machine& m, GlyphForms& forms, const GlyphForms::StepForm& form,
                          const StepShape& shape);
  enum class StepsFit { Inside, Clipped, Unknown };
  static StepsFit stepsFit(const GraphicsState& g, const StepShape& shape, uint64_t allowance);
  template <bool kClipped>
  static void replayStepsAtOnce(Machine& m, const GlyphForms::StepForm& form,
                                const StepShape& shape);

  void run(std::string_view macro) {
    p = start = macro.data();
    end = p + macro.size();
    for (;;) {
      skipBlanks();
      if (p == end) {
        if (depth == 0) return;
        --depth;
        p = outer[depth].p;
        end = outer[depth].end;
        continue;
      }
      switch (upper(*p++)) {
        case 'U': moveBy(0, -numberOr(1)); break;  // up n
        case 'D': moveBy(0, numberOr(1)); break;   // down n
        case 'L': moveBy(-numberOr(1), 0); break;  // left n
        case 'R': moveBy(numberOr(1), 0); break;   // right n
        case 'E': {                                // up and right n
          int32_t n = numberOr(1);
          moveBy(n, -n);
          break;
        }
        case 'F': {  // down and right n
          int32_t n = numberOr(1);
          moveBy(n, n);
          break;
        }
        case 'G': {  // down and left n
          int32_t n = numberOr(1);
          moveBy(-n, n);
          break;
        }
        case 'H': {  // up and left n
          int32_t n = numberOr(1);
          moveBy(-n, -n);
          break;
        }
        case 'M': {  // M x,y to the point; M +x,y or -x,y by the distance
          skipBlanks();
          const bool relative = p != end && (*p == '+' || *p == '-');
          int32_t x = numberOr(0);
          comma();
          int32_t y = numberOr(0);
          if (relative)
            moveBy(x, y);
          else
            finishMove(x, y, 128, 128, true);  // a point: fraction 1/2, neither scaled nor turned
          break;
        }
        case 'B': g.blind = true; break;     // the next move draws nothing
        case 'N': g.noUpdate = true; break;  // the next move leaves the pen
        case 'A': {                          // turn angle 90*n, n 0..3
          int32_t n = requiredNumber();
          if (n < 0 || n > 3) fail(kIllegalFunctionCall);
          m.setTurn(g, 90 * n);
          break;
        }
        case 'T': {  // TA n: turn angle n degrees, -360..360
          skipBlanks();
          if (p == end || upper(*p) != 'A') fail(kIllegalFunctionCall);
          ++p;
          int32_t n = numberOr(0);
          if (n < -360 || n > 360) fail(kIllegalFunctionCall);
          m.setTurn(g, n);
          break;
        }
        case 'C': g.colour = m.attribute(requiredNumber()); break;  // colour, as for PSET
        case 'S': {                                                 // scale n/4, n 1..255
          int32_t n = requiredNumber();
          if (n < 1 || n > 255) fail(kIllegalFunctionCall);
          g.scale = n;
          break;
        }
        case 'P': {  // P p,b: fill from the pen in p up to border b (colours as for PSET)
          int32_t paint = numberOr(0);
          comma();
          int32_t border = numberOr(0);
          if (recorder)
            recorder->fill(g, m.attribute(paint), m.attribute(border));
          else
            spend(static_cast<int64_t>(m.paintFromPen(m.attribute(paint), m.attribute(border))));
          break;
        }
        case 'X': {  // run the referenced string
          skipBlanks();
          if (end - p < 3) fail(kIllegalFunctionCall);
          const Machine::Binding* b = m.resolve({p, 3});
          if (!b) fail(kIllegalFunctionCall);
          if (b->type != 3) fail(kTypeMismatch);
          p += 3;
          skipBlanks();
          if (p != end && *p == ';') ++p;
          if (depth == kMaxNesting) fail(kIllegalFunctionCall);
          const std::string& s = *static_cast<const std::string*>(b->target);
          spend(static_cast<int64_t>(
              s.size()));  // before the string runs (X's own bytes are counted with their macro)
          outer[depth++] = {p, end};
          p = s.data();
          end = p + s.size();
          break;
        }
        default: fail(kIllegalFunctionCall);  // no command letter, or a stray character
      }
    }
  }
};

namespace {

// Whether a macro may be compiled: without variable references or X, whose values and strings
// are read at the moment they run.
bool compilable(std::string_view macro) {
  for (char c : macro)
    if (c == '=' || c == 'X' || c == 'x') return false;
  return true;
}

// The steps a scan with neither scale nor turn records (DrawInterpreter::compileSteps) for a
// macro of relative moves, B and N in the forms fonts write: numbers of up to four digits with
// their signs and a ';', blanks between the commands. A scanner of its own, as the glyphs of a
// font are read once each and the general one pays for what these forms never need.
struct QuickSteps {
  const char* p;
  const char* end;

  [[gnu::always_inline]] void skipBlanks() {
    while (p != end && isBlank(*p)) ++p;
  }
  // Up to four digits from p (a digit), as a value; false for a fifth.
  [[gnu::always_inline]] bool digits(int32_t& value) {
    // One digit, the most a font writes, and no other.
    if (end - p >= 2 && !isDigit(p[1])) {
      value = *p++ - '0';
      return true;
    }
    int32_t v = 0;
    for (int count = 0; p != end && isDigit(*p); ++p) {
      if (++count > 4) return false;
      v = v * 10 + (*p - '0');
    }
    value = v;
    return true;
  }
  // A number as DrawInterpreter::number reads it, or `fallback` where none is given; false for
  // the forms it leaves to the general scan.
  [[gnu::always_inline]] bool number(int32_t& value, int32_t fallback) {
    skipBlanks();
    if (p == end) {
      value = fallback;
      return true;
    }
    if (isDigit(*p)) {
      // Blanks after the digits are taken, and a ';' after them; a digit after them is not
      // this form.
      if (!digits(value)) return false;
      skipBlanks();
      if (p != end && isDigit(*p)) return false;
      if (p != end && *p == ';') ++p;
      return true;
    }
    if (*p == '+' || *p == '-') {
      bool negative = false;
      for (; p != end && (*p == '+' || *p == '-'); ++p) negative ^= *p == '-';
      // (Blanks among the signs or the digits are another form.)
      if (p == end || !isDigit(*p) || !digits(value)) return false;
      if (p != end && isBlank(*p)) return false;
      if (p != end && *p == ';') ++p;
      if (negative) value = -value;
      return true;
    }
    if (*p == '=') return false;
    if (*p == ';') ++p;
    value = fallback;
    return true;
  }

  // Appends the macro's steps to `steps` and sets the B and N it leaves; false, with steps left
  // behind, for a macro that holds anything else (another command, another form of number, a
  // pen beyond 16 bits), which the general scan then decides.
  bool run(std::vector<GlyphStep>& steps, bool& endBlind, bool& endNoUpdate) {
    // The direction of each of U D L R E F G H, by its letter; 0 for the other letters.
    static constexpr std::array<int8_t, 26> kX = [] {
      std::array<int8_t, 26> x{};
      x['E' - 'A'] = x['F' - 'A'] = x['R' - 'A'] = 1;
      x['G' - 'A'] = x['H' - 'A'] = x['L' - 'A'] = -1;
      return x;
    }();
    static constexpr std::array<int8_t, 26> kY = [] {
      std::array<int8_t, 26> y{};
      y['D' - 'A'] = y['F' - 'A'] = y['G' - 'A'] = 1;
      y['E' - 'A'] = y['H' - 'A'] = y['U' - 'A'] = -1;
      return y;
    }();
    int32_t x = 0, y = 0;
    bool blind = false, noUpdate = false;
    for (;;) {
      skipBlanks();
      if (p == end) break;
      const char command = upper(*p++);
      int32_t dx = 0, dy = 0;
      if (command == 'B') {
        blind = true;
        continue;
      }
      if (command == 'N') {
        noUpdate = true;
        continue;
      }
      if (command == 'M') {
        skipBlanks();
        if (p == end || (*p != '+' && *p != '-') || !number(dx, 0)) return false;
        skipBlanks();
        if (p == end || *p != ',') return false;
        ++p;
        if (!number(dy, 0)) return false;
      } else {
        const unsigned letter = static_cast<unsigned char>(command) - 'A';
        if (letter >= 26 || (kX[letter] == 0 && kY[letter] == 0)) return false;
        int32_t n;
        if (!number(n, 1)) return false;
        dx = kX[letter] * n;
        dy = kY[letter] * n;
      }
      const int32_t nx = x + dx, ny = y + dy;
      if (nx < -32768 || nx > 32767 || ny < -32768 || ny > 32767) return false;
      steps.push_back({dx, dy, blind, noUpdate});
      if (!noUpdate) x = nx, y = ny;
      blind = noUpdate = false;
    }
    endBlind = blind;
    endNoUpdate = noUpdate;
    return true;
  }
};

bool quickSteps(std::string_view macro, std::vector<GlyphStep>& steps, bool& endBlind,
                bool& endNoUpdate) {
  QuickSteps scanner{macro.data(), macro.data() + macro.size()};
  return scanner.run(steps, endBlind, endNoUpdate);
}

// Whether n bytes agree, 8 at a time (n is short: a glyph's length).
inline bool sameBytes(const char* a, const char* b, size_t n) {
  if (n < 8) {
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  uint64_t x, y, differ = 0;
  for (size_t i = 0; i + 8 <= n; i += 8) {
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    differ |= x ^ y;
  }
  std::memcpy(&x, a + n - 8, 8);  // the last 8, overlapping
  std::memcpy(&y, b + n - 8, 8);
  return (differ | (x ^ y)) == 0;
}

// The cache key of a macro under the state it runs in (drawStateKey): where its bytes are, how
// many, and the state; its top bits choose the set. Never 0, which marks an empty way.
inline uint64_t keyOf(std::string_view macro, uint32_t state) {
  uint64_t h = reinterpret_cast<uintptr_t>(macro.data());
  h ^= macro.size() * 0x9E3779B97F4A7C15u ^ uint64_t { state } << 24;
  h *= 0xFF51AFD7ED558CCDu;
  return h | 1;
}

}  // namespace

// Replays the ops of a compiled macro in general: fills, absolute points, the segment log, the
// stroke log (each line's points at full precision; fillAt logs each fill's area).
uint64_t DrawInterpreter::replayOps(Machine& m, const CompiledMacro& c, int32_t bx, int32_t by) {
  GraphicsState& g = m.graphics_;
  const Viewport& v = g.viewport;
  Screen& screen = m.screen_;
  std::vector<Segment>* log = m.config_.segmentLog;
  StrokeLog* strokes = m.config_.strokeLog;
  const int32_t ox = v.left, oy = v.top;
  uint64_t painted = 0;
  for (const CompiledOp *op = c.ops.data(), *last = op + c.opCount; op != last; ++op) {
    // Relative points get the start pen added: masks instead of branches.
    const int32_t from = -static_cast<int32_t>(op->relative & 1);
    const int32_t to = -static_cast<int32_t>(op->relative >> 1 & 1);
    const int32_t x1 = ((op->x1 + (bx & to)) >> 8) + ox, y1 = ((op->y1 + (by & to)) >> 8) + oy;
    if (op->kind == CompiledOp::Fill) {
      painted += m.fillAt(x1, y1, op->paint, op->border);
      continue;
    }
    const int32_t x0 = ((op->x0 + (bx & from)) >> 8) + ox, y0 = ((op->y0 + (by & from)) >> 8) + oy;
    const uint8_t colour = static_cast<uint8_t>(op->colour < 0 ? g.colour : op->colour);
    if (drawOrCountLine(screen, v, x0, y0, x1, y1, colour)) m.lastFill_.valid = false;
    m.inked_ = true;
    if (log) log->push_back({x0, y0, x1, y1, colour, v});
    if (strokes)
      strokes->line(op->x0 + (bx & from) + (ox << 8), op->y0 + (by & from) + (oy << 8),
                    op->x1 + (bx & to) + (ox << 8), op->y1 + (by & to) + (oy << 8), colour, v);
  }
  return painted;
}

// Replays a compiled macro from the pen: false (nothing done) when a point would leave the
// 16-bit range, or the work limit could be reached, so that the plain interpreter raises the
// error at its place.
inline bool DrawInterpreter::replay(Machine& m, const CompiledMacro& c) {
  GraphicsState& g = m.graphics_;
  const int32_t bx = (int32_t{g.penX} << 8) + g.penFracX, by = (int32_t{g.penY} << 8) + g.penFracY;
  const Viewport& v = g.viewport;
  if (c.polylines && m.macroCache_->plainRaster) {
    // The usual glyph: one box test, which also keeps every point within 16 bits of the origin
    // (the viewport lies on the screen), then its polylines with nothing clipped.
    const int32_t bxo = bx + (v.left << 8), byo = by + (v.top << 8);
    if (((bxo + c.minX) >> 8) >= v.left && ((bxo + c.maxX) >> 8) <= v.right &&
        ((byo + c.minY) >> 8) >= v.top && ((byo + c.maxY) >> 8) <= v.bottom) {
      if (m.macroCache_->bounded) [[unlikely]] {
        // As below, for lines only.
        const uint64_t side =
            static_cast<uint64_t>(std::max(v.right - v.left, v.bottom - v.top)) + 1;
        const uint64_t work = c.size + std::min<uint64_t>(c.lineWork, c.opCount * side);
        if (work > m.workAllowance()) return false;
        m.spendWork(work);
      }
      const uint8_t colour = static_cast<uint8_t>(c.lineColour < 0 ? g.colour : c.lineColour);
      const Screen& screen = m.screen_;
      if (!c.whole) {
        drawPolylines(m.screen_.pixels.data(), screen.width, c.points.data(),
                      c.points.data() + c.pointCount, false, bxo, byo, colour);
        finishReplay(m, c, bx, by);
        return true;
      }
      if (screen.width == c.stride) {
        drawCompiledLines(m.screen_.pixels.data() + (byo >> 8) * c.stride + (bxo >> 8),
                          c.lines.data(), c.lines.data() + c.lineCount, colour);
        finishReplay(m, c, bx, by);
        return true;
      }
    }
  }
  return replayAnyway(m, c, bx, by);
}

bool DrawInterpreter::replayAnyway(Machine& m, const CompiledMacro& c, int32_t bx, int32_t by) {
  GraphicsState& g = m.graphics_;
  const Viewport& v = g.viewport;
  constexpr int32_t lo = -32768 * 256, hi = 32767 * 256 + 255;
  if (bx + c.minX < lo || bx + c.maxX > hi || by + c.minY < lo || by + c.maxY > hi) return false;
  // A clipped line sets at most one pixel per column or row of the viewport, a fill at most
  // each of its pixels once.
  const uint64_t w = static_cast<uint64_t>(v.right - v.left + 1),
                 h = static_cast<uint64_t>(v.bottom - v.top + 1);
  const uint64_t lineWork =
      std::min<uint64_t>(c.lineWork, static_cast<uint64_t>(c.opCount - c.fills) * std::max(w, h)) +
      uint64_t{c.mixedLines} * std::max(w, h);
  if (const uint64_t limit = m.workAllowance(); limit != UINT64_MAX) {
    const uint64_t most = c.size + lineWork + uint64_t{c.fills} * w * h;
    if (most > limit) return false;
  }
  Screen& screen = m.screen_;
  const int32_t ox = v.left, oy = v.top;
  if (c.plainLines && m.macroCache_->plainRaster) {
    // The usual glyph: lines only, every point relative to the pen. (With no fill in this
    // DRAW, the last fill's memory is not needed again.)
    const int32_t bxo = bx + (ox << 8), byo = by + (oy << 8);
    const CompiledOp *op = c.ops.data(), *last = op + c.opCount;
    if (((bxo + c.minX) >> 8) >= v.left && ((bxo + c.maxX) >> 8) <= v.right &&
        ((byo + c.minY) >> 8) >= v.top && ((byo + c.maxY) >> 8) <= v.bottom) {
      // Every point within the viewport: one test for the whole macro, no line clipped.
      // A line that starts where the last one ended goes on from its last pixel.
      uint8_t* const pixels = screen.pixels.data();
      const ptrdiff_t stride = screen.width;
      uint8_t* p = pixels;
      int32_t endX = INT32_MIN, endY = 0;
      for (; op != last; ++op) {
        const int x0 = (op->x0 + bxo) >> 8, y0 = (op->y0 + byo) >> 8;
        const int x1 = (op->x1 + bxo) >> 8, y1 = (op->y1 + byo) >> 8;
        if (x0 != endX || y0 != endY) p = pixels + y0 * stride + x0;
        drawLineOn(p, stride, x1 - x0, y1 - y0,
                   static_cast<uint8_t>(op->colour < 0 ? g.colour : op->colour));
        endX = x1, endY = y1;
      }
    } else {
      for (; op != last; ++op)
        drawLine(screen, v, (op->x0 + bxo) >> 8, (op->y0 + byo) >> 8, (op->x1 + bxo) >> 8,
                 (op->y1 + byo) >> 8, static_cast<uint8_t>(op->colour < 0 ? g.colour : op->colour));
    }
  } else {
    m.spendWork(replayOps(m, c, bx, by));
  }
  m.spendWork(c.size + lineWork);
  finishReplay(m, c, bx, by);
  return true;
}

// The state a replayed macro leaves: pen, colour, scale, turn, flags; (bx, by) the start pen.
inline void DrawInterpreter::finishReplay(Machine& m, const CompiledMacro& c, int32_t bx,
                                          int32_t by) {
  GraphicsState& g = m.graphics_;
  const int32_t ex = c.endX + (c.endAbsolute ? 0 : bx), ey = c.endY + (c.endAbsolute ? 0 : by);
  placePen(g, ex, ey);
  if (c.endColour >= 0) g.colour = c.endColour;
  g.scale = c.endScale;
  if (c.changesTurn) [[unlikely]]
    m.setTurn(g, c.endTurnDegrees);
  g.blind = c.endBlind;
  g.noUpdate = c.endNoUpdate;
}

// Scans the macro into `c` under the current scale, turn and mode, drawing nothing. A macro
// that raises an error, or draws more than an entry holds, is marked Plain.
void DrawInterpreter::compile(Machine& m, std::string_view macro, CompiledMacro& c) {
  const GraphicsState& live = m.graphics_;
  c.data = macro.data();
  c.size = static_cast<uint16_t>(macro.size());
  c.stateKey = drawStateKey(live, m.screen_.mode);
  std::memcpy(c.text.data(), macro.data(), macro.size());
  c.opCount = 0;
  c.fills = 0;
  c.lineWork = 0;
  c.mixedLines = 0;
  c.hits = 0;
  c.polylines = false;
  c.state = CompiledMacro::Plain;

  GraphicsState scratch = scratchOf(live);
  Recorder recorder{.fixed = &c};
  if (!scan(m, macro, scratch, recorder)) return;
  if (recorder.full) return;
  c.minX = recorder.minX, c.maxX = recorder.maxX, c.minY = recorder.minY, c.maxY = recorder.maxY;
  c.plainLines = true;
  uint64_t lineWork = 0;
  for (int i = 0; i < c.opCount; ++i) {
    const CompiledOp& op = c.ops[i];
    if (op.kind == CompiledOp::Line && (op.relative == 0 || op.relative == 3))
      lineWork +=
          static_cast<uint64_t>(
              std::max(std::abs(int64_t{op.x1} - op.x0), std::abs(int64_t{op.y1} - op.y0)) >> 8) +
          2;
    else if (op.kind == CompiledOp::Line)
      ++c.mixedLines;
    c.fills += c.ops[i].kind == CompiledOp::Fill;
    c.plainLines &= c.ops[i].kind == CompiledOp::Line && c.ops[i].relative == 3;
  }
  c.lineWork = static_cast<uint32_t>(std::min<uint64_t>(lineWork, UINT32_MAX));
  c.endAbsolute = recorder.penAbsolute;
  c.endX = (int32_t{scratch.penX} << 8) + scratch.penFracX;
  c.endY = (int32_t{scratch.penY} << 8) + scratch.penFracY;
  c.endColour = static_cast<int16_t>(scratch.colour);
  c.endScale = static_cast<int16_t>(scratch.scale);
  c.changesTurn = scratch.turnSet != live.turnSet || scratch.turnDegrees != live.turnDegrees;
  c.endTurnDegrees = static_cast<int16_t>(scratch.turnDegrees);
  c.endBlind = scratch.blind;
  c.endNoUpdate = scratch.noUpdate;
  c.state = CompiledMacro::Compiled;
  if (!c.plainLines) return;
  // The polylines: a new one wherever a line does not start where the one before it ended.
  std::array<GlyphPoint, CompiledMacro::kMaxPoints> polylines;
  int points = 0;
  for (int i = 0; i < c.opCount; ++i) {
    const CompiledOp& op = c.ops[i];
    const bool goesOn = i > 0 && c.ops[i - 1].x1 == op.x0 && c.ops[i - 1].y1 == op.y0;
    if (op.colour != c.ops[0].colour || points + (goesOn ? 1 : 2) > CompiledMacro::kMaxPoints)
      return;
    if (!goesOn) polylines[points++] = {op.x0, op.y0, false};
    polylines[points++] = {op.x1, op.y1, true};
  }
  c.whole = toWholeSteps(polylines.data(), polylines.data() + points);
  c.stride = m.screen_.width;
  if (c.whole) {
    c.lineCount = static_cast<uint8_t>(
        compileLines(polylines.data(), polylines.data() + points, c.stride, c.lines.data()));
  } else {
    c.points = polylines;
    c.pointCount = static_cast<uint8_t>(points);
  }
  c.lineColour = c.opCount ? c.ops[0].colour : int16_t{-1};
  c.polylines = true;
}

// The cache's policy (draw_cache.h): a hit replays. A miss compiles and replays while
// compiles have been paying off (compiled macros were replayed twice before they were
// replaced); once they stop paying, only a macro that misses a second time is compiled (one-off
// strings cost no compile), and once they keep failing, none (a working set larger than the
// cache does not thrash it: the cache keeps what it holds). Macros with references or X never
// enter it.
// The bytes are compared every time: a macro's string may have been written in place since.
inline const CompiledMacro* MacroCache::find(std::string_view macro, uint32_t state) {
  const uint64_t key = keyOf(macro, state);
  const size_t index = static_cast<size_t>(key >> (64 - kSetBits));
  Set& set = sets[index];
  for (int way = 0; way < kWays; ++way) {
    if (set.tags[way] != key) continue;
    CompiledMacro& c = ways[index][way];
    if (c.data != macro.data() || c.size != macro.size() || c.stateKey != state ||
        !sameBytes(c.text.data(), macro.data(), macro.size()))
      continue;
    set.lastUse[way] = ++clock;
    if (c.hits < kPaysAfter && ++c.hits == kPaysAfter && credit < kCreditMost) ++credit;
    return &c;
  }
  return nullptr;
}

CompiledMacro* MacroCache::admit(std::string_view macro, uint32_t state) {
  if (credit < kCreditLeast) {
    // Compiling has not paid lately: the cache keeps what it holds, and misses slowly restore
    // the credit so that a new working set gets in.
    if (++idleMisses % kRecoverEvery == 0) ++credit;
    return nullptr;
  }
  if (!compilable(macro)) return nullptr;
  const uint64_t key = keyOf(macro, state);
  Set& set = sets[static_cast<size_t>(key >> (64 - kSetBits))];
  // While compiles pay, a macro is compiled at its first miss; otherwise the first miss is
  // only remembered, and the second compiles.
  if (credit < 0) {
    bool seen = false;
    Ghosts& missed = ghosts[static_cast<size_t>(&set - sets.data())];
    for (uint64_t ghost : missed.keys) seen |= ghost == key;
    if (!seen) {
      missed.keys[missed.next++ % kGhosts] = key;
      return nullptr;
    }
  }
  const int way = static_cast<int>(std::min_element(set.lastUse.begin(), set.lastUse.end()) -
                                   set.lastUse.begin());
  CompiledMacro& victim = ways[static_cast<size_t>(&set - sets.data())][way];
  if (set.tags[way] != 0 && victim.state == CompiledMacro::Compiled && victim.hits < kPaysAfter)
    --credit;
  set.tags[way] = key;
  set.lastUse[way] = ++clock;
  return &victim;
}

// The points of the glyph's lines in `form`: its polylines in the order DRAW draws them, a new
// one wherever a line does not start where the line before it ended. In whole-pixel steps when
// every point lies on a whole pixel from the start.
static void placeLines(GlyphForms::Form& form, GlyphShape& shape, size_t first) {
  shape.first = static_cast<uint32_t>(first);
  shape.count = static_cast<uint32_t>(form.points.size() - first);
  shape.whole = toWholeSteps(form.points.data() + first, form.points.data() + form.points.size());
}

// Scans a glyph into `form` under the current scale, turn and mode, drawing nothing: Lines when
// it only draws lines from relative moves in the current colour and leaves colour, scale and
// turn as they were; Scan otherwise, or when the scan raises an error.
void DrawInterpreter::compileGlyph(Machine& m, std::string_view macro, GlyphForms::Form& form,
                                   GlyphShape& shape) {
  shape = {};
  shape.state = GlyphShape::Scan;
  if (!compilable(macro)) return;
  const GraphicsState& live = m.graphics_;
  GraphicsState scratch = scratchOf(live);
  std::vector<CompiledOp> ops;
  Recorder recorder{.open = &ops};
  if (!scan(m, macro, scratch, recorder)) return;
  if (recorder.penAbsolute || scratch.colour != -1 || scratch.scale != live.scale ||
      scratch.turnSet != live.turnSet || scratch.turnDegrees != live.turnDegrees)
    return;
  uint64_t work = macro.size();
  for (const CompiledOp& op : ops) {
    if (op.kind != CompiledOp::Line || op.relative != 3 || op.colour != -1) return;
    // A line sets at most one pixel per step of its longer axis, and its ends, rounded to
    // pixels, lie at most one pixel further apart than its 1/256 points say.
    const uint64_t along = static_cast<uint64_t>(
        std::max(std::abs(int64_t{op.x1} - op.x0), std::abs(int64_t{op.y1} - op.y0)));
    work += (along >> 8) + 2;
  }
  if (const uint64_t limit = m.config_.workLimit; limit && work > limit) return;
  shape.work = work;
  const size_t first = form.points.size();
  for (size_t i = 0; i < ops.size(); ++i) {
    const CompiledOp& op = ops[i];
    if (i == 0 || ops[i - 1].x1 != op.x0 || ops[i - 1].y1 != op.y0)
      form.points.push_back({op.x0, op.y0, false});
    form.points.push_back({op.x1, op.y1, true});
  }
  placeLines(form, shape, first);
  shape.minX = recorder.minX, shape.maxX = recorder.maxX;
  shape.minY = recorder.minY, shape.maxY = recorder.maxY;
  shape.endX = (int32_t{scratch.penX} << 8) + scratch.penFracX;
  shape.endY = (int32_t{scratch.penY} << 8) + scratch.penFracY;
  shape.endBlind = scratch.blind;
  shape.endNoUpdate = scratch.noUpdate;
  shape.state = GlyphShape::Lines;
}

// The form compileGlyph makes, from the glyph's steps instead of a scan of its macro: each step
// scaled and turned as replaySteps (and so DRAW) scales and turns it, relative to the start pen,
// which a turn does not depend on. A glyph that reaches further than 16 bits from its start is
// left to DRAW (Scan).
void DrawInterpreter::formFromSteps(const Machine& m, const GlyphForms::StepForm& steps,
                                    const StepShape& from, GlyphForms::Form& form,
                                    GlyphShape& shape) {
  shape = {};
  shape.state = GlyphShape::Scan;
  const GraphicsState& g = m.graphics_;
  const size_t first = form.points.size();
  constexpr int64_t kFurthest = int64_t{65536} * 256;
  int64_t px = 0, py = 0, minX = 0, maxX = 0, minY = 0, maxY = 0;
  int64_t lastX = 0, lastY = 0;  // where the last line ended
  bool drawn = false;
  uint64_t work = from.bytes;
  const GlyphStep* step = steps.steps.data() + from.first;
  for (uint32_t i = 0; i < from.count; ++i, ++step) {
    int64_t dx = step->dx, dy = step->dy, tx, ty;
    if (g.scale) {
      dx = dx * g.scale / 4;
      dy = dy * g.scale / 4;
    }
    if (g.turnSet) {
      tx =
          px + roundToEven(static_cast<double>(dx) * g.turnXX + static_cast<double>(dy) * g.turnXY);
      ty =
          py + roundToEven(static_cast<double>(dx) * g.turnYX + static_cast<double>(dy) * g.turnYY);
    } else {
      tx = px + dx * 256;
      ty = py + dy * 256;
    }
    if (std::abs(tx) > kFurthest || std::abs(ty) > kFurthest) {
      form.points.resize(first);
      return;
    }
    minX = std::min(minX, tx), maxX = std::max(maxX, tx);
    minY = std::min(minY, ty), maxY = std::max(maxY, ty);
    if (!step->blind) {
      // The bound compileGlyph takes: one pixel per step of the longer axis and two more.
      work += static_cast<uint64_t>(std::max(std::abs(tx - px), std::abs(ty - py)) >> 8) + 2;
      if (!drawn || lastX != px || lastY != py)
        form.points.push_back({static_cast<int32_t>(px), static_cast<int32_t>(py), false});
      form.points.push_back({static_cast<int32_t>(tx), static_cast<int32_t>(ty), true});
      lastX = tx, lastY = ty, drawn = true;
    }
    if (!step->noUpdate) px = tx, py = ty;
  }
  if (const uint64_t limit = m.config_.workLimit; limit && work > limit) {
    form.points.resize(first);
    return;
  }
  shape.work = work;
  placeLines(form, shape, first);
  shape.minX = static_cast<int32_t>(minX), shape.maxX = static_cast<int32_t>(maxX);
  shape.minY = static_cast<int32_t>(minY), shape.maxY = static_cast<int32_t>(maxY);
  shape.endX = static_cast<int32_t>(px), shape.endY = static_cast<int32_t>(py);
  shape.endBlind = from.endBlind;
  shape.endNoUpdate = from.endNoUpdate;
  shape.state = GlyphShape::Lines;
}

// Draws a glyph of Lines from the pen as DRAW would: false, nothing done, when a point would
// leave the 16-bit range or the glyph could meet the work limit, so that DRAW raises the error.
inline bool DrawInterpreter::replayGlyph(Machine& m, const GlyphForms::Form& form,
                                         const GlyphShape& shape) {
  GraphicsState& g = m.graphics_;
  const int32_t bx = (int32_t{g.penX} << 8) + g.penFracX, by = (int32_t{g.penY} << 8) + g.penFracY;
  const Viewport& v = g.viewport;
  Screen& screen = m.screen_;
  const int32_t bxo = bx + (v.left << 8), byo = by + (v.top << 8);
  const uint8_t colour = static_cast<uint8_t>(g.colour);
  const GlyphPoint *point = form.points.data() + shape.first, *last = point + shape.count;
  std::vector<Segment>* const log = m.config_.segmentLog;
  // The form was made under the statement's own limit; the budget may allow less by now.
  if (shape.work > m.workAllowance()) return false;
  m.spendWork(shape.work);
  if (!log && ((bxo + shape.minX) >> 8) >= v.left && ((bxo + shape.maxX) >> 8) <= v.right &&
      ((byo + shape.minY) >> 8) >= v.top && ((byo + shape.maxY) >> 8) <= v.bottom) {
    // Every point within the viewport, and so within 16 bits of the pen: no line is clipped.
    drawPolylines(screen.pixels.data(), screen.width, point, last, shape.whole, bxo, byo, colour);
  } else {
    constexpr int32_t lo = -32768 * 256, hi = 32767 * 256 + 255;
    if (bx + shape.minX < lo || bx + shape.maxX > hi || by + shape.minY < lo ||
        by + shape.maxY > hi)
      return false;
    int x0 = 0, y0 = 0;
    int32_t wx = shape.whole ? bxo >> 8 : 0, wy = shape.whole ? byo >> 8 : 0;
    for (; point != last; ++point) {
      int x1, y1;
      if (shape.whole)
        x1 = (wx += point->x), y1 = (wy += point->y);
      else
        x1 = (point->x + bxo) >> 8, y1 = (point->y + byo) >> 8;
      if (point->joined) {
        drawLine(screen, v, x0, y0, x1, y1, colour);
        if (log) log->push_back({x0, y0, x1, y1, colour, v});
      }
      x0 = x1, y0 = y1;
    }
  }
  const int32_t ex = bx + shape.endX, ey = by + shape.endY;
  placePen(g, ex, ey);
  g.blind = shape.endBlind;
  g.noUpdate = shape.endNoUpdate;
  return true;
}

// Scans a glyph into its moves with neither scale nor turn, drawing nothing: Steps when it only
// moves relatively and sets no colour, scale or turn; Scan otherwise.
void DrawInterpreter::compileSteps(Machine& m, std::string_view macro, GlyphForms::StepForm& form,
                                   StepShape& shape) {
  shape = {};
  shape.state = StepShape::Scan;
  // The steps go straight into the form, and are taken back if the glyph is not covered.
  const size_t first = form.steps.size();
  if (!quickSteps(macro, form.steps, shape.endBlind, shape.endNoUpdate)) {
    form.steps.resize(first);
    if (!compilable(macro)) return;
    GraphicsState scratch = scratchOf(m.graphics_);
    scratch.scale = 0;
    scratch.turnSet = false;
    scratch.turnDegrees = 0;
    // A colour set anywhere leaves the scratch colour set.
    Recorder recorder{.steps = &form.steps};
    if (!scan(m, macro, scratch, recorder) || recorder.penAbsolute || recorder.filled ||
        scratch.colour != -1 || scratch.scale != 0 || scratch.turnSet) {
      form.steps.resize(first);
      return;
    }
    shape.endBlind = scratch.blind;
    shape.endNoUpdate = scratch.noUpdate;
  }
  shape.first = static_cast<uint32_t>(first);
  shape.count = static_cast<uint32_t>(form.steps.size() - first);
  shape.bytes = static_cast<uint32_t>(macro.size());
  // (Every pen of the scan lies within 16 bits, and so every point it reaches within 17.)
  int32_t x = 0, y = 0, minX = 0, maxX = 0, minY = 0, maxY = 0;
  uint64_t length = 0;
  for (const GlyphStep *step = form.steps.data() + first, *last = step + shape.count; step != last;
       ++step) {
    const int32_t tx = x + step->dx, ty = y + step->dy;
    minX = std::min(minX, tx), maxX = std::max(maxX, tx);
    minY = std::min(minY, ty), maxY = std::max(maxY, ty);
    if (!step->blind)
      length += static_cast<uint64_t>(std::max(std::abs(step->dx), std::abs(step->dy)));
    if (!step->noUpdate) x = tx, y = ty;
  }
  shape.minX = minX, shape.maxX = maxX, shape.minY = minY, shape.maxY = maxY;
  shape.length = length;
  shape.reach = std::max({-minX, maxX, -minY, maxY});
  shape.state = StepShape::Steps;
}

// Draws a glyph of Steps from the pen under the current scale and turn, each step scaled and
// turned as DRAW scales and turns a move: false, nothing done, when a point would leave the 16-bit
// range or the glyph could meet the work limit, so that DRAW raises the error at its place.
bool DrawInterpreter::replaySteps(Machine& m, GlyphForms& forms, const GlyphForms::StepForm& form,
                                  const StepShape& shape) {
  GraphicsState& g = m.graphics_;
  const Viewport& v = g.viewport;
  switch (stepsFit(g, shape, m.workAllowance())) {
    case StepsFit::Inside: replayStepsAtOnce<false>(m, form, shape); return true;
    case StepsFit::Clipped: replayStepsAtOnce<true>(m, form, shape); return true;
    case StepsFit::Unknown: break;
  }
  // First the points (pen, then each target in 1/256 pixel), their range, box and work.
  std::vector<GlyphForms::Point>& points = forms.scratch_;
  points.resize(shape.count + 1);
  int32_t px = (int32_t{g.penX} << 8) + g.penFracX, py = (int32_t{g.penY} << 8) + g.penFracY;
  int32_t minX = px, maxX = px, minY = py, maxY = py;
  uint64_t work = shape.bytes;
  points[0] = {px, py, false};
  const GlyphStep* step = form.steps.data() + shape.first;
  for (uint32_t i = 0; i < shape.count; ++i, ++step) {
    int32_t dx = step->dx, dy = step->dy, tx, ty;
    if (g.scale) {
      dx = dx * g.scale / 4;
      dy = dy * g.scale / 4;
    }
    if (g.turnSet) {
      tx = px + static_cast<int32_t>(roundToEven(dx * g.turnXX + dy * g.turnXY));
      ty = py + static_cast<int32_t>(roundToEven(dx * g.turnYX + dy * g.turnYY));
    } else {
      tx = px + dx * 256;
      ty = py + dy * 256;
    }
    minX = std::min(minX, tx), maxX = std::max(maxX, tx);
    minY = std::min(minY, ty), maxY = std::max(maxY, ty);
    if (!step->blind)
      work += static_cast<uint64_t>(
                  std::max(std::abs((tx >> 8) - (px >> 8)), std::abs((ty >> 8) - (py >> 8)))) +
              1;
    points[i + 1] = {tx, ty, !step->blind};
    if (!step->noUpdate) px = tx, py = ty;
  }
  constexpr int32_t lo = -32768 * 256, hi = 32767 * 256 + 255;
  if (minX < lo || maxX > hi || minY < lo || maxY > hi) return false;
  if (work > m.workAllowance()) return false;
  m.spendWork(work);
  // Then the lines, each from the pen as it stood before its move.
  Screen& screen = m.screen_;
  const uint8_t colour = static_cast<uint8_t>(g.colour);
  const bool inside = (minX >> 8) + v.left >= v.left && (maxX >> 8) + v.left <= v.right &&
                      (minY >> 8) + v.top >= v.top && (maxY >> 8) + v.top <= v.bottom;
  int32_t fromX = points[0].x, fromY = points[0].y;
  step = form.steps.data() + shape.first;
  for (uint32_t i = 1; i <= shape.count; ++i, ++step) {
    const GlyphForms::Point& to = points[i];
    if (!step->blind) {
      const int x0 = (fromX >> 8) + v.left, y0 = (fromY >> 8) + v.top;
      const int x1 = (to.x >> 8) + v.left, y1 = (to.y >> 8) + v.top;
      if (inside)
        drawLineWithin(screen.pixels.data(), screen.width, x0, y0, x1, y1, colour);
      else
        drawLine(screen, v, x0, y0, x1, y1, colour);
      if (std::vector<Segment>* log = m.config_.segmentLog)
        log->push_back({x0, y0, x1, y1, colour, v});
    }
    if (!step->noUpdate) fromX = to.x, fromY = to.y;
  }
  placePen(g, fromX, fromY);
  g.blind = shape.endBlind;
  g.noUpdate = shape.endNoUpdate;
  return true;
}

// Where every point of the glyph drawn from the pen under the current scale and turn lies, and
// whether its work stays within `allowance`, from its box and length: a scaled step is at most
// |d|*S/4 long, and a sum of them less than a pixel a step from the scaled sum (none when S/4
// is whole); a turned sum is the turned box's, rounded by up to 1/256 pixel a step; the pen's
// fraction and the rounding to pixels add a pixel either way.
DrawInterpreter::StepsFit DrawInterpreter::stepsFit(const GraphicsState& g, const StepShape& shape,
                                                    uint64_t allowance) {
  const double factor = (g.scale ? g.scale : 4) / 4.0;
  const double slack = g.scale % 4 ? shape.count : 0;
  const Viewport& v = g.viewport;
  // A turn stretches no axis by more than its largest row sum.
  const double stretch = g.turnSet ? std::max(std::abs(g.turnXX) + std::abs(g.turnXY),
                                              std::abs(g.turnYX) + std::abs(g.turnYY)) /
                                         256
                                   : 1;
  if (allowance != UINT64_MAX) {
    const double most =
        shape.bytes + stretch * factor * static_cast<double>(shape.length) + 3.0 * shape.count + 1;
    if (most > static_cast<double>(allowance)) return StepsFit::Unknown;
  }
  // The usual glyph, well inside: the square around the pen that holds the box under any turn.
  const double reach = stretch * (shape.reach * factor + slack) + shape.count / 256.0 + 1;
  if (g.penX - reach >= 0 && g.penX + reach <= v.right - v.left && g.penY - reach >= 0 &&
      g.penY + reach <= v.bottom - v.top)
    return StepsFit::Inside;
  const double x0 = shape.minX * factor - slack, x1 = shape.maxX * factor + slack;
  const double y0 = shape.minY * factor - slack, y1 = shape.maxY * factor + slack;
  // The box in pixels from the pen's.
  double left = x0, right = x1, top = y0, bottom = y1;
  if (g.turnSet) {
    const auto lowest = [](double a, double lo, double hi) { return std::min(a * lo, a * hi); };
    const auto highest = [](double a, double lo, double hi) { return std::max(a * lo, a * hi); };
    const double rounding = shape.count / 2.0;
    left = (lowest(g.turnXX, x0, x1) + lowest(g.turnXY, y0, y1) - rounding) / 256;
    right = (highest(g.turnXX, x0, x1) + highest(g.turnXY, y0, y1) + rounding) / 256;
    top = (lowest(g.turnYX, x0, x1) + lowest(g.turnYY, y0, y1) - rounding) / 256;
    bottom = (highest(g.turnYX, x0, x1) + highest(g.turnYY, y0, y1) + rounding) / 256;
  }
  left += g.penX - 1, right += g.penX + 1, top += g.penY - 1, bottom += g.penY + 1;
  if (left < -32768 || right > 32767 || top < -32768 || bottom > 32767) return StepsFit::Unknown;
  return left >= 0 && right <= v.right - v.left && top >= 0 && bottom <= v.bottom - v.top
             ? StepsFit::Inside
             : StepsFit::Clipped;
}

// replaySteps for a glyph whose points stepsFit within 16 bits and whose work within the limit:
// the lines drawn as each step is turned, in one pass. Inside the viewport from one pixel
// pointer and nothing clipped, in whole-pixel steps when no turn moves a point off the grid;
// else each line clipped.
template <bool kClipped>
void DrawInterpreter::replayStepsAtOnce(Machine& m, const GlyphForms::StepForm& form,
                                        const StepShape& shape) {
  GraphicsState& g = m.graphics_;
  const Viewport& v = g.viewport;
  Screen& screen = m.screen_;
  const ptrdiff_t stride = screen.width;
  const uint8_t colour = static_cast<uint8_t>(g.colour);
  std::vector<Segment>* const log = m.config_.segmentLog;
  const int scale = g.scale;
  const bool grid =
      !g.turnSet || (g.turnXX == 256 && g.turnXY == 0 && g.turnYX == 0 && g.turnYY == 256);
  // (In locals: every pixel written could alias the state as far as the compiler knows.)
  const double xx = g.turnXX, xy = g.turnXY, yx = g.turnYX, yy = g.turnYY;
  const int left = v.left, top = v.top;
  int32_t px = (int32_t{g.penX} << 8) + g.penFracX, py = (int32_t{g.penY} << 8) + g.penFracY;
  int x0 = (px >> 8) + left, y0 = (py >> 8) + top;
  uint8_t* p = kClipped ? nullptr : screen.pixels.data() + y0 * stride + x0;
  const bool counted = m.config_.budget != nullptr;
  uint64_t work = shape.bytes;
  const GlyphStep *step = form.steps.data() + shape.first, *last = step + shape.count;
  for (; step != last; ++step) {
    const GlyphStep s = *step;
    int32_t dx = s.dx, dy = s.dy;
    if (scale) {
      dx = dx * scale / 4;
      dy = dy * scale / 4;
    }
    int32_t tx, ty;
    if (grid) {
      tx = px + dx * 256;
      ty = py + dy * 256;
    } else {
      tx = px + static_cast<int32_t>(roundToEven(dx * xx + dy * xy));
      ty = py + static_cast<int32_t>(roundToEven(dx * yx + dy * yy));
    }
    const int x1 = (tx >> 8) + left, y1 = (ty >> 8) + top;
    if (!s.blind) {
      if (counted) [[unlikely]]
        work += static_cast<uint64_t>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
      if (kClipped) {
        drawLine(screen, v, x0, y0, x1, y1, colour);
      } else if (s.noUpdate) {
        uint8_t* from = p;
        drawLineOn(from, stride, x1 - x0, y1 - y0, colour);
      } else {
        drawLineOn(p, stride, x1 - x0, y1 - y0, colour);
      }
      if (log) log->push_back({x0, y0, x1, y1, colour, v});
    } else if (!kClipped && !s.noUpdate) {
      p += (y1 - y0) * stride + (x1 - x0);
    }
    if (!s.noUpdate) px = tx, py = ty, x0 = x1, y0 = y1;
  }
  if (counted) m.spendWork(work);
  placePen(g, px, py);
  g.blind = shape.endBlind;
  g.noUpdate = shape.endNoUpdate;
}

void Machine::drawGlyphsTurned(GlyphForms& forms, const std::string* glyphs,
                               std::string_view text) {
  if (!macroCache_ || screen_.mode == 0 || config_.strokeLog || !config_.raster) {
    for (char byte : text) drawGlyph(glyphs, static_cast<unsigned char>(byte));
    return;
  }
  for (char byte : text) {
    const unsigned char code = static_cast<unsigned char>(byte);
    if (!drawSteps(forms, glyphs, code)) drawGlyph(glyphs, code);
  }
}

bool Machine::drawSteps(GlyphForms& forms, const std::string* glyphs, unsigned char code) {
  if (!forms.steps_) forms.steps_ = std::make_unique<GlyphForms::StepForm>();
  GlyphForms::StepForm& form = *forms.steps_;
  StepShape& shape = form.glyphs[code];
  if (shape.state == StepShape::Unknown)
    DrawInterpreter::compileSteps(*this, glyphs[code], form, shape);
  if (shape.state != StepShape::Steps) return false;
  graphics_.blind = graphics_.noUpdate = false;
  if (!DrawInterpreter::replaySteps(*this, forms, form, shape)) return false;
  lastFill_.valid = false;
  if (Backend* out = backend()) out->drawn(*this);
  return true;
}

GlyphForms::GlyphForms() noexcept = default;
GlyphForms::~GlyphForms() = default;

void GlyphForms::clear() noexcept {
  forms_.clear();
  steps_.reset();
  last_ = nullptr;
}

size_t GlyphForms::compiled() const noexcept {
  size_t n = 0;
  for (const auto& form : forms_)
    for (const GlyphShape& shape : form->glyphs) n += shape.state == GlyphShape::Lines;
  if (steps_)
    for (const StepShape& shape : steps_->glyphs) n += shape.state == StepShape::Steps;
  return n;
}

void Machine::drawGlyphs(GlyphForms& forms, const std::string* glyphs, std::string_view text) {
  // The plain scan where the forms do not apply: no compiled macros, the text screen (DRAW
  // raises its error), or strokes to log at full precision.
  if (!macroCache_ || screen_.mode == 0 || config_.strokeLog || !config_.raster) {
    for (char byte : text) drawGlyph(glyphs, static_cast<unsigned char>(byte));
    return;
  }
  GlyphForms::Form* form = nullptr;
  for (size_t i = 0; i < text.size(); ++i) {
    const GraphicsState& g = graphics_;
    if (!form) {
      // The form of the current scale, turn and mode, or a new one in place of the one used
      // least recently.
      form = forms.last_;
      if (!form || form->mode != screen_.mode || form->scale != g.scale ||
          form->turnSet != g.turnSet || form->turnDegrees != g.turnDegrees) {
        form = nullptr;
        for (auto& f : forms.forms_)
          if (f->mode == screen_.mode && f->scale == g.scale && f->turnSet == g.turnSet &&
              f->turnDegrees == g.turnDegrees)
            form = f.get();
        if (!form) {
          if (forms.forms_.size() < GlyphForms::kMostForms) {
            form = forms.forms_.emplace_back(std::make_unique<GlyphForms::Form>()).get();
          } else {
            auto oldest = std::min_element(
                forms.forms_.begin(), forms.forms_.end(),
                [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
            **oldest = GlyphForms::Form{};
            form = oldest->get();
          }
          form->mode = screen_.mode;
          form->scale = g.scale;
          form->turnSet = g.turnSet;
          form->turnDegrees = g.turnDegrees;
        }
        forms.last_ = form;
      }
      form->lastUse = ++forms.clock_;
    }
    const unsigned char code = static_cast<unsigned char>(text[i]);
    GlyphShape& shape = form->glyphs[code];
    if (shape.state == GlyphShape::Unknown) {
      // Its first time under this scale, turn and mode: from the steps, else by DRAW.
      shape.state = GlyphShape::Seen;
      if (drawSteps(forms, glyphs, code)) continue;
      drawGlyph(glyphs, code);
      form = nullptr;
      continue;
    }
    if (shape.state == GlyphShape::Seen) {
      // From its steps where it has them, which spares a scan of the macro.
      const GlyphForms::StepForm* steps = forms.steps_.get();
      if (steps && steps->glyphs[code].state == StepShape::Steps)
        DrawInterpreter::formFromSteps(*this, *steps, steps->glyphs[code], *form, shape);
      else
        DrawInterpreter::compileGlyph(*this, glyphs[code], *form, shape);
    }
    if (shape.state == GlyphShape::Lines) {
      graphics_.blind = graphics_.noUpdate = false;
      if (DrawInterpreter::replayGlyph(*this, *form, shape)) {
        lastFill_.valid = false;
        if (Backend* out = backend()) out->drawn(*this);
        continue;
      }
    }
    // DRAW itself, which may set scale or turn: the form is looked up again.
    drawGlyph(glyphs, code);
    form = nullptr;
  }
}

// A setting's macro is "S=" or "C=" and a reference (5 bytes), or "TA=" and one (6): a work
// limit below that stops it, as any error, in DRAW.
bool Machine::setDrawScale(int n) {
  if (screen_.mode == 0 || n < 1 || n > 255 || workAllowance() < 5) return false;
  spendWork(5);
  startSetting();
  graphics_.scale = n;
  if (Backend* out = backend()) out->drawn(*this);
  return true;
}

bool Machine::setDrawColour(int n) {
  if (screen_.mode == 0 || workAllowance() < 5) return false;
  spendWork(5);
  startSetting();
  graphics_.colour = attribute(n);
  if (Backend* out = backend()) out->drawn(*this);
  return true;
}

bool Machine::setDrawTurn(int n) {
  if (screen_.mode == 0 || n < -360 || n > 360 || workAllowance() < 6) return false;
  spendWork(6);
  startSetting();
  setTurn(graphics_, n);
  if (Backend* out = backend()) out->drawn(*this);
  return true;
}

void Machine::drawGlyph(const std::string* glyphs, unsigned char code) {
  try {
    draw(glyphs[code]);
  } catch (const BasicError& error) {
    noteOverrun(error, code);
    throw;
  }
}

void Machine::startSetting() noexcept {
  graphics_.blind = graphics_.noUpdate = false;
  lastFill_.valid = false;
}

void Machine::draw(std::string_view macro) {
  if (screen_.mode == 0) raiseError(kIllegalFunctionCall, "DRAW");
  graphics_.blind = graphics_.noUpdate = false;
  lastFill_.valid = false;
  if (macroCache_ && macro.size() - 1 < size_t{CompiledMacro::kMaxText}) {
    MacroCache& cache = *macroCache_;
    const uint32_t state = drawStateKey(graphics_, screen_.mode);
    const CompiledMacro* c = cache.find(macro, state);
    // A setting through a reference ("S=", "TA=" and its three bytes) never enters the cache:
    // it is known by its '=' before the cache is asked to admit it.
    if (!c && !(macro.size() >= 2 && (macro[1] == '=' || (macro.size() >= 3 && macro[2] == '=')))) {
      if (CompiledMacro* slot = cache.admit(macro, state)) {
        DrawInterpreter::compile(*this, macro, *slot);
        c = slot;
      }
    }
    if (c && c->state == CompiledMacro::Compiled && DrawInterpreter::replay(*this, *c)) {
      if (Backend* out = backend()) out->drawn(*this);
      return;
    }
  }
  DrawInterpreter::scanStatement(*this, macro);
}

void DrawInterpreter::scanStatement(Machine& m, std::string_view macro) {
  DrawInterpreter interpreter(m, m.graphics_);
  const int64_t allowed = static_cast<int64_t>(std::min<uint64_t>(m.workAllowance(), INT64_MAX));
  interpreter.workLeft = allowed;
  interpreter.p = interpreter.start = macro.data();
  // What the statement did, counted against the budget however it ends.
  const auto spent = [&] {
    return static_cast<uint64_t>(allowed - std::max<int64_t>(interpreter.workLeft, 0));
  };
  try {
    interpreter.spend(static_cast<int64_t>(macro.size()));
    interpreter.run(macro);
  } catch (BasicError& error) {
    error.setPosition(interpreter.position());
    m.spendWork(spent());
    throw;
  }
  m.spendWork(spent());
  if (Backend* out = m.backend()) out->drawn(m);
}

bool macroMayFill(std::string_view macro) noexcept {
  return macro.find_first_of("Pp") != std::string_view::npos;
}

}  // namespace vecfont
