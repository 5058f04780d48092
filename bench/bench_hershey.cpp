// An imported Hershey font against GNU libplot's own Hershey text: the simplex sans
// (fonts/FUTURAL.VEC, imported from futural.jhf) set by OUTTEXT through DRAW, and
// libplot's HersheySans, which draws the same glyph data, on a 640x480 bitmap at the same cap
// height. Also the cost of the segment log beside the plain drawing. Prints glyphs/s, ns/glyph
// and the ratio (target: DRAW at least 100 times as fast).
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "vecfont/fontkit/glyphcheck.h"
#include "vecfont/fontkit/hershey.h"
#include "vecfont/services/machine.h"
#include "vecfont/toolbox/vecfont.h"

#ifdef VECFONT_HAVE_LIBPLOT
#include <plot.h>
#endif

namespace {

using vecfont::Machine;

// Sizes 4, 16 and 48: one, four and twelve pixels a glyph unit, so the import's caps (6 units)
// are 6, 24 and 72 pixels high.
int capPixels(int size) {
  return vecfont::fontkit::kAsciiCapHeight * size / 4;
}
constexpr int kRows = 12, kLineHeight = 38;
const std::string kLine = "The quick brown fox jumps over the lazy dog";

std::map<std::string, double> nsPerGlyph;

void record(benchmark::State& state, long glyphsPerPage) {
  state.SetItemsProcessed(state.iterations() * glyphsPerPage);
  state.counters["ns/glyph"] =
      benchmark::Counter(static_cast<double>(glyphsPerPage) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void drawPage(vecfont::Toolbox& tb, int size) {
  for (int row = 0; row < kRows; ++row)
    vecfont::OUTTEXT(tb, kLine, 4, 30 + row * kLineHeight, size, 15, 0);
}

void vecfontDraw(benchmark::State& state, bool logged) {
  std::vector<vecfont::Segment> log;
  vecfont::MachineConfig config;
  config.directory = VECFONT_SOURCE_DIR "/fonts";
  if (logged) config.segmentLog = &log;
  Machine m(config);
  vecfont::Toolbox tb(m);
  vecfont::LOADFONT(tb, "FUTURAL.VEC");
  m.screen(12);
  const int size = static_cast<int>(state.range(0));
  drawPage(tb, size);
  for (auto _ : state) {
    log.clear();
    drawPage(tb, size);
    benchmark::ClobberMemory();
  }
  record(state, kRows * kLine.size());
}

void plainDraw(benchmark::State& state) {
  vecfontDraw(state, false);
}
void loggedDraw(benchmark::State& state) {
  vecfontDraw(state, true);
}
BENCHMARK(plainDraw)->Name("hershey/draw")->Arg(4)->Arg(16)->Arg(48);

// The glyph macros alone, as DRAW statements: the scale set once a line, the pen set at each
// line's start, every glyph ending where the next begins. What OUTTEXT adds per character
// (looking the glyph up, its scale, colour and turn) is left out.
void macrosOnly(benchmark::State& state) {
  vecfont::fontkit::FontFile font =
      vecfont::fontkit::readFontFile(VECFONT_SOURCE_DIR "/fonts/FUTURAL.VEC");
  Machine m;
  m.screen(12);
  const int size = static_cast<int>(state.range(0));
  const std::string scale = "S" + std::to_string(size);
  auto page = [&] {
    for (int row = 0; row < kRows; ++row) {
      const int y = 30 + row * kLineHeight;
      m.pset(4, y, m.point(4.0, static_cast<double>(y)));
      m.draw(scale);
      for (unsigned char c : kLine) m.draw(font.lines[c]);
    }
  };
  page();
  for (auto _ : state) {
    page();
    benchmark::ClobberMemory();
  }
  record(state, kRows * kLine.size());
}
BENCHMARK(macrosOnly)->Name("hershey/draw-macros")->Arg(4)->Arg(16)->Arg(48);
BENCHMARK(loggedDraw)->Name("hershey/draw+segment-log")->Arg(4)->Arg(16)->Arg(48);

#ifdef VECFONT_HAVE_LIBPLOT
plPlotter* openPlotter(FILE* out, plPlotterParams*& params, const char* size) {
  params = pl_newplparams();
  pl_setplparam(params, "BITMAPSIZE", const_cast<char*>(size));
  plPlotter* p = pl_newpl_r("pnm", nullptr, out, stderr, params);
  pl_openpl_r(p);
  pl_fspace_r(p, 0, 0, 640, 480);
  pl_fontname_r(p, "HersheySans");
  return p;
}

// The rows of a binary PNM (P4, P5 or P6) that hold a pixel unlike the first one.
std::pair<int, int> inkedRows(const std::string& pnm) {
  size_t at = 2;
  auto field = [&] {
    while (at < pnm.size() && (std::isspace(static_cast<unsigned char>(pnm[at])) || pnm[at] == '#'))
      if (pnm[at] == '#')
        while (at < pnm.size() && pnm[at] != '\n') ++at;
      else
        ++at;
    int v = 0;
    while (at < pnm.size() && std::isdigit(static_cast<unsigned char>(pnm[at])))
      v = v * 10 + (pnm[at++] - '0');
    return v;
  };
  if (pnm.size() < 3 || pnm[0] != 'P' || pnm[1] < '4' || pnm[1] > '6') return {-1, -1};
  const char kind = pnm[1];
  const int w = field(), h = field();
  if (kind != '4') field();
  ++at;
  const size_t rowBytes =
      kind == '4' ? (w + 7) / 8 : static_cast<size_t>(w) * (kind == '5' ? 1 : 3);
  int top = -1, bottom = -1;
  for (int y = 0; y < h && at + (y + 1) * rowBytes <= pnm.size(); ++y) {
    const char* row = pnm.data() + at + y * rowBytes;
    for (size_t b = 0; b < rowBytes; ++b)
      if (row[b] != pnm[at]) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  }
  return {top, bottom};
}

// The font size at which libplot's H is `cap` pixels high, measured on a bitmap in memory.
double fontSizeForCap(int cap) {
  char* buffer = nullptr;
  size_t length = 0;
  FILE* memory = open_memstream(&buffer, &length);
  plPlotterParams* params = nullptr;
  plPlotter* p = openPlotter(memory, params, "640x480");
  const double probe = 200;
  pl_pencolorname_r(p, "black");
  pl_ffontsize_r(p, probe);
  pl_fmove_r(p, 100, 100);
  pl_alabel_r(p, 'l', 'x', "H");
  pl_closepl_r(p);
  pl_deletepl_r(p);
  pl_deleteplparams(params);
  std::fclose(memory);
  auto [top, bottom] = inkedRows(std::string(buffer, length));
  std::free(buffer);
  if (top < 0) {
    std::fprintf(stderr, "bench_hershey: could not measure libplot's cap height\n");
    std::exit(1);
  }
  return probe * cap / (bottom - top);
}

void libplotText(benchmark::State& state) {
  const int cap = capPixels(static_cast<int>(state.range(0)));
  const double size = fontSizeForCap(cap);
  FILE* sink = std::fopen("/dev/null", "w");
  plPlotterParams* params = nullptr;
  plPlotter* p = openPlotter(sink, params, "640x480");
  pl_pencolorname_r(p, "white");
  pl_ffontsize_r(p, size);
  for (auto _ : state) {
    for (int row = 0; row < kRows; ++row) {
      pl_fmove_r(p, 4, 480 - (30 + row * kLineHeight + cap));
      pl_alabel_r(p, 'l', 'x', kLine.c_str());
    }
  }
  record(state, kRows * kLine.size());
  state.counters["fontsize"] = size;
  pl_closepl_r(p);
  pl_deletepl_r(p);
  pl_deleteplparams(params);
  std::fclose(sink);
}
BENCHMARK(libplotText)->Name("hershey/libplot-HersheySans")->Arg(4)->Arg(16)->Arg(48);
#endif

}  // namespace

int main(int argc, char** argv) {
  vecfont::bench::CounterRecorder recorder(nsPerGlyph);
  if (!vecfont::bench::runBenchmarks(argc, argv, recorder, /*repeat=*/false)) return 1;
  // The counters hold seconds per glyph.
  for (int size : {4, 16, 48}) {
    const std::string arg = "/" + std::to_string(size);
    const double draw = nsPerGlyph["hershey/draw" + arg] * 1e9;
    const double logged = nsPerGlyph["hershey/draw+segment-log" + arg] * 1e9;
    if (draw <= 0) continue;
    std::printf("\nFUTURAL.VEC at size %d, caps %d px: %.1f ns/glyph (%.1f million glyphs/s)\n",
                size, capPixels(size), draw, 1e3 / draw);
    const double macros = nsPerGlyph["hershey/draw-macros" + arg] * 1e9;
    if (macros > 0) std::printf("  the glyph macros alone through DRAW: %.1f ns/glyph\n", macros);
    if (logged > 0)
      std::printf("  segment log on: %.1f ns/glyph, %.2fx the plain drawing\n", logged,
                  logged / draw);
    auto peer = nsPerGlyph.find("hershey/libplot-HersheySans" + arg);
    if (peer != nsPerGlyph.end() && macros > 0)
      std::printf("  libplot against the macros alone: %.0fx\n", peer->second / (macros / 1e9));
    if (peer != nsPerGlyph.end())
      std::printf(
          "  libplot HersheySans at the same cap height: %.0f ns/glyph; DRAW sets %.0fx "
          "the glyphs per second (target 100x)\n",
          peer->second * 1e9, peer->second / (draw / 1e9));
  }
  return 0;
}
