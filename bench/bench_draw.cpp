// DRAW against its floor and a peer: glyph-like macros in mode 12 at scale 4 and 24, upright
// and turned; the floor draws the very same segments with the rasteriser alone; the peer sets
// Hershey stroke text of the same cap height with GNU libplot into an in-memory bitmap.
// Prints glyphs/s, ns/glyph, the ratios, and the heap allocations made inside DRAW.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "vecfont/services/machine.h"
#include "vecfont/services/raster.h"

#ifdef VECFONT_HAVE_LIBPLOT
#include <plot.h>
#endif

// Every allocation of the process is counted, so that the interpreted runs can show none.
// (GCC takes the replacement pair for a mismatch.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
unsigned long long allocations = 0;
}
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using vecfont::Machine;

// Ten glyph-like macros on a grid 8 units high, written as fonts write them: each draws its
// letter from the baseline and ends, by a blind move, where the next one begins.
const std::string_view kGlyphs[] = {
    "U8BR5D8BM-5,-4R5BM+2,4",           // H
    "BU8R4F1D2G1L4BR4F1D2G1L4BR7",      // B
    "BR5BU7H1L3G1D6F1R3E1BD1BR2",       // C
    "U8R3F2D4G2L3BR7",                  // D
    "BU8R5BM-5,0D8R5BM-5,-4R3BM+4,4",   // E
    "BU8F4E4BM-4,4D4BR6",               // Y
    "U6E2F2D6BU4L4BM+6,4",              // A
    "U8F3E3D8BR2",                      // M
    "BU1F1R3E1U2H1L3H1U2E1R3F1BD7BR2",  // S
    "BU8R6BM-3,0D8BR5",                 // T
};
constexpr int kGlyphCount = 10;
constexpr int kCapUnits = 8;

// One page: rows of text, the first half upright and the second turned by 30 degrees. Returns the
// number of glyphs drawn.
int drawPage(Machine& m, int scale) {
  m.view();  // no scale, no turn
  m.draw(scale == 4 ? "S4" : "S24");
  const int pixelsPerUnit = scale / 4;
  const int advance = 7 * pixelsPerUnit, line = 12 * pixelsPerUnit;
  const int perRow = 600 / advance, rows = 440 / line;
  int glyphs = 0;
  for (int row = 0; row < rows; ++row) {
    if (row == rows / 2) m.draw("TA30");
    // The pen set as the text routines set it: the pixel in the colour it has.
    const int x = 10, y = 20 + row * line + kCapUnits * pixelsPerUnit;
    m.pset(x, y, m.point(static_cast<double>(x), static_cast<double>(y)));
    for (int i = 0; i < perRow; ++i, ++glyphs) m.draw(kGlyphs[(row + i) % kGlyphCount]);
  }
  return glyphs;
}

std::vector<vecfont::Segment> pageSegments(int scale, int& glyphs) {
  std::vector<vecfont::Segment> log;
  vecfont::MachineConfig config;
  config.segmentLog = &log;
  Machine m(config);
  m.screen(12);
  glyphs = drawPage(m, scale);
  return log;
}

std::map<std::string, double> nsPerGlyph;  // filled by the runs, read for the ratios

