// What the geometry beside the pixels costs: a page of the standard font drawn through OUTTEXT
// (upright and turned) with no stroke log, with one, and the SVG and HPGL made from the log,
// each per glyph. Prints ns/glyph and the ratios to drawing alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "vecfont/services/machine.h"
#include "vecfont/services/strokes.h"
#include "vecfont/toolbox/vecfont.h"
#include "vecfont/writers/drawing_plotter.h"
#include "vecfont/writers/plotter.h"
#include "vecfont/writers/svg.h"

namespace {

using namespace vecfont;

constexpr const char* kLine = "The quick brown fox jumps over the lazy dog 0123456789";

// A page of text: rows at size 8, every third one turned by 30 degrees. Returns the glyphs drawn.
int drawPage(Toolbox& tb) {
  tb.machine.cls();
  int glyphs = 0;
  for (int row = 0; row < 20; ++row) {
    // Rows 2, 5, 8, 11, 14 and 17 are turned, so 6 of the 20 rows take the rotated path and the
    // figure is a blend of both.
    const int angle = row % 3 == 2 ? 30 : 0;
    // Colours run 1 to 15 and start again at 1 on row 15, so no row is set in colour 0.
    OUTTEXT(tb, kLine, 8, 20 + row * 22, 8, 1 + row % 15, angle);
    // Spaces count as glyphs too: 54 characters by 20 rows make 1,080 a page, the divisor for the
    // per-glyph figures.
    glyphs += static_cast<int>(std::string(kLine).size());
  }
  return glyphs;
}

// A machine with the font loaded and screen 12 set, ready for drawPage. A null `log` means no
// stroke log; otherwise the caller owns the log and declares it before the Page, so that it is
// destroyed after it.
struct Page {
  explicit Page(StrokeLog* log)
      : m({.directory = VECFONT_SOURCE_DIR "/fonts", .strokeLog = log}), tb(m) {
    LOADFONT(tb, "ASCII.VEC");
    m.screen(12);
  }
  // Declared ahead of `tb`, which is built from it: members are constructed in this order.
  Machine m;
  Toolbox tb;
};

std::map<std::string, double> nsPerGlyph;

void perGlyph(benchmark::State& state, int glyphs) {
  state.SetItemsProcessed(state.iterations() * glyphs);
  // Rate and invert together give time divided by glyphs, in seconds despite the counter's name:
  // 1,080 glyphs in 108 us are stored as 1e-7, which main multiplies by 1e9 to print 100 ns.
  state.counters["ns/glyph"] =
      benchmark::Counter(static_cast<double>(glyphs) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void drawOnly(benchmark::State& state) {
  Page page(nullptr);
  // Drawn once before timing, to warm up and to learn the glyph count.
  int glyphs = drawPage(page.tb);
  for (auto _ : state) benchmark::DoNotOptimize(drawPage(page.tb));
  perGlyph(state, glyphs);
}

void drawWithLog(benchmark::State& state) {
  StrokeLog log;
  Page page(&log);
  int glyphs = drawPage(page.tb);
  for (auto _ : state) benchmark::DoNotOptimize(drawPage(page.tb));
  perGlyph(state, glyphs);
  state.counters["items"] = static_cast<double>(log.items().size());
  state.counters["points"] = static_cast<double>(log.points().size());
}

void svgOfPage(benchmark::State& state) {
  StrokeLog log;
  Page page(&log);
  // The page is drawn once, outside the loop, so the time is that of making the SVG from a
  // finished log.
  int glyphs = drawPage(page.tb);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string svg = screenSvg(page.m, log);
    bytes = svg.size();
    benchmark::DoNotOptimize(svg);
  }
  perGlyph(state, glyphs);
  state.counters["bytes"] = static_cast<double>(bytes);
}

void hpglOfPage(benchmark::State& state) {
  StrokeLog log;
  Page page(&log);
  int glyphs = drawPage(page.tb);
  // Times both steps, from log to drawing and from drawing to HPGL.
  for (auto _ : state) benchmark::DoNotOptimize(hpglOfDrawing(screenDrawing(page.m, log)));
  perGlyph(state, glyphs);
}

// A fill of a comb of 8,000 teeth 100 rows high under a spine: 800,010 runs, as SVG.
void svgOfComb(benchmark::State& state) {
  constexpr int kTeeth = 8000, kHeight = 100;
  std::vector<PixelRun> runs;
  // Teeth are one pixel wide on even columns, with one-pixel gaps, so no two runs of a row touch.
  for (int y = 0; y < kHeight; ++y)
    for (int t = 0; t < kTeeth; ++t) runs.push_back({y, 2 * t, 2 * t});
  // Ten full-width rows, x 0 to 15,999, join the teeth into one connected area.
  for (int y = kHeight; y < kHeight + 10; ++y) runs.push_back({y, 0, 2 * kTeeth - 1});
  StrokeLog log;
  Machine m({.strokeLog = &log});
  m.screen(12);
  log.area(runs, 15, {0, 0, 2 * kTeeth - 1, kHeight + 9});
  for (auto _ : state) benchmark::DoNotOptimize(screenSvg(m, log));
  // Without a "ns/glyph" counter this benchmark leaves no entry in nsPerGlyph, and main's ratios
  // pass it by.
  state.counters["runs"] = static_cast<double>(runs.size());
}

BENCHMARK(drawOnly)->Name("strokes/draw");
BENCHMARK(drawWithLog)->Name("strokes/draw+log");
BENCHMARK(svgOfPage)->Name("strokes/svg");
BENCHMARK(hpglOfPage)->Name("strokes/hpgl");
BENCHMARK(svgOfComb)->Name("strokes/svg-comb-8000")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vecfont::bench::CounterRecorder recorder(nsPerGlyph);
  if (!vecfont::bench::runBenchmarks(argc, argv, recorder)) return 1;
  const double draw = nsPerGlyph["strokes/draw"];
  // A filter that leaves out strokes/draw makes the lookup yield 0, and there is then nothing to
  // divide by.
  if (draw > 0) {
    std::printf("\nper glyph, against drawing it (%.1f ns):\n", draw * 1e9);
    // The log row includes the drawing itself; the SVG and HPGL rows are conversion alone.
    for (const char* name : {"strokes/draw+log", "strokes/svg", "strokes/hpgl"})
      std::printf("  %-17s %8.1f ns  %.2fx\n", name, nsPerGlyph[name] * 1e9,
                  nsPerGlyph[name] / draw);
    std::printf("  the log alone costs %.1f ns a glyph (%.0f%% of drawing)\n",
                (nsPerGlyph["strokes/draw+log"] - draw) * 1e9,
                100 * (nsPerGlyph["strokes/draw+log"] - draw) / draw);
  }
  return 0;
}
