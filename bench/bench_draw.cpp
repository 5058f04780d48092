// DRAW against its floor and a peer: glyph-like macros in mode 12 at scale 4 and 24, upright
// and turned; the floor draws the very same segments with the rasteriser alone; the peer sets
// Hershey stroke text of the same cap height with GNU libplot into an in-memory bitmap.
// Prints glyphs/s, ns/glyph, the ratios, and the heap allocations made inside DRAW.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "vecfont/services/machine.h"
#include "vecfont/services/raster.h"
#include "vecfont/toolbox/measure.h"
#include "vecfont/toolbox/vecfont.h"

#ifdef VECFONT_HAVE_LIBPLOT
#include <plot.h>
#endif

// Every allocation of the process is counted, so that the interpreted runs can show none.
// (GCC takes the replacement pair for a mismatch.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
unsigned long long allocations = 0;
}
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using vecfont::Machine;

// Ten glyph-like macros on a grid 8 units high, written as fonts write them: each draws its
// letter from the baseline and ends, by a blind move, where the next one begins.
const std::string_view kGlyphs[] = {
    "U8BR5D8BM-5,-4R5BM+2,4",           // H
    "BU8R4F1D2G1L4BR4F1D2G1L4BR7",      // B
    "BR5BU7H1L3G1D6F1R3E1BD1BR2",       // C
    "U8R3F2D4G2L3BR7",                  // D
    "BU8R5BM-5,0D8R5BM-5,-4R3BM+4,4",   // E
    "BU8F4E4BM-4,4D4BR6",               // Y
    "U6E2F2D6BU4L4BM+6,4",              // A
    "U8F3E3D8BR2",                      // M
    "BU1F1R3E1U2H1L3H1U2E1R3F1BD7BR2",  // S
    "BU8R6BM-3,0D8BR5",                 // T
};
constexpr int kGlyphCount = 10;
constexpr int kCapUnits = 8;

// One page: rows of text, the first half upright and the second turned by 30 degrees, each row
// begun as the text routines begin a text: the pen set (PSET in the colour the pixel has), then
// scale, colour and turn. Returns the number of glyphs drawn.
int drawPage(Machine& m, int scale) {
  m.view();  // no scale, no turn
  const std::string size = scale == 4 ? "S4" : "S24";
  const int pixelsPerUnit = scale / 4;
  const int advance = 7 * pixelsPerUnit, line = 12 * pixelsPerUnit;
  const int perRow = 600 / advance, rows = 440 / line;
  int glyphs = 0;
  for (int row = 0; row < rows; ++row) {
    const bool turned = row >= rows / 2;
    // A turned row climbs; it is set as four texts side by side, so that it stays on screen.
    const int perText = turned ? perRow / 4 : perRow;
    for (int i = 0; i < (turned ? 4 * perText : perRow); ++i, ++glyphs) {
      if (i % perText == 0) {
        const int x = (turned ? 40 : 10) + i / perText * 145;
        const int y = 20 + row * line + kCapUnits * pixelsPerUnit;
        m.pset(x, y, m.point(static_cast<double>(x), static_cast<double>(y)));
        m.draw(size);
        m.draw("C14");
        m.draw(turned ? "TA30" : "TA0");
      }
      m.draw(kGlyphs[(row + i) % kGlyphCount]);
    }
  }
  return glyphs;
}

// The same page set with the shipped standard font through OUTTEXT, which sets scale, colour
// and turn through variable references before each text, as programs call it.
// (The texts are made once, so that the page times OUTTEXT and not the making of strings.)
const char* const kFontText = "Sphinx of black quartz, judge my vow! 0123456789 #%&*+-=/<>?";
int fontPage(vecfont::Toolbox& tb, int scale) {
  const int size = scale, pixelsPerUnit = scale / 4;
  const int advance = 6 * pixelsPerUnit, line = 12 * pixelsPerUnit;
  const int perRow = 600 / advance, rows = 440 / line;
  static std::map<int, std::vector<std::string>> textsOf;
  std::vector<std::string>& made = textsOf[scale];
  if (made.empty()) {
    const std::string_view all(kFontText);
    for (int row = 0; row < rows; ++row) {
      const int texts = row >= rows / 2 ? 4 : 1, perText = perRow / texts;
      for (int t = 0; t < texts; ++t) {
        std::string text;
        for (int i = 0; i < perText; ++i) text += all[(row * 7 + t * perText + i) % all.size()];
        made.push_back(text);
      }
    }
  }
  int glyphs = 0;
  size_t next = 0;
  for (int row = 0; row < rows; ++row) {
    const bool turned = row >= rows / 2;
    const int texts = turned ? 4 : 1, perText = perRow / texts;
    for (int t = 0; t < texts; ++t) {
      vecfont::OUTTEXT(tb, made[next++], (turned ? 40 : 10) + t * 145, 20 + row * line, size, 14,
                       turned ? 30 : 0);
      glyphs += perText;
    }
  }
  return glyphs;
}

