// What the benchmarks share: running them with steady defaults, reporters that keep the figures
// the ratios printed after the run are made of, and contenders run in turns on one CPU.
#pragma once

#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vecfont::bench {

// Shows the runs as usual and keeps, for every run name, the counter `counter` of the single
// run or of the median of repeated runs.
class CounterRecorder : public benchmark::ConsoleReporter {
 public:
  explicit CounterRecorder(std::map<std::string, double>& values, std::string counter = "ns/glyph")
      : values_(values), counter_(std::move(counter)) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration && run.aggregate_name != "median") continue;
      auto it = run.counters.find(counter_);
      if (it != run.counters.end()) values_[run.run_name.str()] = it->second;
      record(run);
    }
    ConsoleReporter::ReportRuns(runs);
  }

 protected:
  // Whatever else a benchmark keeps of a single run or median.
  virtual void record(const Run&) {}

 private:
  std::map<std::string, double>& values_;
  std::string counter_;
};

// Shows the runs as usual and keeps each benchmark's time per iteration, in its unit.
class TimeRecorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (!run.error_occurred && run.iterations > 0)
        perIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> perIteration;
};

// Runs the benchmarks the command line names into `reporter`. Without arguments and with
// `repeat`, each runs five times and only the aggregates are shown, so that medians keep the
// ratios steady on a busy machine. False when the command line holds something unknown.
inline bool runBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter,
                          bool repeat = true) {
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=5";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  if (argc == 1 && repeat) {
    args.push_back(repetitions);
    args.push_back(aggregates);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return true;
}

// ---- Measurements that hold still ----
//
// A virtual CPU of a shared machine runs fast or slow for seconds at a time, and the process
// may move between them. So the process is held on one CPU, and contenders whose ratio is
// wanted run in turns, round after round, each round giving one figure of each: a slow spell
// meets all of them alike, and the ratio of a round compares like with like.

// Holds the process on the CPU it runs on, unless it is already held to a single one (as
// scripts/bench.sh does with taskset). Returns that CPU, or -1 when it cannot be told.
inline int pinToOneCpu() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
  const int here = sched_getcpu();
  if (CPU_COUNT(&allowed) == 1) {
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &allowed)) return c;
  }
  if (here < 0) return -1;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(here, &one);
  return sched_setaffinity(0, sizeof one, &one) == 0 ? here : -1;
}

// "CPU 7: AMD EPYC, 2994 MHz" from /proc/cpuinfo, or "CPU unknown".
inline std::string describeCpu(int cpu) {
  if (cpu < 0) return "CPU unknown (not pinned)";
  std::ifstream info("/proc/cpuinfo");
  std::string line, model, mhz;
  bool ours = false;
  while (std::getline(info, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
    std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
    if (key == "processor") ours = std::atoi(value.c_str()) == cpu;
    if (!ours) continue;
    if (key == "model name") model = value;
    if (key == "cpu MHz") mhz = value.substr(0, value.find('.'));
  }
  std::string d = "CPU " + std::to_string(cpu) + ": " + (model.empty() ? "model unknown" : model);
  if (!mhz.empty()) d += ", " + mhz + " MHz";
  return d;
}

// The median of some figures and the lowest and highest of them.
struct Spread {
  double median = 0, low = 0, high = 0;
  Spread operator/(double d) const { return {median / d, low / d, high / d}; }
};
inline Spread spreadOf(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {median, v.front(), v.back()};
}
// "1.23 (1.18-1.31)"
inline std::string show(const Spread& s, int decimals = 2) {
  char text[96];
  std::snprintf(text, sizeof text, "%.*f (%.*f-%.*f)", decimals, s.median, decimals, s.low,
                decimals, s.high);
  return text;
}

// Contenders that run in turns: each is one piece of work of `units` units (glyphs of a page,
// characters of a text), repeated within a round until it has taken about `seconds`.
class Interleaved {
 public:
  void add(std::string name, std::function<void()> work, double units) {
    contenders_.push_back({std::move(name), std::move(work), units, 1, {}});
  }

  // Warms each contender, sizes its repetitions, then runs `rounds` rounds; each round starts
  // with the next contender, so that none always follows the same one.
  void run(int rounds, double seconds) {
    using Clock = std::chrono::steady_clock;
    for (Contender& c : contenders_) {
      c.work();
      const auto start = Clock::now();
      c.work();
      const double once = std::chrono::duration<double>(Clock::now() - start).count();
      c.repeat = std::max(1, static_cast<int>(seconds / std::max(once, 1e-9)));
    }
    const size_t n = contenders_.size();
    for (int round = 0; round < rounds; ++round)
      for (size_t k = 0; k < n; ++k) {
        Contender& c = contenders_[(k + static_cast<size_t>(round)) % n];
        const auto start = Clock::now();
        for (int i = 0; i < c.repeat; ++i) c.work();
        const double took = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        c.nsPerUnit.push_back(took / (c.repeat * c.units));
      }
  }

  // Nanoseconds per unit of one contender.
  Spread ns(const std::string& name) const { return spreadOf(find(name).nsPerUnit); }
  // The ratio a / b of the same rounds.
  Spread ratio(const std::string& a, const std::string& b) const {
    const std::vector<double>&x = find(a).nsPerUnit, &y = find(b).nsPerUnit;
    std::vector<double> r;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i) r.push_back(x[i] / y[i]);
    return spreadOf(r);
  }

 private:
  struct Contender {
    std::string name;
    std::function<void()> work;
    double units;
    int repeat;
    std::vector<double> nsPerUnit;  // one figure per round
  };
  const Contender& find(const std::string& name) const {
    for (const Contender& c : contenders_)
      if (c.name == name) return c;
    std::fprintf(stderr, "bench: no contender %s\n", name.c_str());
    std::abort();
  }
  std::vector<Contender> contenders_;
};

}  // namespace vecfont::bench
