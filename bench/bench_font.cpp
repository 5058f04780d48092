// LOADFONT of the shipped fonts: the file opened, measured and read anew on every call, as a
// program that switches fonts does. Prints the time of one load per font.
//
//   bench_font [--benchmark_filter=...]      (fonts from the source tree's fonts/)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "vecfont/toolbox/vecfont.h"

namespace {

void BM_LoadFont(benchmark::State& state, const char* name) {
  vecfont::Machine machine({.directory = VECFONT_SOURCE_DIR "/fonts"});
  vecfont::Toolbox tb(machine);
  const std::string file = name;
  for (auto _ : state) {
    vecfont::LOADFONT(tb, file);
    benchmark::DoNotOptimize(tb.GLYPHTABLE[65].data());
  }
}
BENCHMARK_CAPTURE(BM_LoadFont, ASCII.VEC, "ASCII.VEC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadFont, OUTLINE.VEC, "OUTLINE.VEC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadFont, SMALL.VEC, "SMALL.VEC")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vecfont::bench::TimeRecorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n== ratios ==\nbench_font (LOADFONT, the file read anew on every call)\n");
  for (const auto& [name, micros] : reporter.perIteration)
    std::printf("  %-28s %.2f us a load\n", name.c_str(), micros);
  benchmark::Shutdown();
  return 0;
}