void interpreted(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  Machine m;
  m.screen(12);
  int glyphs = drawPage(m, scale);  // warm: the machine's own buffers exist now
  unsigned long long before = allocations;
  for (auto _ : state) benchmark::DoNotOptimize(drawPage(m, scale));
  unsigned long long made = allocations - before;
  state.SetItemsProcessed(state.iterations() * glyphs);
  state.counters["ns/glyph"] =
      benchmark::Counter(static_cast<double>(glyphs) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs"] = static_cast<double>(made);
}

void floorReplay(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  int glyphs = 0;
  std::vector<vecfont::Segment> segments = pageSegments(scale, glyphs);
  Machine m;
  m.screen(12);
  vecfont::Screen screen = m.screenBuffer();
  for (auto _ : state) {
    for (const vecfont::Segment& s : segments) vecfont::drawSegment(screen, s);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * glyphs);
  state.counters["ns/glyph"] =
      benchmark::Counter(static_cast<double>(glyphs) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["segments"] = static_cast<double>(segments.size());
}

BENCHMARK(interpreted)->Name("draw/interpreted")->Arg(4)->Arg(24);
BENCHMARK(floorReplay)->Name("draw/floor")->Arg(4)->Arg(24);

#ifdef VECFONT_HAVE_LIBPLOT
// Sets up a pnm plotter on a 640x480 bitmap, user coordinates in pixels, y up.
plPlotter* openPlotter(FILE* out, plPlotterParams*& params) {
  params = pl_newplparams();
  pl_setplparam(params, "BITMAPSIZE", const_cast<char*>("640x480"));
  plPlotter* p = pl_newpl_r("pnm", nullptr, out, stderr, params);
  pl_openpl_r(p);
  pl_fspace_r(p, 0, 0, 640, 480);
  pl_fontname_r(p, "HersheySerif");
  pl_pencolorname_r(p, "white");
  return p;
}

// The font size whose capital H is `capPixels` high: measured once on a bitmap written to memory.
double fontSizeForCap(int capPixels) {
  char* buffer = nullptr;
  size_t length = 0;
  FILE* memory = open_memstream(&buffer, &length);
  plPlotterParams* params = nullptr;
  plPlotter* p = openPlotter(memory, params);
  pl_pencolorname_r(p, "black");  // the page is white
  const double probe = 100;
  pl_ffontsize_r(p, probe);
  pl_fmove_r(p, 100, 100);
  pl_alabel_r(p, 'l', 'x', "H");
  pl_closepl_r(p);
  pl_deletepl_r(p);
  pl_deleteplparams(params);
  std::fclose(memory);
  // A binary PNM (P4 bitmap, P5 grey or P6 colour); the rows that hold dark pixels.
  int top = -1, bottom = -1;
  const char* at = buffer;
  const char* const end = buffer + length;
  auto field = [&]() {  // the next header number, past blanks and comments
    while (at < end && (std::isspace(static_cast<unsigned char>(*at)) || *at == '#'))
      if (*at == '#')
        while (at < end && *at != '\n') ++at;
      else
        ++at;
    int v = 0;
    while (at < end && std::isdigit(static_cast<unsigned char>(*at))) v = v * 10 + (*at++ - '0');
    return v;
  };
  if (length > 2 && buffer[0] == 'P' && buffer[1] >= '4' && buffer[1] <= '6') {
    const char kind = buffer[1];
    at = buffer + 2;
    const int w = field(), h = field();
    if (kind != '4') field();  // maxval
    ++at;                      // the single blank before the pixels
    const auto* px = reinterpret_cast<const unsigned char*>(at);
    const size_t rowBytes = kind == '4' ? (w + 7) / 8 : static_cast<size_t>(w) * (kind - '4');
    for (int y = 0; y < h && at + (y + 1) * rowBytes <= end; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned char* row = px + y * rowBytes;
        const bool dark =
            kind == '4' ? (row[x / 8] >> (7 - x % 8) & 1) : row[x * (kind - '4')] < 128;
        if (dark) {
          if (top < 0) top = y;
          bottom = y;
        }
      }
  }
  std::free(buffer);
  if (top < 0) {
    std::fprintf(stderr, "bench_draw: could not measure libplot's cap height\n");
    std::exit(1);
  }
  const double probeCap = bottom - top + 1;
  return probe * capPixels / probeCap;
}

void peer(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const int capPixels = kCapUnits * scale / 4;
  const double size = fontSizeForCap(capPixels);
  FILE* sink = std::fopen("/dev/null", "w");
  plPlotterParams* params = nullptr;
  plPlotter* p = openPlotter(sink, params);
  pl_ffontsize_r(p, size);
  // The same rows and glyph counts as the interpreted page.
  const int pixelsPerUnit = scale / 4;
  const int advance = 7 * pixelsPerUnit, line = 12 * pixelsPerUnit;
  const int perRow = 600 / advance, rows = 440 / line;
  std::vector<std::string> texts;
  const char letters[] = "HBCDEYAMST";
  for (int row = 0; row < rows; ++row) {
    std::string t;
    for (int i = 0; i < perRow; ++i) t += letters[(row + i) % kGlyphCount];
    texts.push_back(t);
  }
  for (auto _ : state) {
    pl_ftextangle_r(p, 0);
    for (int row = 0; row < rows; ++row) {
      if (row == rows / 2) pl_ftextangle_r(p, 30);
      pl_fmove_r(p, 10, 480 - (20 + row * line + capPixels));
      pl_alabel_r(p, 'l', 'x', texts[row].c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * rows * perRow);
  state.counters["ns/glyph"] =
      benchmark::Counter(static_cast<double>(rows * perRow) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["fontsize"] = size;
  // Writing the image is not part of the measurement; /dev/null takes it.
  pl_closepl_r(p);
  pl_deletepl_r(p);
  pl_deleteplparams(params);
  std::fclose(sink);
}
BENCHMARK(peer)->Name("draw/peer-libplot-hershey")->Arg(4)->Arg(24);
#endif

// Keeps each benchmark's ns/glyph (the median when repeated) for the ratios printed at the end.
class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool single = run.run_type == Run::RT_Iteration;
      if (!single && run.aggregate_name != "median") continue;
      const std::string name = run.run_name.str();
      auto it = run.counters.find("ns/glyph");
      if (it != run.counters.end()) nsPerGlyph[name] = it->second;
      auto a = run.counters.find("allocs");
      if (a != run.counters.end())
        allocationsSeen[name] = std::max(allocationsSeen[name], a->second.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> allocationsSeen;
};

void printRatios(const Recorder& recorder) {
  std::printf("\nratios (ns/glyph):\n");
  for (int scale : {4, 24}) {
    const std::string s = "/" + std::to_string(scale);
    const double drawn = nsPerGlyph["draw/interpreted" + s], floor = nsPerGlyph["draw/floor" + s];
    const double target = scale == 4 ? 1.5 : 1.2;
    std::printf("  S%-2d interpreted / floor = %.2f (target <= %.1f): %.1f vs %.1f ns/glyph\n",
                scale, drawn / floor, target, drawn * 1e9, floor * 1e9);
    auto peer = nsPerGlyph.find("draw/peer-libplot-hershey" + s);
    if (peer != nsPerGlyph.end())
      std::printf("  S%-2d libplot / interpreted = %.1fx glyphs/s (target >= 30x)\n", scale,
                  peer->second / drawn);
    else
      std::printf("  S%-2d libplot peer not built\n", scale);
    auto allocs = recorder.allocationsSeen.find("draw/interpreted" + s);
    if (allocs != recorder.allocationsSeen.end())
      std::printf("  S%-2d heap allocations inside DRAW: %.0f\n", scale, allocs->second);
  }
}

}  // namespace

// Without arguments each benchmark runs five times and the medians are compared, which keeps
// the ratios steady on a busy machine.
int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=5";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  if (argc == 1) {
    args.push_back(repetitions);
    args.push_back(aggregates);
  }
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  printRatios(recorder);
  return 0;
}
