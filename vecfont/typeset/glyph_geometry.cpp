// The macro language read for its geometry: the same scanner shape as DRAW's (a number reader
// and one dispatch on the command letter), drawing into points instead of pixels.
#include "vecfont/typeset/glyph_geometry.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace vecfont::typeset {

namespace {

constexpr bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
constexpr bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Serves one macro: run() takes the command letters, number() and comma() take their arguments
// from the same position p, and the move methods turn them into strokes. Pen, colour, scale and
// turn carry over from command to command.
struct Reader {
  std::string_view macro;
  size_t p = 0;
  GlyphShape shape;
  GlyphPoint pen;
  // Both flags wait for the next move, which clears them; settings in between leave them alone, so
  // in "BC4R2" the R2 is still blind.
  bool blind = false, noUpdate = false;
  int colour = -1;
  double scale = 1;             // S n: n/4
  double turnC = 1, turnS = 0;  // the turn's cosine and sine

  [[noreturn]] void fail(const std::string& cause) const {
    throw GlyphError("byte " + std::to_string(p) + ": " + cause);
  }

  void skipBlanks() {
    while (p < macro.size() && isBlank(macro[p])) ++p;
  }

  // DRAW's number: signs and blanks, then up to 5 digits (blanks among them); one ';' after it
  // is skipped. Nothing when the number is left out.
  std::optional<int32_t> number() {
    skipBlanks();
    if (p == macro.size()) return std::nullopt;
    const char c = macro[p];
    // A lone ';' stands for a left-out number and is consumed here, so "U;" moves by the default
    // of 1.
    if (c == ';') {
      ++p;
      return std::nullopt;
    }
    if (c == '=') fail("'=' reads a program's variable, which a font cannot hold");
    if (!(c == '+' || c == '-' || isDigit(c))) return std::nullopt;
    bool negative = false;
    // Signs accumulate: "--5" is 5 and "-+5" is -5.
    while (p < macro.size() && (macro[p] == '+' || macro[p] == '-' || isBlank(macro[p]))) {
      if (macro[p] == '-') negative = !negative;
      ++p;
    }
    if (p < macro.size() && macro[p] == '=')
      fail("'=' reads a program's variable, which a font cannot hold");
    int32_t v = 0;
    int digits = 0;
    for (; p < macro.size() && (isDigit(macro[p]) || isBlank(macro[p])); ++p) {
      // Blanks do not end a number: "R1 2" moves by 12.
      if (isBlank(macro[p])) continue;
      if (digits == 5) fail("a number of more than 5 digits");
      v = v * 10 + (macro[p] - '0');
      ++digits;
    }
    if (digits == 0) fail("a sign without a number");
    // The loop has already consumed trailing blanks, so those may follow a fifth digit, but a
    // command or ';' may not: "R00012" moves by 12, "R00012;" is refused.
    if (digits == 5 && p != macro.size()) fail("a number of 5 digits before the macro's end");
    if (negative) v = -v;
    // Five digits reach at most 99999, so v cannot overflow before this check. The sign is applied
    // first, which lets -32768 through but not 32768.
    if (v < -32768 || v > 32767) fail("a number beyond -32768..32767");
    skipBlanks();
    if (p < macro.size() && macro[p] == ';') ++p;
    return v;
  }

  int32_t required(char command) {
    std::optional<int32_t> v = number();
    if (!v) fail(std::string("'") + command + "' needs a number");
    return *v;
  }

  void comma() {
    skipBlanks();
    if (p == macro.size() || macro[p] != ',') fail("a ',' is missing");
    ++p;
  }

  void line(GlyphPoint from, GlyphPoint to) {
    if (!shape.strokes.empty()) {
      GlyphStroke& last = shape.strokes.back();
      // Exact comparison works because the pen holds the very value stored as the stroke's last
      // point. A move of no length adds nothing to a stroke it continues; elsewhere it makes a
      // dot.
      if (last.colour == colour && last.points.back() == from) {
        if (!(to == from)) last.points.push_back(to);
        return;
      }
    }
    shape.strokes.push_back({{from, to}, colour});
  }

  // After N the pen stays behind: "NR2D1" draws (0,0) to (2,0), then starts a second stroke from
  // (0,0) to (0,1).
  void moveTo(GlyphPoint to) {
    if (!blind) line(pen, to);
    if (!noUpdate) pen = to;
    blind = noUpdate = false;
  }

