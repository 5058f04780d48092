// The whole demonstration, headless (every key a space, no pictures), against its floor: the
// same run's line segments drawn straight into a framebuffer by the rasteriser, with no macro
// interpretation, toolbox or script around them. Prints the ratio run / floor.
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
  vecfont::Screen screen;
  screen.mode = 12;
  screen.width = 640;
  screen.height = 480;
  screen.pixels.assign(static_cast<size_t>(screen.width) * screen.height, 0);
  for (auto _ : state) {
    for (const vecfont::Segment& s : segments) vecfont::drawSegment(screen, s);
    benchmark::DoNotOptimize(screen.pixels.data());
    benchmark::ClobberMemory();
  }
  state.counters["segments"] = static_cast<double>(segments.size());
}
BENCHMARK(BM_DemoSegmentsReplayed)->Unit(benchmark::kMillisecond);

// The part of a run spent reading fonts: the run's ten loads, in its order, and nothing else.
void BM_DemoFontLoads(benchmark::State& state) {
  static const char* const kLoads[] = {"ASCII.VEC", "OUTLINE.VEC", "ASCII.VEC", "OUTLINE.VEC",
                                       "ASCII.VEC", "OUTLINE.VEC", "ASCII.VEC", "SMALL.VEC",
                                       "ASCII.VEC", "OUTLINE.VEC"};
  for (auto _ : state) {
    vecfont::Machine machine({.directory = kFonts});
    vecfont::Toolbox tb(machine);
    for (const char* font : kLoads) vecfont::LOADFONT(tb, font);
    benchmark::DoNotOptimize(tb.GLYPHTABLE[65].data());
  }
}
BENCHMARK(BM_DemoFontLoads)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vecfont::bench::TimeRecorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto run = reporter.perIteration.find("BM_DemoRun");
  const auto floor = reporter.perIteration.find("BM_DemoSegmentsReplayed");
  const auto loads = reporter.perIteration.find("BM_DemoFontLoads");
  const auto& end = reporter.perIteration.end();
  std::printf("\n== ratios ==\nbench_demo (the headless demonstration, no pictures saved)\n");
  if (run != end && floor != end && floor->second > 0)
    std::printf("  run %.3f ms  segment floor %.3f ms  |  run/floor %.2f (<= 3)\n", run->second,
                floor->second, run->second / floor->second);
  if (run != end && loads != end && run->second > 0)
    std::printf("  font loads %.3f ms, %.0f%% of the run\n", loads->second,
                100 * loads->second / run->second);
  benchmark::Shutdown();
  return 0;
}
