// The demonstration page's entry: runs the script on a machine whose screen is the page's
// canvas.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "vecfont/services/cp437.h"
#include "vecfont/services/machine.h"
#include "web/canvas_backend.h"

namespace {

// "12,13", "12", "13" or "none" (the page checks the list; anything else offers both).
std::vector<int> parseModes(const std::string& list) {
  if (list == "none") return {};
  if (list == "12") return {12};
  if (list == "13") return {13};
  return {12, 13};
}

}  // namespace

extern "C" {

// Runs the whole demonstration with the font files of `fontDir` and returns its exit code.
// Awaits the page's keys; called by the page as an asynchronous function.
EMSCRIPTEN_KEEPALIVE int vecfont_demo(const char* modes, const char* fontDir, int paced) {
  vecfont::web::CanvasBackend canvas(paced != 0);
  vecfont::MachineConfig config;
  config.modes = parseModes(modes);
  config.directory = fontDir;
  config.backend = &canvas;
  config.workLimit = vecfont::kToolWorkLimit;  // as the native program
  vecfont::Machine machine(config);
  const int code = vecfont::demo::run(machine);
  canvas.present(machine);
  return code;
}

// The Unicode character the machine shows for a CP437 byte, for the page's key mapping.
EMSCRIPTEN_KEEPALIVE uint32_t vecfont_cp437_unicode(int byte) {
  return static_cast<uint32_t>(vecfont::cp437ToUnicode(static_cast<uint8_t>(byte)));
}

}  // extern "C"

extern "C" {

// The whole demonstration in the module alone, with no page around it (every key a space, no
// screen shown): the module's share of the page's time, for the benchmark.
EMSCRIPTEN_KEEPALIVE double vecfont_demo_compute(const char* fontDir) {
  vecfont::MachineConfig config;
  config.directory = fontDir;
  config.workLimit = vecfont::kToolWorkLimit;
  const double started = emscripten_get_now();
  vecfont::Machine machine(config);
  const int code = vecfont::demo::run(machine);
  const double elapsed = emscripten_get_now() - started;
  return code == 0 ? elapsed : -1;
}

}  // extern "C"