  // Positive turns run anticlockwise on the y-down page: with A1 (cosine 0, sine 1), U2 gives dy =
  // -2 and moves the pen by (-2, 0), to the left.
  void moveBy(double dx, double dy) {
    dx *= scale;
    dy *= scale;
    moveTo({pen.x + dx * turnC + dy * turnS, pen.y - dx * turnS + dy * turnC});
  }

  // Replaces the turn in force, not adding to it. The double remainder brings negative angles into
  // 0-359, so -90 takes the 270 case.
  void turn(int degrees) {
    // Quarter turns exactly, so that A n and TA 90 keep whole points whole.
    switch ((degrees % 360 + 360) % 360) {
      case 0: turnC = 1, turnS = 0; return;
      case 90: turnC = 0, turnS = 1; return;
      case 180: turnC = -1, turnS = 0; return;
      case 270: turnC = 0, turnS = -1; return;
      default: break;
    }
    const double radians = degrees * (3.14159265358979323846 / 180.0);
    turnC = std::cos(radians);
    turnS = std::sin(radians);
  }

  void run() {
    for (;;) {
      skipBlanks();
      if (p == macro.size()) return;
      const char command = upper(macro[p++]);
      switch (command) {
        case 'U': moveBy(0, -number().value_or(1)); break;
        case 'D': moveBy(0, number().value_or(1)); break;
        case 'L': moveBy(-number().value_or(1), 0); break;
        case 'R': moveBy(number().value_or(1), 0); break;
        case 'E': {
          // Read once into n, since a second number() call would consume further input. E3 goes 3
          // units along both axes.
          const int32_t n = number().value_or(1);
          moveBy(n, -n);
          break;
        }
        case 'F': {
          const int32_t n = number().value_or(1);
          moveBy(n, n);
          break;
        }
        case 'G': {
          const int32_t n = number().value_or(1);
          moveBy(-n, n);
          break;
        }
        case 'H': {
          const int32_t n = number().value_or(1);
          moveBy(-n, -n);
          break;
        }
        case 'M': {
          skipBlanks();
          // The sign must be seen before number() consumes it. The one before x decides for both
          // coordinates: "M+3,4" is relative, "M3,+4" absolute.
          const bool relative = p < macro.size() && (macro[p] == '+' || macro[p] == '-');
          const int32_t x = number().value_or(0);
          comma();
          const int32_t y = number().value_or(0);
          if (relative)
            moveBy(x, y);
          else
            moveTo({static_cast<double>(x), static_cast<double>(y)});
          break;
        }
        case 'B': blind = true; break;
        case 'N': noUpdate = true; break;
        case 'A': {
          const int32_t n = required('A');
          if (n < 0 || n > 3) fail("'A' takes 0 to 3");
          turn(90 * n);
          break;
        }
        case 'T': {
          skipBlanks();
          if (p == macro.size() || upper(macro[p]) != 'A') fail("'T' without 'A'");
          ++p;
          const int32_t n = number().value_or(0);
          if (n < -360 || n > 360) fail("'TA' takes -360 to 360");
          turn(n);
          break;
        }
        // The mask keeps 0-15 for negative numbers too: 20 gives 4, -1 gives 15. Once set, the
        // colour cannot return to -1 within the glyph.
        case 'C': colour = required('C') & 15; break;
        case 'S': {
          const int32_t n = required('S');
          if (n < 1 || n > 255) fail("'S' takes 1 to 255");
          scale = n / 4.0;
          break;
        }
        case 'P': {  // a fill: its numbers are read, the fill left out
          number();
          comma();
          number();
          break;
        }
        case 'X': fail("'X' runs a program's string, which a font cannot hold");
        default: {
          --p;
          // Where char is signed, bytes from 0x80 up would otherwise be reported as negative
          // numbers.
          const auto byte = static_cast<unsigned char>(macro[p]);
          if (byte >= 0x21 && byte < 0x7F) fail(std::string("'") + macro[p] + "' is no command");
          fail("byte " + std::to_string(byte) + " is no command");
        }
      }
    }
  }
};

}  // namespace

GlyphShape readGlyph(std::string_view macro) {
  Reader reader;
  reader.macro = macro;
  reader.run();
  // Taken from the pen, not the last stroke, so closing blind moves count: "R2BR3" draws to (2,0)
  // but advances to (5,0). An empty macro gives no strokes and a zero advance.
  reader.shape.advance = reader.pen;
  // A member of a local object is not moved implicitly on return; without std::move the strokes
  // would be copied.
  return std::move(reader.shape);
}

}  // namespace vecfont::typeset
