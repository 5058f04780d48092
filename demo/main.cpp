// vecfont-demo: the demonstration in a window or headless. The script itself takes no
// arguments; the options only choose where the emulated machine's screen, keys and files are.
#include <cstdio>
#include <optional>
#include <string>

#include "demo/demo.h"
#include "demo/program/program.h"
#include "vecfont/backends/headless.h"
#include "vecfont/services/machine.h"

int main(int argc, char** argv) {
  using namespace vecfont::demo;
  Options options;
  if (std::optional<int> code = parseOptions(argc, argv, options)) return *code;
  Screen screen;
  if (std::optional<int> code = chooseBackend(options, screen)) return *code;

  vecfont::RecordingBackend recorder(*screen.backend);
  recorder.snapshots.directory = options.snapshotDir;
  recorder.snapshots.collectOverview = !options.overviewFile.empty();
  if (std::string problem = recorder.snapshots.prepare(); !problem.empty()) {
    std::fprintf(stderr, "vecfont-demo: --snapshots: %s\n", problem.c_str());
    return kExitBadCommandLine;
  }

  vecfont::MachineConfig config;
  config.modes = options.modes;
  config.directory = options.fontFolder;
  config.backend = &recorder;
  config.workLimit = vecfont::kToolWorkLimit;
  vecfont::StrokeLog strokes;
  if (options.svg) {
    config.strokeLog = &strokes;
    recorder.snapshots.strokes = &strokes;
  }
  vecfont::Machine machine(config);

  int code = vecfont::demo::run(machine);
  return endReport(code, options, recorder, machine, screen);
}
