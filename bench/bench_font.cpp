// LOADFONT of the shipped fonts: the file opened, measured and read anew on every call, as a
// program that switches fonts does.
//
//   bench_font [--benchmark_filter=...]      (fonts from the source tree's fonts/)
#include <benchmark/benchmark.h>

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
BENCHMARK_CAPTURE(BM_LoadFont, ascii, "ASCII.VEC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadFont, outline, "OUTLINE.VEC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadFont, small, "SMALL.VEC")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
