// The command's work budget on a costly font: 255 glyphs that each fill the 640x480 screen 108
// times, just under the per-glyph limit, checked as `vecfont check` checks it (one budget for
// the whole font) and set as a text on a shared budget, as `vecfont render` does.
//
//   bench_budget [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "vecfont/fontkit/glyphcheck.h"
#include "vecfont/toolbox/vecfont.h"

namespace {

std::vector<std::string> costlyGlyphs() {
  std::string glyph;
  for (int k = 0; k < 54; ++k) glyph += "P1,15P2,15";
  std::vector<std::string> lines(256, glyph);
  lines[0].clear();
  return lines;
}

void BM_CheckCostlyFont(benchmark::State& state) {
  vecfont::fontkit::FontFile font;
  font.name = "COSTLY.VEC";
  font.lines = costlyGlyphs();
  for (auto _ : state) {
    vecfont::WorkBudget budget;
    const vecfont::fontkit::FontReport report =
        vecfont::fontkit::checkFont(font, std::nullopt, vecfont::kToolWorkLimit, &budget);
    benchmark::DoNotOptimize(report.glyphs.size());
  }
}
BENCHMARK(BM_CheckCostlyFont)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TextOfACostlyFont(benchmark::State& state) {
  const std::vector<std::string> lines = costlyGlyphs();
  const std::string text(200, 'A');
  for (auto _ : state) {
    vecfont::WorkBudget budget;
    vecfont::Machine machine({.workLimit = vecfont::kToolWorkLimit, .budget = &budget});
    vecfont::Toolbox tb(machine);
    tb.GLYPHTABLE = vecfont::GlyphTable::of(lines);
    machine.screen(12);
    try {
      vecfont::OUTTEXT(tb, text, 10, 100, 4, 15, 0);
    } catch (const vecfont::BasicError&) {
    }
    benchmark::DoNotOptimize(budget.spent());
  }
}
BENCHMARK(BM_TextOfACostlyFont)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vecfont::bench::TimeRecorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf(
      "\n== ratios ==\nbench_budget (a font of 255 glyphs just under the per-glyph work limit)\n");
  for (const auto& [name, millis] : reporter.perIteration)
    std::printf("  %-28s %.2f s within one budget of %llu units\n", name.c_str(), millis / 1e3,
                static_cast<unsigned long long>(vecfont::kCommandWork));
  benchmark::Shutdown();
}
