// Shared set-up of the toolbox tests: a machine in a graphics mode with the fixture font
// tests/fixtures/toolbox/steps.VEC loaded (see the README there for its glyphs), a keyboard
// that records beeps and console text, and temporary folders.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "vecfont/toolbox/vecfont.h"

#include "test_support.h"

namespace vecfont::testing {

inline std::filesystem::path toolboxFixtures() {
  return std::filesystem::path(VECFONT_SOURCE_DIR) / "tests/fixtures/toolbox";
}

// Keys from a script (a space once it is used up); counts beeps and keeps the console text.
class RecordingConsole : public ScriptedKeys {
 public:
  using ScriptedKeys::ScriptedKeys;
  void beep() override { ++beeps; }
  void printed(std::string_view bytes) override { text.append(bytes); }
  int beeps = 0;
  std::string text;
};

// A folder of its own for one test, removed with everything in it afterwards.
inline MachineConfig configFor(const std::filesystem::path& directory, Backend* backend) {
  MachineConfig config;
  config.directory = directory;
  config.backend = backend;
  return config;
}

// A machine in `mode` with steps.VEC loaded.
struct FixtureMachine {
  explicit FixtureMachine(int mode = 12) : m(configFor(toolboxFixtures(), &keys)), tb(m) {
    LOADFONT(tb, "steps.VEC");
    m.screen(mode);
  }
  int penX() { return static_cast<int>(m.point(0)); }
  int penY() { return static_cast<int>(m.point(1)); }
  int pixel(int x, int y) { return m.point(x, y); }

  RecordingConsole keys;
  Machine m;
  Toolbox tb;
};

}  // namespace vecfont::testing
