// The whole demonstration, headless (every key a space, no pictures), against its floor: the
// same run's line segments drawn straight into a framebuffer by the rasteriser, with no macro
// interpretation, toolbox or script around them. Prints the ratio run / floor with its spread.
//
//   bench_demo [--benchmark_filter=...]      (fonts from the source tree's fonts/)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "demo/demo.h"
#include "vecfont/services/raster.h"

namespace {

const char* const kFonts = VECFONT_SOURCE_DIR "/fonts";

void BM_DemoRun(benchmark::State& state) {
  for (auto _ : state) {
    vecfont::Machine machine({.directory = kFonts});
    const int code = vecfont::demo::run(machine);
    if (code != 0) {
      state.SkipWithError("the demonstration did not end normally (fonts missing?)");
      break;
    }
    benchmark::DoNotOptimize(machine.screenBuffer().pixels.data());
  }
}
BENCHMARK(BM_DemoRun)->Unit(benchmark::kMillisecond);

// A blank mode-12 framebuffer for the segments to be drawn into.
vecfont::Screen blankScreen() {
  vecfont::Screen screen;
  screen.mode = 12;
  screen.width = 640;
  screen.height = 480;
  screen.pixels.assign(static_cast<size_t>(screen.width) * screen.height, 0);
  return screen;
}

// The segments of one full run, recorded once.
const std::vector<vecfont::Segment>& recordedSegments() {
  static const std::vector<vecfont::Segment> segments = [] {
    std::vector<vecfont::Segment> log;
    vecfont::Machine machine({.directory = kFonts, .segmentLog = &log});
    vecfont::demo::run(machine);
    return log;
  }();
  return segments;
}

void BM_DemoSegmentsReplayed(benchmark::State& state) {
  const std::vector<vecfont::Segment>& segments = recordedSegments();
  vecfont::Screen screen = blankScreen();
  for (auto _ : state) {
    for (const vecfont::Segment& s : segments) vecfont::drawSegment(screen, s);
    benchmark::DoNotOptimize(screen.pixels.data());
    benchmark::ClobberMemory();
  }
  state.counters["segments"] = static_cast<double>(segments.size());
}
BENCHMARK(BM_DemoSegmentsReplayed)->Unit(benchmark::kMillisecond);

// The part of a run spent reading fonts: the run's ten loads, in its order, and nothing else.
void loadTheRunsFonts() {
  static const char* const kLoads[] = {"ASCII.VEC", "OUTLINE.VEC", "ASCII.VEC", "OUTLINE.VEC",
                                       "ASCII.VEC", "OUTLINE.VEC", "ASCII.VEC", "SMALL.VEC",
                                       "ASCII.VEC", "OUTLINE.VEC"};
  vecfont::Machine machine({.directory = kFonts});
  vecfont::Toolbox tb(machine);
  for (const char* font : kLoads) vecfont::LOADFONT(tb, font);
  benchmark::DoNotOptimize(tb.GLYPHTABLE[65].data());
}

void BM_DemoFontLoads(benchmark::State& state) {
  for (auto _ : state) loadTheRunsFonts();
}
BENCHMARK(BM_DemoFontLoads)->Unit(benchmark::kMillisecond);

// The three in turns on one CPU (bench_support.h): the run, its floor and its font loads.
void heldFigures(int cpu) {
  using vecfont::bench::show;
  const std::vector<vecfont::Segment>& segments = recordedSegments();
  vecfont::Screen screen = blankScreen();
  vecfont::bench::Interleaved held;
  held.add(
      "run",
      [] {
        vecfont::Machine machine({.directory = kFonts});
        vecfont::demo::run(machine);
        benchmark::DoNotOptimize(machine.screenBuffer().pixels.data());
      },
      1);
  held.add(
      "floor",
      [&] {
        for (const vecfont::Segment& s : segments) vecfont::drawSegment(screen, s);
        benchmark::ClobberMemory();
      },
      1);
  held.add("loads", loadTheRunsFonts, 1);
  held.run(15, 0.05);
  std::printf(
      "\n== ratios ==\nbench_demo (the headless demonstration, no pictures saved), "
      "pinned to %s\n",
      vecfont::bench::describeCpu(cpu).c_str());
  std::printf("  (ms; median (lowest-highest) of rounds that run the three in turns)\n");
  std::printf("  run %s  segment floor %s (%zu segments)  font loads %s\n",
              show(held.ns("run") / 1e6, 3).c_str(), show(held.ns("floor") / 1e6, 3).c_str(),
              segments.size(), show(held.ns("loads") / 1e6, 3).c_str());
  std::printf("  run/floor %s (<= 4)  font loads/run %s\n",
              show(held.ratio("run", "floor")).c_str(), show(held.ratio("loads", "run")).c_str());
}

}  // namespace

// Without arguments: the figures held still. With arguments: Google Benchmark, as its command
// line says.
int main(int argc, char** argv) {
  const int cpu = vecfont::bench::pinToOneCpu();
  if (argc == 1) {
    heldFigures(cpu);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vecfont::bench::TimeRecorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
