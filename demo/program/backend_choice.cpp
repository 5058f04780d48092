// The choice of the demonstration's screen: a window, or keys from a script.
#include <cstdio>
#include <exception>
#include <string>

#include "demo/program/program.h"

namespace vecfont::demo {

// Returns an exit code when the run cannot start, or nothing once screen.backend is set. That
// pointer refers to an object screen owns, so screen must outlive its use.
std::optional<int> chooseBackend(const Options& options, Screen& screen) {
  auto fail = [](const std::string& message) {
    std::fprintf(stderr, "vecfont-demo: %s\n", message.c_str());
    return kExitBadCommandLine;
  };
  // Made even when a window is wanted, so the fallback is ready if opening one fails. The second
  // argument tells an empty key script from none given.
  screen.scripted = std::make_unique<ScriptedKeys>(options.keys.value_or(std::string()),
                                                   options.keys.has_value());
  screen.backend = screen.scripted.get();
#ifdef VECFONT_HAVE_WINDOW
  if (options.display != "headless") {
    try {
      screen.window = std::make_unique<vecfont::WindowBackend>(vecfont::WindowOptions{
          .scale = options.scale, .fullscreen = options.fullscreen, .paced = options.paced});
      screen.backend = screen.window.get();
    } catch (const std::exception& e) {
      if (options.display == "window") {
        std::fprintf(stderr, "vecfont-demo: %s\n", e.what());
        return kExitBadCommandLine;
      }
      // Only an unset display gets this far. Window options given explicitly end the run instead
      // of being dropped silently.
      if (options.windowOnly)
        return fail(std::string(e.what()) +
                    "; --scale, --fullscreen and --speed "
                    "need a window");
      std::fprintf(stderr, "vecfont-demo: %s; running headless\n", e.what());
    }
  }
#else
  if (options.display == "window") return fail("this build has no window back end");
  if (options.windowOnly) return fail("--scale, --fullscreen and --speed need a window back end");
#endif
  return std::nullopt;
}

}  // namespace vecfont::demo
