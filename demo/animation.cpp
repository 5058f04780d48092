// The closing animation: the letters of "that's all." fly in from the lower right, growing
// and turning once, each leaving a trail of copies, and land shaded near the top edge.
#include <string>

#include "demo/demo.h"

namespace vecfont::demo {

namespace {

constexpr std::string_view kFinale = "that's all.";
constexpr float kGrowth = 1.09f, kXDivisor = 1.06f, kXOffset = 0.4f, kYDivisor = 1.07f;
constexpr float kShiftStep = 3.5f;
constexpr int16_t kTurnStep = 9;  // degrees; 0 to 360 in 41 steps

// Moves the pen to (x, y) without changing the picture: PSET (x, y), POINT(x, y), the pixel set
// to its own colour (Machine::movePen). Outside the screen POINT gives -1 and PSET draws
// nothing, but the pen moves all the same.
void movePen(Machine& m, float x, float y) {
  const int16_t px = toInteger(x);
  m.movePen(px, toInteger(y));
}

// One copy of a letter: DRAW "cN ta=" + VARPTR$(a), DRAW "s=" + VARPTR$(size), DRAW of the
// glyph. The settings are made directly and the glyph is drawn from its turn-free steps, as
// those three DRAWs would draw it; a setting that DRAW refuses runs the macro for its error.
void drawCopy(Toolbox& tb, std::string_view letter, std::string_view colourAndTurn, int colour,
              int16_t& a, int16_t& size) {
  Machine& m = tb.machine;
  if (!m.setDrawColour(colour) || !m.setDrawTurn(a)) m.draw(colourAndTurn + m.varptr(a));
  if (!m.setDrawScale(size)) m.draw("s=" + m.varptr(size));
  tb.GLYPHTABLE.drawTurned(m, letter);
}

}  // namespace

void Flight::step(int16_t d) {
  f = f * kGrowth;
  size = toInteger(basicInt(f));
  x = static_cast<float>(d) + (x / kXDivisor - kXOffset);
  y = y / kYDivisor;
}

int16_t Flight::landingX() const {
  return toInteger(x);
}
int16_t Flight::landingY() const {
  return toInteger(y);
}

int16_t nextShift(int16_t d) {
  return toInteger(static_cast<float>(d) + kShiftStep);
}

void closingAnimation(Toolbox& tb) {
  Machine& m = tb.machine;
  const std::string text(kFinale);
  const int16_t n = static_cast<int16_t>(text.size());
  int16_t d = kFirstShift;
  for (int16_t i = 1; i <= n; ++i) {
    const std::string_view letter(&text[static_cast<size_t>(i - 1)], 1);
    Flight flight;
    for (int16_t a = 0; a <= 360; a += kTurnStep) {
      flight.step(d);
      movePen(m, flight.x, flight.y);
      drawCopy(tb, letter, "c9 ta=", 9, a, flight.size);
      movePen(m, flight.x, flight.y);
      drawCopy(tb, letter, "c8 ta=", 8, a, flight.size);
    }
    int16_t X = flight.landingX();
    int16_t Y = flight.landingY();
    d = nextShift(d);
    // The landing: the scene's own variables, colour, angle and effect set just before.
    int16_t colour = 4, angle = 0, effect = 2;
    XOUTTEXT(tb, text.substr(static_cast<size_t>(i - 1), 1), X, Y, flight.size, colour, angle,
             effect);
  }

  LOADFONT(tb, "OUTLINE.VEC");
  XOUTTEXT(tb, "see you...", 15, 390, 24, 0, 0, 4);
  m.input(1);
  m.screen(0);
  m.width(80);
  m.cls();
  m.end(0);
}

}  // namespace vecfont::demo
