// OUTTEXT, CIRCTEXT, SINTEXT and XOUTTEXT: a preamble that places the pen, the settings of
// scale, colour and turn angle that DRAW makes through variable references, and a walk that
// hands each character's glyph to DRAW (a whole text at once where the turn stays).
#include <cstddef>
#include <string_view>

#include "vecfont/toolbox/vecfont.h"

namespace vecfont {

namespace {

// Runs one setting command "<prefix>=" followed by a reference to `variable`, e.g. "s=" and the
// three reference bytes. The reference lives only for this DRAW, so no glyph drawn later can
// name it. No allocation: the macro is built in a small buffer.
void drawSetting(Machine& m, std::string_view prefix, int16_t& variable) {
  const VarRef ref = m.varptr(variable);
  char macro[8];
  size_t length = 0;
  for (char c : prefix) macro[length++] = c;
  for (char c : ref.bytes()) macro[length++] = c;
  m.draw(std::string_view(macro, length));
}

// The setting DRAW makes with "<prefix>=" and a reference to `variable`, made directly where it
// succeeds; where it fails, the macro itself runs for its error.
void setScale(Machine& m, int16_t& variable, std::string_view prefix) {
  if (!m.setDrawScale(variable)) drawSetting(m, prefix, variable);
}
void setColour(Machine& m, int16_t& variable, std::string_view prefix) {
  if (!m.setDrawColour(variable)) drawSetting(m, prefix, variable);
}
void setTurn(Machine& m, int16_t& variable, std::string_view prefix) {
  if (!m.setDrawTurn(variable)) drawSetting(m, prefix, variable);
}

// Steps shared by the text routines. The continuation rule: a coordinate of -1 stands for the
// pen's, which is written back into the caller's variable.
void continueAtPen(Machine& m, IntArg& x, IntArg& y) {
  if (x.get() == -1) x.set(toInteger(m.point(0)));
  if (y.get() == -1) y.set(toInteger(m.point(1)));
}

void defaultTo(IntArg& value, int16_t fallback) {
  if (value.get() == 0) value.set(fallback);
}

// The radius of the rounded and random-colour effects, from the size as passed.
float effectRadius(int16_t size) {
  return size > 12 ? 2.5f : 1.5f;
}

// Copy k of the rounded and random-colour effects: about one radius from (x, y), at k radians.
int16_t roundedX(int16_t x, int k, float radius) {
  return toInteger(static_cast<float>(x) + basicSin(static_cast<float>(k)) * radius);
}
int16_t roundedY(int16_t y, int k, float radius) {
  return toInteger(static_cast<float>(y) + basicCos(static_cast<float>(k)) * radius);
}

// -1 would mean the pen's coordinate to OUTTEXT; a copy that lands there is drawn at 0.
void avoidContinuation(int16_t& coordinate) {
  if (coordinate == -1) coordinate = 0;
}

}  // namespace

void OUTTEXT(Toolbox& tb, std::string_view text, IntArg x, IntArg y, IntArg size, IntArg colour,
             IntArg angle) {
  Machine& m = tb.machine;
  continueAtPen(m, x, y);
  m.movePen(x, y);  // PSET (x, y), POINT(x, y), also without pixels
  const size_t n = text.size();
  defaultTo(size, 4);
  setScale(m, size.ref(), "s=");
  setColour(m, colour.ref(), "c=");
  setTurn(m, angle.ref(), "ta=");
  tb.GLYPHTABLE.draw(m, text.substr(0, n));
}

void CIRCTEXT(Toolbox& tb, std::string_view text, IntArg x, IntArg y, IntArg size, IntArg colour) {
  Machine& m = tb.machine;
  continueAtPen(m, x, y);
  m.movePen(x, y);  // PSET (x, y), POINT(x, y), also without pixels
  const size_t n = text.size();
  int16_t turn = 0;
  defaultTo(size, 4);
  setScale(m, size.ref(), "S=");
  setColour(m, colour.ref(), "C=");
  // Each glyph turns a further 355/n degrees; the sum is rounded anew for every glyph, so a
  // step with a fraction of one half alternates between rounding down and up.
  for (size_t i = 0; i < n; ++i) {
    turn = toInteger(static_cast<float>(turn) + 355.0f / static_cast<float>(n));
    setTurn(m, turn, "TA=");
    tb.GLYPHTABLE.drawTurned(m, text.substr(i, 1));
  }
}

void SINTEXT(Toolbox& tb, std::string_view text, IntArg x, IntArg y, IntArg size, IntArg colour,
             IntArg divisor, IntArg largestTurn) {
  Machine& m = tb.machine;
  continueAtPen(m, x, y);
  m.movePen(x, y);  // PSET (x, y), POINT(x, y), also without pixels
  const size_t n = text.size();
  defaultTo(size, 4);
  defaultTo(divisor, 5);
  defaultTo(largestTurn, 50);
  setScale(m, size.ref(), "S=");
  setColour(m, colour.ref(), "C=");
  for (size_t i = 1; i <= n; ++i) {
    // Set afresh for each glyph: SIN(i / divisor) * largest turn, in single precision.
    const float wave = basicSin(static_cast<float>(i) / static_cast<float>(divisor.get()));
    int16_t turn = toInteger(wave * static_cast<float>(largestTurn.get()));
    setTurn(m, turn, "TA=");
    tb.GLYPHTABLE.drawTurned(m, text.substr(i - 1, 1));
  }
}

void XOUTTEXT(Toolbox& tb, std::string_view text, IntArg x, IntArg y, IntArg size, IntArg colour,
              IntArg angle, IntArg effect) {
  Machine& m = tb.machine;
  continueAtPen(m, x, y);
  const float radius = effectRadius(size);

  switch (effect.get()) {
    case 1: {  // bold: a second copy one pixel to the right
      OUTTEXT(tb, text, x.ref(), y.ref(), size.ref(), colour.ref(), angle.ref());
      int16_t x1 = add16(x, 1);
      OUTTEXT(tb, text, x1, y.ref(), size.ref(), colour.ref(), angle.ref());
      return;
    }
    case 2: {  // shadowed: a copy in the other half of the palette, 2 pixels right and down
      OUTTEXT(tb, text, x.ref(), y.ref(), size.ref(), colour.ref(), angle.ref());
      int16_t shadow = add16(colour, -8);
      if (shadow < 0) shadow = add16(shadow, 16);
      colour.set(shadow);
      x.set(add16(x, 2));
      y.set(add16(y, 2));
      OUTTEXT(tb, text, x.ref(), y.ref(), size.ref(), colour.ref(), angle.ref());
      return;
    }
    case 3:  // rounded: nine copies around (x, y)
      for (int k = 0; k <= 8; ++k) {
        int16_t xk = roundedX(x, k, radius);
        int16_t yk = roundedY(y, k, radius);
        avoidContinuation(xk);
        avoidContinuation(yk);
        OUTTEXT(tb, text, xk, yk, size.ref(), colour.ref(), angle.ref());
      }
      return;
    case 4:  // random colours: ten copies around (x, y), each in a colour of its own
      for (int k = 0; k <= 9; ++k) {
        int16_t xk = roundedX(x, k, radius);
        int16_t yk = roundedY(y, k, radius);
        colour.set(toInteger(m.rnd() * 15.0f));
        avoidContinuation(xk);
        avoidContinuation(yk);
        OUTTEXT(tb, text, xk, yk, size.ref(), colour.ref(), angle.ref());
      }
      return;
    default:
      if (effect.get() < 0 || effect.get() > 255) raiseError(kIllegalFunctionCall, "XOUTTEXT");
      OUTTEXT(tb, text, x.ref(), y.ref(), size.ref(), colour.ref(), angle.ref());
      return;
  }
}

}  // namespace vecfont
