// The demonstration page's entry: runs the script on a machine whose screen is the page's
// canvas.
#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "vecfont/fontkit/glyphcheck.h"
#include "vecfont/runs/keys.h"
#include "vecfont/runs/modes.h"
#include "vecfont/services/cp437.h"
#include "vecfont/services/machine.h"
#include "web/canvas_backend.h"

extern "C" {

// Runs the whole demonstration with the font files of `fontDir` and returns its exit code.
// Awaits the page's keys; called by the page as an asynchronous function.
EMSCRIPTEN_KEEPALIVE int vecfont_demo(const char* modes, const char* fontDir, int paced) {
  vecfont::web::CanvasBackend canvas(paced != 0);
  vecfont::MachineConfig config;
  // The page checks the list first (vecfont_modes_problem).
  config.modes = vecfont::runs::parseModes(modes).value_or(std::vector<int>{12, 13});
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

// What is wrong with a list of display modes ("give 12, 13, 12,13 or none"), or "" when the
// demonstration takes it.
EMSCRIPTEN_KEEPALIVE const char* vecfont_modes_problem(const char* modes) {
  return vecfont::runs::parseModes(modes) ? "" : vecfont::runs::kModesHelp;
}

// A key script as the native program's --keys takes it: {"keys":[BYTES]} or {"problem":WHY}.
// The answer is valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* vecfont_parse_keys(const char* script) {
  static std::string answer;
  std::string problem;
  const std::optional<std::string> keys = vecfont::runs::parseKeys(script, &problem);
  if (!keys) {
    answer = "{\"problem\":" + vecfont::fontkit::jsonString(problem) + "}";
  } else {
    answer = "{\"keys\":[";
    for (size_t i = 0; i < keys->size(); ++i)
      answer += (i ? "," : "") + std::to_string(static_cast<uint8_t>((*keys)[i]));
    answer += "]}";
  }
  return answer.c_str();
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
