// The font source compiler on large generated sources: a stroke font of many glyphs with
// separate segments, chains and compositions, and an outline font traced from it. Prints the
// source size and the time per compile (read, compose, trace, join, order, encode), so that
// time against size shows whether the compiler stays near linear.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "vecfont/fontkit/fontsource.h"

namespace {

namespace fs = std::filesystem;

// A fixed pseudo-random sequence, so that every run compiles the same source.
struct Lcg {
  std::uint32_t state = 12345;
  int next(int bound) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(bound));
  }
};

std::string point(int x, int y) {
  return std::to_string(x) + "," + std::to_string(y);
}

// A stroke font on a 60x60 cell: per glyph `segments` separate segments, a chain of as many
// segments, and two parts composed in.
std::string strokeSource(int segments) {
  constexpr int kCell = 60;
  Lcg rng;
  std::string s = "font generated\nadvance 60\nheight 60\n";
  s += "part bar 0,30 60,30\npart box 10,10 50,10 50,50 10,50 10,10\n";
  for (int code = 33; code < 256; ++code) {
    s += "glyph " + std::to_string(code);
    for (int k = 0; k < segments; ++k)
      s += " " + point(rng.next(kCell + 1), rng.next(kCell + 1)) + " " +
           point(rng.next(kCell + 1), rng.next(kCell + 1)) + " ;";
    int x = rng.next(kCell + 1), y = rng.next(kCell + 1);
    s += " " + point(x, y);
    for (int k = 0; k < segments; ++k) {
      x = std::clamp(x + rng.next(7) - 3, 0, kCell);
      y = std::clamp(y + rng.next(7) - 3, 0, kCell);
      s += " " + point(x, y);
    }
    s += " + bar + box@" + point(rng.next(5) - 2, rng.next(5) - 2) + "\n";
  }
  return s;
}

struct Sources {
  fs::path dir;
  Sources() {
    dir = fs::temp_directory_path() / ("vecfont-bench-compile-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  ~Sources() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path write(const std::string& name, const std::string& text) const {
    fs::path file = dir / name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
};

const Sources& sources() {
  static const Sources s;
  return s;
}

void compileBench(benchmark::State& state, const fs::path& file, std::size_t sourceBytes) {
  std::size_t out = 0;
  for (auto _ : state) {
    std::string vec = vecfont::fontkit::compileFont(vecfont::fontkit::readFontSource(file));
    out = vec.size();
    benchmark::DoNotOptimize(vec);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sourceBytes));
  state.counters["source_KB"] = static_cast<double>(sourceBytes) / 1024.0;
  state.counters["vec_KB"] = static_cast<double>(out) / 1024.0;
}

void BM_CompileStrokes(benchmark::State& state) {
  std::string text = strokeSource(static_cast<int>(state.range(0)));
  fs::path file = sources().write("strokes" + std::to_string(state.range(0)) + ".glyphs", text);
  compileBench(state, file, text.size());
}
// Up to 900 segments a glyph, near the 4 MiB a source may be.
BENCHMARK(BM_CompileStrokes)->Arg(16)->Arg(128)->Arg(512)->Arg(900)->Unit(benchmark::kMillisecond);

void BM_CompileOutline(benchmark::State& state) {
  std::string base = strokeSource(static_cast<int>(state.range(0)));
  std::string name = "base" + std::to_string(state.range(0)) + ".glyphs";
  sources().write(name, base);
  std::string text = "font traced\nadvance 62\nheight 62\noutline " + name + "\noffset 1,1\n";
  fs::path file = sources().write("outline" + std::to_string(state.range(0)) + ".glyphs", text);
  compileBench(state, file, base.size() + text.size());
}
BENCHMARK(BM_CompileOutline)->Arg(4)->Arg(32)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
