// Pen-travel ordering: the pen-up travel of a page of text in the drawing order, in plain
// nearest-neighbour order with reversal, and as orderForPlotter orders it; and the time to
// order 2,500 to 40,000 strokes (pages of text side by side), to show the cost grows about as
// n log n.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "bench_support.h"
#include "vecfont/services/machine.h"
#include "vecfont/services/strokes.h"
#include "vecfont/toolbox/vecfont.h"
#include "vecfont/writers/pen_order.h"

namespace {

using namespace vecfont;

// A page of text as the run time draws it, in millimetres at a quarter of a millimetre a pixel.
Drawing pageOfText() {
  StrokeLog log;
  Machine m({.directory = VECFONT_SOURCE_DIR "/fonts", .strokeLog = &log});
  Toolbox tb(m);
  LOADFONT(tb, "ASCII.VEC");
  m.screen(12);
  const char* rows[] = {"The quick brown fox jumps over the lazy dog.",
                        "Pack my box with five dozen liquor jugs!",
                        "Sphinx of black quartz, judge my vow: 0123456789"};
  for (int row = 0; row < 24; ++row) OUTTEXT(tb, rows[row % 3], 10, 15 + row * 19, 8, 15, 0);
  Drawing d;
  d.width = 160, d.height = 120;
  for (const StrokeItem& item : log.items()) {
    if (item.kind != StrokeItem::Polyline) continue;
    Polyline line;
    for (uint32_t k = 0; k < item.count; ++k) {
      const StrokePoint p = log.points()[item.first + k];
      line.points.push_back({p.x / 256.0 * 0.25, p.y / 256.0 * 0.25});
    }
    d.lines.push_back(line);
  }
  return d;
}

// Pages side by side in rows until the drawing holds `strokes` strokes.
Drawing pages(size_t strokes) {
  static const Drawing one = pageOfText();
  Drawing d;
  const int across = std::max(1, static_cast<int>(std::sqrt(strokes / double(one.lines.size()))));
  d.width = one.width * across;
  for (size_t k = 0; d.lines.size() < strokes; ++k) {
    const double dx = one.width * (k % across), dy = one.height * (k / across);
    d.height = std::max(d.height, dy + one.height);
    for (const Polyline& line : one.lines) {
      if (d.lines.size() == strokes) break;
      Polyline moved = line;
      for (PagePoint& p : moved.points) p.x += dx, p.y += dy;
      d.lines.push_back(moved);
    }
  }
  return d;
}

std::map<std::string, double> msPerOrder;

void order(benchmark::State& state) {
  const Drawing d = pages(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(orderForPlotter(d));
  state.counters["ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 1000,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(order)
    ->Name("pen_order")
    ->Arg(2500)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vecfont::bench::CounterRecorder recorder(msPerOrder, "ms");
  if (!vecfont::bench::runBenchmarks(argc, argv, recorder)) return 1;
  std::printf("\n== ratios ==\n");
  const Drawing page = pageOfText();
  PenTravel t;
  orderForPlotter(page, {}, &t);
  std::printf(
      "pen order: a page of text, %zu strokes: pen-up travel %.0f mm in the drawing order, "
      "%.0f mm nearest-neighbour, %.0f mm ordered (%.1f%% less than nearest-neighbour, "
      "%.1f%% less than the drawing order)\n",
      page.lines.size(), t.drawingOrder, t.nearestNeighbour, t.ordered,
      100 * (1 - t.ordered / t.nearestNeighbour), 100 * (1 - t.ordered / t.drawingOrder));
  for (const char* n : {"2500", "10000", "40000"}) {
    const double ms = msPerOrder[std::string("pen_order/") + n];
    std::printf("pen order: %s strokes ordered in %.1f ms (%.2f us a stroke)\n", n, ms,
                1000 * ms / std::stod(n));
  }
  return 0;
}