struct Page {
  std::vector<vecfont::Segment> segments;
  vecfont::Screen picture;  // what the interpreter drew on a black screen
  int glyphs = 0;
};

// Draws a page once on a fresh machine, recording its segments and picture.
template <typename Draw>
Page recordPage(Draw draw) {
  Page page;
  vecfont::MachineConfig config;
  config.segmentLog = &page.segments;
  config.directory = VECFONT_SOURCE_DIR "/fonts";
  Machine m(config);
  m.screen(12);
  page.glyphs = draw(m);
  page.picture = m.screenBuffer();
  return page;
}

const Page& page(bool font, int scale) {
  static std::map<std::pair<bool, int>, Page> pages;
  auto it = pages.find({font, scale});
  if (it == pages.end()) {
    Page p = font ? recordPage([scale](Machine& m) {
      vecfont::Toolbox tb(m);
      vecfont::LOADFONT(tb, "ASCII.VEC");
      return fontPage(tb, scale);
    })
                  : recordPage([scale](Machine& m) { return drawPage(m, scale); });
    it = pages.emplace(std::pair{font, scale}, std::move(p)).first;
  }
  return it->second;
}

// The limit: a bare Bresenham of a fully visible line by the same rule (step i of the major
// axis moves the minor one floor((2im + n) / 2n) pixels), with nothing to clip or check.
inline void bareLine(uint8_t* pixels, int stride, int x0, int y0, int x1, int y1, uint8_t c) {
  int dx = x1 - x0, dy = y1 - y0;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -stride : stride;
  dx = dx < 0 ? -dx : dx;
  dy = dy < 0 ? -dy : dy;
  uint8_t* p = pixels + y0 * stride + x0;
  if (dx >= dy) {
    int err = dx;
    for (int i = 0; i <= dx; ++i, p += sx) {
      *p = c;
      err += 2 * dy;
      if (err >= 2 * dx) err -= 2 * dx, p += sy;
    }
  } else {
    int err = dy;
    for (int i = 0; i <= dy; ++i, p += sy) {
      *p = c;
      err += 2 * dx;
      if (err >= 2 * dy) err -= 2 * dy, p += sx;
    }
  }
}

vecfont::Screen blankScreen() {
  Machine m;
  m.screen(12);
  return m.screenBuffer();
}

void floorInto(vecfont::Screen& screen, const Page& p) {
  for (const vecfont::Segment& s : p.segments) vecfont::drawSegment(screen, s);
}
void limitInto(vecfont::Screen& screen, const Page& p) {
  for (const vecfont::Segment& s : p.segments)
    bareLine(screen.pixels.data(), screen.width, s.x0, s.y0, s.x1, s.y1, s.colour);
}

std::map<std::string, double> nsPerGlyph;  // filled by the runs, read for the ratios

