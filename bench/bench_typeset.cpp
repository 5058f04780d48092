// Typesetting against DRAW: a page of 2,000 characters of the simplex sans (fonts/FUTURAL.VEC)
// set into polylines in millimetres, with and without its SVG, against OUTTEXT drawing the
// same glyphs at size 4 (one glyph unit a pixel) on a 640x480 screen. Prints ns/character and
// the ratio (aim: typesetting no slower than DRAW).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench_support.h"
#include "vecfont/fontkit/readfont.h"
#include "vecfont/services/machine.h"
#include "vecfont/toolbox/vecfont.h"
#include "vecfont/typeset/typeset.h"
#include "vecfont/writers/drawing_svg.h"

namespace {

namespace ts = vecfont::typeset;

constexpr int kLines = 20, kPerLine = 100;  // 2,000 characters
const std::string kPangram = "The quick brown fox jumps over the lazy dog. ";

std::string line(int n) {
  std::string out;
  while (static_cast<int>(out.size()) < kPerLine) out += kPangram;
  out.resize(kPerLine);
  if (n % 2) out[0] = 'W';
  return out;
}

std::string page() {
  std::string out;
  for (int n = 0; n < kLines; ++n) out += line(n) + (n + 1 < kLines ? "\n" : "");
  return out;
}

std::map<std::string, double> nsPerCharacter;

void record(benchmark::State& state) {
  const double characters = static_cast<double>(kLines) * kPerLine;
  state.SetItemsProcessed(state.iterations() * kLines * kPerLine);
  state.counters["ns/char"] = benchmark::Counter(
      characters * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const ts::Font& futural() {
  static const ts::Font font =
      ts::Font::of(vecfont::readFont(VECFONT_SOURCE_DIR "/fonts/FUTURAL.VEC"));
  return font;
}

void typesetPage(benchmark::State& state) {
  const std::string text = page();
  ts::Style style;  // one glyph unit a CSS pixel, as DRAW at size 4
  for (auto _ : state) {
    ts::Typeset set = ts::typesetText(futural(), text, style);
    benchmark::DoNotOptimize(set.drawing.lines.data());
  }
  record(state);
}
BENCHMARK(typesetPage)->Name("typeset/futural-2000");

// A batch of labels: each page set into the same Typeset, whose polylines are reused.
void typesetReused(benchmark::State& state) {
  const std::string text = page();
  ts::Style style;
  ts::Typeset set;
  for (auto _ : state) {
    ts::typesetText(futural(), text, style, set);
    benchmark::DoNotOptimize(set.drawing.lines.data());
  }
  record(state);
}
BENCHMARK(typesetReused)->Name("typeset/futural-2000-reused");

void typesetSvg(benchmark::State& state) {
  const std::string text = page();
  ts::Style style;
  for (auto _ : state) {
    const std::string svg = vecfont::drawingSvg(ts::typesetText(futural(), text, style).drawing);
    benchmark::DoNotOptimize(svg.data());
  }
  record(state);
}
BENCHMARK(typesetSvg)->Name("typeset/futural-2000+svg");

void drawPage(benchmark::State& state) {
  vecfont::Machine m;
  vecfont::Toolbox tb(m);
  tb.GLYPHTABLE = vecfont::readFont(VECFONT_SOURCE_DIR "/fonts/FUTURAL.VEC");
  m.screen(12);
  std::string lines[kLines];
  for (int n = 0; n < kLines; ++n) lines[n] = line(n);
  auto once = [&] {
    for (int n = 0; n < kLines; ++n) vecfont::OUTTEXT(tb, lines[n], 4, 4 + n * 14, 4, 15, 0);
  };
  once();
  for (auto _ : state) {
    once();
    benchmark::ClobberMemory();
  }
  record(state);
}
BENCHMARK(drawPage)->Name("draw/futural-2000-size4");

}  // namespace

int main(int argc, char** argv) {
  vecfont::bench::CounterRecorder recorder(nsPerCharacter, "ns/char");
  if (!vecfont::bench::runBenchmarks(argc, argv, recorder)) return 1;
  // The counters hold seconds per character.
  const double set = nsPerCharacter["typeset/futural-2000"] * 1e9;
  const double svg = nsPerCharacter["typeset/futural-2000+svg"] * 1e9;
  const double reused = nsPerCharacter["typeset/futural-2000-reused"] * 1e9;
  const double draw = nsPerCharacter["draw/futural-2000-size4"] * 1e9;
  if (set <= 0 || draw <= 0) return 0;
  std::printf("\n== ratios ==\n");
  std::printf(
      "typesetting 2,000 characters of FUTURAL.VEC: %.1f ns/char (%.1f into a reused Typeset, "
      "%.1f with its SVG); DRAW at size 4: %.1f ns/char; typesetting takes %.2fx DRAW's time "
      "(%.2fx reused; aim: at most 1x)\n",
      set, reused, svg, draw, set / draw, reused / draw);
  return 0;
}
