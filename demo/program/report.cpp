// The end of a demonstration run: pictures saved, errors repeated where a shell user sees
// them.
#include <cstdio>
#include <string>
#include <string_view>

#include "demo/program/program.h"
#include "vecfont/services/cp437.h"
#include "vecfont/toolbox/cp437text.h"

namespace vecfont::demo {

namespace {

// Console text as a terminal shows it: CP437 characters in UTF-8, line ends kept.
std::string consoleToUtf8(std::string_view bytes) {
  std::string text;
  for (size_t start = 0; start <= bytes.size();) {
    size_t end = std::min(bytes.find('\n', start), bytes.size());
    text += vecfont::cp437ToUtf8(bytes.substr(start, end - start), true);
    if (end < bytes.size()) text += '\n';
    start = end + 1;
  }
  return text;
}

}  // namespace

int endReport(int code, const Options& options, RecordingBackend& recorder, Machine& machine,
              Screen& screen) {
  // A picture asked for and not written fails the run, whatever the script did; an exit code
  // of the script's own stays.
  recorder.snapshots.saveEnd(machine);
  if (const std::string& problem = recorder.snapshots.failure(); !problem.empty()) {
    std::fprintf(stderr, "vecfont-demo: snapshots not saved: %s\n",
                 vecfont::shownText(problem).c_str());
    if (code == 0) code = kExitNotWritten;
  }
  if (!options.overviewFile.empty()) {
    if (std::string problem = recorder.snapshots.writeOverview(options.overviewFile);
        !problem.empty()) {
      std::fprintf(stderr, "vecfont-demo: overview not written: %s\n",
                   vecfont::shownText(problem).c_str());
      if (code == 0) code = kExitNotWritten;
    }
  }
  if (code == kExitFontFailure || code == kExitRunTimeError) {
    // The report is on the emulated screen; repeat it where a shell user sees it. A font
    // message waits for a key before the end, an error report ends the program at once.
    std::string text = consoleToUtf8(code == kExitFontFailure ? recorder.textBeforeLastWait()
                                                              : recorder.recentText());
    while (!text.empty() && (text.front() == '\n' || text.front() == '\r')) text.erase(0, 1);
    if (!text.empty()) std::fprintf(stderr, "%s%s", text.c_str(), text.back() == '\n' ? "" : "\n");
#ifdef VECFONT_HAVE_WINDOW
    if (screen.window) screen.window->hold(machine);
#endif
  }
  if (code == kExitKeysRanOut)
    std::fprintf(stderr, "vecfont-demo: the keys given with --keys ran out at key wait %d\n",
                 recorder.snapshots.waits());
  return code;
}

}  // namespace vecfont::demo
