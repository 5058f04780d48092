// Headless runs: keys from a script (ScriptedKeys), no window, no waiting. At every key wait
// the recorder saves the screen through Snapshots (vecfont/writers/snapshots.h).
//
//   vecfont::ScriptedKeys keys("  \x1b", true);
//   vecfont::RecordingBackend recorder(keys);
//   recorder.snapshots.directory = "pages";
//   vecfont::Machine machine({.backend = &recorder});
//   int code = vecfont::demo::run(machine);
//   recorder.snapshots.saveEnd(machine);
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vecfont/services/backend.h"
#include "vecfont/services/machine.h"
#include "vecfont/services/screen_image.h"
#include "vecfont/services/strokes.h"
#include "vecfont/writers/snapshots.h"

namespace vecfont {

// Wraps the back end that shows the screen and reads the keys: takes the snapshots at every
// key wait and keeps the console text printed around the last one, so that a program can
// repeat an error report (after the last wait) or a font message (before it) on stderr.
class RecordingBackend : public Backend {
 public:
  explicit RecordingBackend(Backend& inner) : inner_(inner) {}

  uint8_t readKey(const Machine& machine) override;
  void drawn(const Machine& machine) override { inner_.drawn(machine); }
  void beep() override { inner_.beep(); }
  void printed(std::string_view bytes) override;

  // Console text (CP437) written since the last key wait.
  const std::string& recentText() const noexcept { return recent_; }
  // Console text (CP437) written between the last two key waits (before the first one).
  const std::string& textBeforeLastWait() const noexcept { return beforeLastWait_; }

  Snapshots snapshots;

 private:
  Backend& inner_;
  std::string recent_;
  std::string beforeLastWait_;
};

}  // namespace vecfont
