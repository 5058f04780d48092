// SCREEN, the canvas, CLS, VIEW, the default palettes, and the small helpers of the graphics state.
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "vecfont/services/draw_cache.h"
#include "vecfont/services/machine.h"
#include "vecfont/services/raster.h"
#include "vecfont/services/strokes.h"

namespace vecfont {

namespace {

// A 6-bit DAC value as 8 bits.
constexpr uint8_t widen(int v) {
  return static_cast<uint8_t>(v * 255 / 63);
}
constexpr Rgb dac(int r, int g, int b) {
  return {widen(r), widen(g), widen(b)};
}

// The 16 colours in 6-bit DAC values: 0 black, 1 blue ... 6 brown, 7 light grey, then the
// bright forms 8..15.
constexpr int kEga[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                             {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                             {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                             {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

// The grey ramp of entries 16..31.
constexpr int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Entries 32..247: three intensities (high, medium, low), each three saturations, each a
// 24-step hue circle blue - magenta - red - yellow - green - cyan - blue. A circle runs over
// five levels of one channel, the lowest level standing for "off".
constexpr int kLevels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                               {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                               {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};

std::array<Rgb, 256> makePalette256() {
  std::array<Rgb, 256> p{};
  for (int i = 0; i < 16; ++i) p[i] = dac(kEga[i][0], kEga[i][1], kEga[i][2]);
  for (int i = 0; i < 16; ++i) p[16 + i] = dac(kGreys[i], kGreys[i], kGreys[i]);
  for (int group = 0; group < 9; ++group) {
    const int* l = kLevels[group];
    for (int h = 0; h < 24; ++h) {
      int side = h / 4, step = h % 4;  // which sixth of the circle, and how far along it
      int r = 0, g = 0, b = 0;         // level indices 0..4
      switch (side) {
        case 0: r = step, g = 0, b = 4; break;       // blue, red rising
        case 1: r = 4, g = 0, b = 4 - step; break;   // magenta, blue falling
        case 2: r = 4, g = step, b = 0; break;       // red, green rising
        case 3: r = 4 - step, g = 4, b = 0; break;   // yellow, red falling
        case 4: r = 0, g = 4, b = step; break;       // green, blue rising
        default: r = 0, g = 4 - step, b = 4; break;  // cyan, green falling
      }
      p[32 + group * 24 + h] = dac(l[r], l[g], l[b]);
    }
  }
  return p;  // 248..255 stay black
}

}  // namespace

const std::array<Rgb, 256>& palette16() {
  static const std::array<Rgb, 256> palette = [] {
    std::array<Rgb, 256> p{};
    for (int i = 0; i < 16; ++i) p[i] = dac(kEga[i][0], kEga[i][1], kEga[i][2]);
    return p;
  }();
  return palette;
}

const std::array<Rgb, 256>& palette256() {
  static const std::array<Rgb, 256> palette = makePalette256();
  return palette;
}

void Machine::requireGraphics(const char* statement) const {
  if (screen_.mode == 0) raiseError(kIllegalFunctionCall, statement);
}

uint8_t Machine::attribute(int colour) const noexcept {
  int highest = screen_.colours - 1;
  return static_cast<uint8_t>(colour < 0 || colour > highest ? highest : colour);
}

void Machine::resetMacroState() noexcept {
  graphics_.scale = 0;
  graphics_.turnSet = false;
  graphics_.turnDegrees = 0;
  graphics_.turnXX = graphics_.turnYY = 256;
  graphics_.turnXY = graphics_.turnYX = 0;
  graphics_.blind = graphics_.noUpdate = false;
}

void Machine::setPen(int16_t x, int16_t y) noexcept {
  graphics_.penX = x;
  graphics_.penY = y;
  graphics_.penFracX = graphics_.penFracY = 128;
}

void Machine::centrePen() noexcept {
  const Viewport& v = graphics_.viewport;
  setPen(static_cast<int16_t>((v.right - v.left + 1) / 2),
         static_cast<int16_t>((v.bottom - v.top + 1) / 2));
}

namespace {

// cos and sin of whole degrees, exact where they are rational (0, 1/2, 1), so that turned moves
// by 30, 60, 90 ... degrees round the same way on every machine.
void cosSinDegrees(int degrees, double& c, double& s) {
  double radians = degrees * (3.14159265358979323846 / 180.0);
  c = std::cos(radians);
  s = std::sin(radians);
  auto snap = [](double v) {
    double halves = std::nearbyint(v * 2);
    return std::fabs(v * 2 - halves) < 1e-9 ? halves / 2 : v;
  };
  c = snap(c);
  s = snap(s);
}

// cos and sin of every angle a macro can set, -360..360, computed once by cosSinDegrees.
struct TurnTable {
  std::array<std::array<double, 2>, 721> cosSin;
  TurnTable() {
    for (int d = -360; d <= 360; ++d) cosSinDegrees(d, cosSin[d + 360][0], cosSin[d + 360][1]);
  }
};

}  // namespace

void Machine::setTurn(GraphicsState& g, int degrees) const noexcept {
  static const TurnTable table;
  double c, s;
  if (degrees >= -360 && degrees <= 360) {
    c = table.cosSin[degrees + 360][0];
    s = table.cosSin[degrees + 360][1];
  } else {
    cosSinDegrees(degrees, c, s);
  }
  g.turnSet = true;
  g.turnDegrees = degrees;
  // a = pixel width over height: 213/256 in mode 13, 1 in mode 12. The factors are kept in
  // 1/256 pixel so that dx*s*a*256 = dx*s*213 stays exact for s = 1/2.
  if (screen_.mode == 13) {
    g.turnXX = 256 * c;
    g.turnXY = s * 65536.0 / 213.0;
    g.turnYX = -s * 213.0;
    g.turnYY = 256 * c;
  } else {
    g.turnXX = g.turnYY = 256 * c;
    g.turnXY = 256 * s;
    g.turnYX = -256 * s;
  }
}

// SCREEN: the current mode again changes nothing at all; a mode other than 0 that is not
// configured (or not 12/13) is error 5 with nothing changed, also on a canvas.
void Machine::screen(int mode) {
  if (mode == screen_.mode && mode != kCanvasMode) return;
  bool known = mode == 12 || mode == 13;
  if (mode != 0 && (!known || std::find(config_.modes.begin(), config_.modes.end(), mode) ==
                                  config_.modes.end()))
    raiseError(kIllegalFunctionCall, "SCREEN");
  switch (mode) {
    case 12: startPicture(mode, 640, 480, 16); break;
    case 13: startPicture(mode, 320, 200, 256); break;
    default: startPicture(mode, 0, 0, 16); break;
  }
}

void Machine::canvas(int width, int height) {
  if (width < 1 || height < 1 || width > kCanvasMaxSide || height > kCanvasMaxSide ||
      static_cast<long>(width) * height > kCanvasMaxPixels)
    raiseError(kIllegalFunctionCall, "CANVAS");
  startPicture(kCanvasMode, width, height, 256);
}

void Machine::setRaster(bool keep) {
  if (screen_.mode != 0) throw std::logic_error("the raster is chosen before a picture starts");
  config_.raster = keep;
}

void Machine::startPicture(int mode, int width, int height, int colours) {
  screen_.mode = mode;
  screen_.width = width;
  screen_.height = height;
  screen_.colours = colours;
  screen_.palette = colours == 256 ? palette256() : palette16();
  // A buffer made afresh comes zeroed without a write (ZeroedAllocator).
  screen_.pixels =
      config_.raster ? Pixels(static_cast<size_t>(screen_.width) * screen_.height) : Pixels();
  inked_ = false;
  if (config_.strokeLog) config_.strokeLog->reset(screen_.width, screen_.height);
  if (mode != 0 && config_.compiledMacros && !macroCache_)
    macroCache_.reset(new MacroCache);  // default-initialised: entries untouched until used
  if (macroCache_) {
    macroCache_->plainRaster = !config_.segmentLog && !config_.strokeLog && config_.raster;
    macroCache_->bounded = config_.budget || config_.workLimit;
  }
  graphics_ = GraphicsState{};
  graphics_.viewport.right = screen_.width - 1;
  graphics_.viewport.bottom = screen_.height - 1;
  centrePen();
  resetConsole();
}

// CLS: in a graphics mode the viewport goes to colour 0; when no VIEW is in force the whole
// screen is cleared and the console's cursor goes home as well.
void Machine::cls() {
  if (screen_.mode == 0) {
    resetConsole();
    return;
  }
  fillBox(screen_, graphics_.viewport, graphics_.viewport.left, graphics_.viewport.top,
          graphics_.viewport.right, graphics_.viewport.bottom, 0);
  if (StrokeLog* log = config_.strokeLog) {
    const Viewport& v = graphics_.viewport;
    log->box(v.left, v.top, v.right, v.bottom, 0, v);
  }
  resetMacroState();
  centrePen();
  graphics_.colour = 15;
  if (!graphics_.viewport.set) resetConsole();
  if (Backend* out = backend()) out->drawn(*this);
}

// VIEW (x1,y1)-(x2,y2),fill,border: corners in screen pixels, in any order, on the screen
// (else error 5). fill -1: the inside keeps its picture; border -1: no frame. Other colours
// count as for PSET. The frame lies one pixel outside and is clipped to the screen.
void Machine::view(int x1, int y1, int x2, int y2, int fill, int border) {
  requireGraphics("VIEW");
  ClipRect whole{0, 0, screen_.width - 1, screen_.height - 1};
  if (!whole.contains(x1, y1) || !whole.contains(x2, y2)) raiseError(kIllegalFunctionCall, "VIEW");
  Viewport& v = graphics_.viewport;
  v.left = std::min(x1, x2);
  v.right = std::max(x1, x2);
  v.top = std::min(y1, y2);
  v.bottom = std::max(y1, y2);
  v.set = true;
  StrokeLog* log = config_.strokeLog;
  if (fill != -1 || border != -1) inked_ = true;
  if (fill != -1) {
    fillBox(screen_, v, v.left, v.top, v.right, v.bottom, attribute(fill));
    if (log) log->box(v.left, v.top, v.right, v.bottom, attribute(fill), v);
  }
  if (border != -1) {
    uint8_t c = attribute(border);
    int l = v.left - 1, t = v.top - 1, r = v.right + 1, b = v.bottom + 1;
    drawOrCountLine(screen_, whole, l, t, r, t, c);
    drawOrCountLine(screen_, whole, l, b, r, b, c);
    drawOrCountLine(screen_, whole, l, t, l, b, c);
    drawOrCountLine(screen_, whole, r, t, r, b, c);
    if (log) {  // the frame as one closed line around the viewport
      const auto at = [](int p) { return (p << 8) + 128; };
      log->line(at(l), at(t), at(r), at(t), c, whole);
      log->line(at(r), at(t), at(r), at(b), c, whole);
      log->line(at(r), at(b), at(l), at(b), c, whole);
      log->line(at(l), at(b), at(l), at(t), c, whole);
    }
  }
  resetMacroState();
  centrePen();
  if (Backend* out = backend()) out->drawn(*this);
}

void Machine::view() {
  requireGraphics("VIEW");
  graphics_.viewport = Viewport{};
  graphics_.viewport.right = screen_.width - 1;
  graphics_.viewport.bottom = screen_.height - 1;
  resetMacroState();
  centrePen();
}

}  // namespace vecfont
