// What the benchmarks share: running them with steady defaults, and reporters that keep the
// figures the ratios printed after the run are made of.
#pragma once

#include <benchmark/benchmark.h>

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

}  // namespace vecfont::bench