void perGlyph(benchmark::State& state, int glyphs) {
  state.SetItemsProcessed(state.iterations() * glyphs);
  state.counters["ns/glyph"] =
      benchmark::Counter(static_cast<double>(glyphs) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void interpreted(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  Machine m;
  m.screen(12);
  int glyphs = drawPage(m, scale);  // warm: the machine's own buffers exist now
  unsigned long long before = allocations;
  for (auto _ : state) benchmark::DoNotOptimize(drawPage(m, scale));
  unsigned long long made = allocations - before;
  perGlyph(state, glyphs);
  state.counters["allocs"] = static_cast<double>(made);
}

void fontInterpreted(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  Machine m({.directory = VECFONT_SOURCE_DIR "/fonts"});
  m.screen(12);
  vecfont::Toolbox tb(m);
  vecfont::LOADFONT(tb, "ASCII.VEC");
  int glyphs = fontPage(tb, scale);
  for (auto _ : state) benchmark::DoNotOptimize(fontPage(tb, scale));
  perGlyph(state, glyphs);
}

template <void (*Into)(vecfont::Screen&, const Page&)>
void replayed(benchmark::State& state, bool font) {
  const Page& p = page(font, static_cast<int>(state.range(0)));
  vecfont::Screen screen = blankScreen();
  for (auto _ : state) {
    Into(screen, p);
    benchmark::ClobberMemory();
  }
  perGlyph(state, p.glyphs);
  state.counters["segments"] = static_cast<double>(p.segments.size());
}

void drawFloor(benchmark::State& state) {
  replayed<floorInto>(state, false);
}
void drawLimit(benchmark::State& state) {
  replayed<limitInto>(state, false);
}
void fontFloor(benchmark::State& state) {
  replayed<floorInto>(state, true);
}
void fontLimit(benchmark::State& state) {
  replayed<limitInto>(state, true);
}

BENCHMARK(interpreted)->Name("draw/interpreted")->Arg(4)->Arg(24);
BENCHMARK(drawFloor)->Name("draw/floor")->Arg(4)->Arg(24);
BENCHMARK(drawLimit)->Name("draw/limit")->Arg(4)->Arg(24);
BENCHMARK(fontInterpreted)->Name("font/interpreted")->Arg(4)->Arg(24);
BENCHMARK(fontFloor)->Name("font/floor")->Arg(4)->Arg(24);
BENCHMARK(fontLimit)->Name("font/limit")->Arg(4)->Arg(24);

// SINTEXT per character as texts grow: every text starts far to the left so that the pen stays
// in 16 bits for the longest, and the time is the macro work rather than the pixels. Every text
// repeats the same ten characters, so that each length draws the same glyphs equally often;
// only the turns they meet grow (101 of them, over a thousand pairs of glyph and turn).
// The same with every macro scanned (no compiled macros), which the cache must never lose to.
std::map<int, double> nsPerCharacter, nsPerCharacterScanned;
void sintext(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool compiled = state.range(1) != 0;
  Machine m({.directory = VECFONT_SOURCE_DIR "/fonts", .compiledMacros = compiled});
  m.screen(12);
  vecfont::Toolbox tb(m);
  vecfont::LOADFONT(tb, "ASCII.VEC");
  std::string text;
  for (int i = 0; i < n; ++i) text += "Black Quiz"[i % 10];
  vecfont::SINTEXT(tb, text, -32000, 240, 4, 14, 5, 50);
  for (auto _ : state) vecfont::SINTEXT(tb, text, -32000, 240, 4, 14, 5, 50);
  state.counters["ns/char"] =
      benchmark::Counter(static_cast<double>(n) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(sintext)->Name("sintext")->ArgsProduct({{10, 100, 1000, 10000}, {1, 0}});

// P of a small box on canvases from a screen to the largest: its cost follows the area it
// fills, not the canvas (the fill once cleared a bitmap of the whole canvas for every P).
void fillSmallArea(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Machine m;
  m.canvas(side, side);
  m.draw("C4 BM10,10 R6 D6 L6 U6");  // a box of 5x5 pixels inside
  int paint = 0;
  for (auto _ : state) {
    m.draw(paint ? "BM12,12 P2,4" : "BM12,12 P3,4");  // another colour each time: never skipped
    paint ^= 1;
  }
  state.counters["ns/P"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(fillSmallArea)->Name("fill/small-area")->Arg(640)->Arg(2048)->Arg(4096);

#ifdef VECFONT_HAVE_LIBPLOT
// Sets up a pnm plotter on a 640x480 bitmap, user coordinates in pixels, y up.
plPlotter* openPlotter(FILE* out, plPlotterParams*& params) {
  params = pl_newplparams();
  pl_setplparam(params, "BITMAPSIZE", const_cast<char*>("640x480"));
  plPlotter* p = pl_newpl_r("pnm", nullptr, out, stderr, params);
  pl_openpl_r(p);
  pl_fspace_r(p, 0, 0, 640, 480);
  pl_fontname_r(p, "HersheySerif");
  pl_pencolorname_r(p, "white");
  return p;
}

// The font size whose capital H is `capPixels` high: measured once on a bitmap written to memory.
double fontSizeForCap(int capPixels) {
  char* buffer = nullptr;
  size_t length = 0;
  FILE* memory = open_memstream(&buffer, &length);
  plPlotterParams* params = nullptr;
  plPlotter* p = openPlotter(memory, params);
  pl_pencolorname_r(p, "black");  // the page is white
  const double probe = 100;
  pl_ffontsize_r(p, probe);
  pl_fmove_r(p, 100, 100);
  pl_alabel_r(p, 'l', 'x', "H");
  pl_closepl_r(p);
  pl_deletepl_r(p);
  pl_deleteplparams(params);
  std::fclose(memory);
  // A binary PNM (P4 bitmap, P5 grey or P6 colour); the rows that hold dark pixels.
  int top = -1, bottom = -1;
  const char* at = buffer;
  const char* const end = buffer + length;
  auto field = [&]() {  // the next header number, past blanks and comments
    while (at < end && (std::isspace(static_cast<unsigned char>(*at)) || *at == '#'))
      if (*at == '#')
        while (at < end && *at != '\n') ++at;
      else
        ++at;
    int v = 0;
    while (at < end && std::isdigit(static_cast<unsigned char>(*at))) v = v * 10 + (*at++ - '0');
    return v;
  };
  if (length > 2 && buffer[0] == 'P' && buffer[1] >= '4' && buffer[1] <= '6') {
    const char kind = buffer[1];
    at = buffer + 2;
    const int w = field(), h = field();
    if (kind != '4') field();  // maxval
    ++at;                      // the single blank before the pixels
    const auto* px = reinterpret_cast<const unsigned char*>(at);
    const size_t rowBytes = kind == '4' ? (w + 7) / 8 : static_cast<size_t>(w) * (kind - '4');
    for (int y = 0; y < h && at + (y + 1) * rowBytes <= end; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned char* row = px + y * rowBytes;
        const bool dark =
            kind == '4' ? (row[x / 8] >> (7 - x % 8) & 1) : row[x * (kind - '4')] < 128;
        if (dark) {
          if (top < 0) top = y;
          bottom = y;
        }
      }
  }
  std::free(buffer);
  if (top < 0) {
    std::fprintf(stderr, "bench_draw: could not measure libplot's cap height\n");
    std::exit(1);
  }
  const double probeCap = bottom - top + 1;
  return probe * capPixels / probeCap;
}

void peer(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const int capPixels = kCapUnits * scale / 4;
  const double size = fontSizeForCap(capPixels);
  FILE* sink = std::fopen("/dev/null", "w");
  plPlotterParams* params = nullptr;
  plPlotter* p = openPlotter(sink, params);
  pl_ffontsize_r(p, size);
  // The same rows and glyph counts as the interpreted page.
  const int pixelsPerUnit = scale / 4;
  const int advance = 7 * pixelsPerUnit, line = 12 * pixelsPerUnit;
  const int perRow = 600 / advance, rows = 440 / line;
  std::vector<std::string> texts;
  const char letters[] = "HBCDEYAMST";
  for (int row = 0; row < rows; ++row) {
    std::string t;
    for (int i = 0; i < perRow; ++i) t += letters[(row + i) % kGlyphCount];
    texts.push_back(t);
  }
  for (auto _ : state) {
    pl_ftextangle_r(p, 0);
    for (int row = 0; row < rows; ++row) {
      if (row == rows / 2) pl_ftextangle_r(p, 30);
      pl_fmove_r(p, 10, 480 - (20 + row * line + capPixels));
      pl_alabel_r(p, 'l', 'x', texts[row].c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * rows * perRow);
  state.counters["ns/glyph"] =
      benchmark::Counter(static_cast<double>(rows * perRow) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["fontsize"] = size;
  // Writing the image is not part of the measurement; /dev/null takes it.
  pl_closepl_r(p);
  pl_deletepl_r(p);
  pl_deleteplparams(params);
  std::fclose(sink);
}
BENCHMARK(peer)->Name("draw/peer-libplot-hershey")->Arg(4)->Arg(24);
#endif

// Keeps each benchmark's ns/glyph (the median when repeated) for the ratios printed at the end.
class Recorder : public vecfont::bench::CounterRecorder {
 public:
  Recorder() : CounterRecorder(nsPerGlyph) {}
  std::map<std::string, double> allocationsSeen;

 private:
  // Beside ns/glyph: the SINTEXT figures per character, and the most allocations seen.
  void record(const Run& run) override {
    auto c = run.counters.find("ns/char");
    if (c != run.counters.end()) {
      // args "N/1" (compiled) or "N/0" (scanned)
      const std::string& args = run.run_name.args;
      const int n = std::stoi(args);
      (args.ends_with("/0") ? nsPerCharacterScanned : nsPerCharacter)[n] = c->second;
    }
    auto a = run.counters.find("allocs");
    if (a != run.counters.end()) {
      double& most = allocationsSeen[run.run_name.str()];
      most = std::max(most, a->second.value);
    }
  }
};

// Whether the interpreted page, its floor and its limit leave the same picture.
bool samePictures(bool font, int scale) {
  const Page& p = page(font, scale);
  vecfont::Screen floor = blankScreen(), limit = blankScreen();
  floorInto(floor, p);
  limitInto(limit, p);
  bool visible = false;
  for (uint8_t px : p.picture.pixels) visible |= px != 0;
  return visible && floor.pixels == p.picture.pixels && limit.pixels == p.picture.pixels;
}

// Every segment of the pages lies wholly on the screen, as the bare limit needs.
bool allVisible(bool font, int scale) {
  vecfont::ClipRect screen{0, 0, 639, 479};
  for (const vecfont::Segment& s : page(font, scale).segments)
    if (!screen.contains(s.x0, s.y0) || !screen.contains(s.x1, s.y1)) {
      std::fprintf(stderr, "%d,%d-%d,%d\n", s.x0, s.y0, s.x1, s.y1);
      return false;
    }
  return true;
}

// One figure of each kind per round, in turns (bench_support.h): the page through DRAW or
// OUTTEXT, its floor and its limit; and SINTEXT at each length, compiled and scanned.
struct Held {
  vecfont::bench::Interleaved pages[2][2];  // [font][scale 4, 24]
  vecfont::bench::Interleaved sintext;
  vecfont::bench::Interleaved measuring;  // a line of 100 characters measured, and drawn
};

// A machine (and toolbox) that lives as long as the measurement.
struct Stage {
  explicit Stage(bool compiled = true)
      : machine({.directory = VECFONT_SOURCE_DIR "/fonts", .compiledMacros = compiled}),
        tb(machine) {
    machine.screen(12);
    vecfont::LOADFONT(tb, "ASCII.VEC");
  }
  Machine machine;
  vecfont::Toolbox tb;
};

void measureHeld(Held& held, int rounds, double seconds) {
  static std::vector<std::unique_ptr<Stage>> stages;
  static std::vector<std::unique_ptr<vecfont::Screen>> screens;
  for (int font = 0; font < 2; ++font)
    for (int k = 0; k < 2; ++k) {
      const int scale = k == 0 ? 4 : 24;
      const Page& p = page(font != 0, scale);
      Stage& stage = *stages.emplace_back(std::make_unique<Stage>());
      vecfont::Screen& screen =
          *screens.emplace_back(std::make_unique<vecfont::Screen>(blankScreen()));
      vecfont::bench::Interleaved& trio = held.pages[font][k];
      if (font)
        trio.add(
            "drawn", [&stage, scale] { fontPage(stage.tb, scale); }, p.glyphs);
      else
        trio.add(
            "drawn", [&stage, scale] { drawPage(stage.machine, scale); }, p.glyphs);
      trio.add(
          "floor",
          [&screen, &p] {
            floorInto(screen, p);
            benchmark::ClobberMemory();
          },
          p.glyphs);
      trio.add(
          "limit",
          [&screen, &p] {
            limitInto(screen, p);
            benchmark::ClobberMemory();
          },
          p.glyphs);
      trio.run(rounds, seconds);
    }
  for (int n : {10, 100, 1000, 10000})
    for (bool compiled : {true, false}) {
      Stage& stage = *stages.emplace_back(std::make_unique<Stage>(compiled));
      std::string text;
      for (int i = 0; i < n; ++i) text += "Black Quiz"[i % 10];
      held.sintext.add(
          std::to_string(n) + (compiled ? "" : "/scanned"),
          [&stage, text] { vecfont::SINTEXT(stage.tb, text, -32000, 240, 4, 14, 5, 50); }, n);
    }
  held.sintext.run(rounds, seconds);
  Stage& stage = *stages.emplace_back(std::make_unique<Stage>());
  static std::string line;
  for (int i = 0; i < 100; ++i) line += kFontText[i % 60];
  held.measuring.add(
      "measure",
      [&stage] { benchmark::DoNotOptimize(vecfont::measureText(stage.tb.GLYPHTABLE, line, {})); },
      1);
  held.measuring.add(
      "draw", [&stage] { vecfont::OUTTEXT(stage.tb, line, 10, 200, 4, 15, 0); }, 1);
  held.measuring.run(rounds, seconds);
}

bool printRatios(const Held& held, int cpu) {
  using vecfont::bench::show;
  bool pictures = true;
  std::printf("\n== ratios ==\n");
  std::printf("bench_draw, pinned to %s\n", vecfont::bench::describeCpu(cpu).c_str());
  std::printf(
      "  (ns/glyph; median (lowest-highest) of rounds that run drawn, floor and limit in "
      "turns; limit: a bare Bresenham of the same segments)\n");
  for (int font = 0; font < 2; ++font) {
    for (int k = 0; k < 2; ++k) {
      const int scale = k == 0 ? 4 : 24;
      const vecfont::bench::Interleaved& t = held.pages[font][k];
      const bool same = samePictures(font != 0, scale);
      pictures &= same;
      const double target = font ? (scale == 4 ? 1.5 : 1.2) : (scale == 4 ? 2.0 : 1.5);
      std::printf("  %s S%-2d %s %s  floor %s  limit %s\n", font ? "OUTTEXT" : "DRAW   ", scale,
                  font ? "outtext" : "draw", show(t.ns("drawn"), 1).c_str(),
                  show(t.ns("floor"), 1).c_str(), show(t.ns("limit"), 1).c_str());
      std::printf("           drawn/limit %s (<= %.1f)  floor/limit %s  pictures %s\n",
                  show(t.ratio("drawn", "limit")).c_str(), target,
                  show(t.ratio("floor", "limit")).c_str(), same ? "identical" : "DIFFER");
    }
  }
  std::printf("  SINTEXT ns/char:");
  for (int n : {10, 100, 1000, 10000})
    std::printf("  %d: %s", n, show(held.sintext.ns(std::to_string(n)), 1).c_str());
  std::printf("\n    10000 chars / 10 chars %s (<= 1.3)\n",
              show(held.sintext.ratio("10000", "10")).c_str());
  std::printf("    compiled / scanned:");
  for (int n : {10, 100, 1000, 10000})
    std::printf(
        "  %d: %s", n,
        show(held.sintext.ratio(std::to_string(n), std::to_string(n) + "/scanned")).c_str());
  std::printf("  (never above 1)\n");
  std::printf("  measureText of a line of 100 characters %s us, OUTTEXT of it %s us\n",
              show(held.measuring.ns("measure") / 1000, 2).c_str(),
              show(held.measuring.ns("draw") / 1000, 2).c_str());
  for (int scale : {4, 24}) {
    auto peer = nsPerGlyph.find("draw/peer-libplot-hershey/" + std::to_string(scale));
    if (peer != nsPerGlyph.end())
      std::printf("  DRAW S%-2d libplot / draw = %.1fx glyphs/s\n", scale,
                  peer->second * 1e9 / held.pages[0][scale == 4 ? 0 : 1].ns("drawn").median);
  }
  return pictures;
}

// Heap allocations inside DRAW of a warm page: none expected.
unsigned long long allocationsInDraw(int scale) {
  Machine m;
  m.screen(12);
  drawPage(m, scale);
  const unsigned long long before = allocations;
  drawPage(m, scale);
  return allocations - before;
}

}  // namespace

// Without arguments: the libplot peer through Google Benchmark, then the figures held still.
// With arguments: Google Benchmark alone, as its command line says (to explore one figure).
int main(int argc, char** argv) {
  const int cpu = vecfont::bench::pinToOneCpu();
  Recorder recorder;
  if (argc > 1) return vecfont::bench::runBenchmarks(argc, argv, recorder) ? 0 : 1;
  char self[] = "bench_draw", filter[] = "--benchmark_filter=peer";
  char* peerArgs[] = {self, filter};
  if (!vecfont::bench::runBenchmarks(2, peerArgs, recorder, false)) return 1;
  for (bool font : {false, true})
    for (int scale : {4, 24})
      if (!allVisible(font, scale)) {
        std::fprintf(stderr,
                     "bench_draw: a segment of the %s page at S%d leaves the screen; the "
                     "limit cannot draw it\n",
                     font ? "font" : "synthetic", scale);
        return 1;
      }
  Held held;
  measureHeld(held, 15, 0.02);
  if (!printRatios(held, cpu)) {
    std::fprintf(stderr, "bench_draw: the interpreted, floor and limit pictures differ\n");
    return 1;
  }
  for (int scale : {4, 24})
    std::printf("  DRAW S%-2d heap allocations inside a warm page: %llu\n", scale,
                allocationsInDraw(scale));
  return 0;
}
