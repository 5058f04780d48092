// Headless runs: keys from a script (ScriptedKeys), no window, no waiting. At every key wait
// the screen can be saved as a numbered picture (and the text screen as text), and the pictures of
// a run can be gathered into one overview sheet.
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

namespace vecfont {

// Pictures of the screen at key waits: DIR/01.png, DIR/02.png ... in the order of the waits,
// in text mode also DIR/NN.txt (UTF-8); DIR/end.png (and end.txt) when the program has ended.
// With an empty directory nothing is written. A failure to write does not stop the program:
// the first one is kept for the program to report (failure()), and no later picture is tried.
class Snapshots {
 public:
  std::filesystem::path directory;
  // Keeps a small picture of each key wait for an overview sheet.
  bool collectOverview = false;
  // When set (the machine's stroke log), every picture is also saved as DIR/NN.svg.
  const StrokeLog* strokes = nullptr;

  // Creates the directory (and parents). Returns an empty string, or what went wrong.
  std::string prepare() const;
  // The screen at the next key wait.
  void saveWait(const Machine& machine);
  // The screen after the program has ended.
  void saveEnd(const Machine& machine);
  // Writes the overview sheet of the collected key waits (four a row). Returns an empty string
  // on success, else what went wrong.
  std::string writeOverview(const std::filesystem::path& path) const;

  int waits() const noexcept { return waits_; }
  // What went wrong with the first picture that was not written ("cannot write DIR/03.png: No
  // space left on device"); empty while every one was.
  const std::string& failure() const noexcept { return failure_; }

 private:
  void save(const Machine& machine, const std::string& stem);
  int waits_ = 0;
  std::string failure_;
  std::vector<RgbImage> thumbnails_;
};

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
