// Pictures of a run: the screen at every key wait as a numbered picture (and the text screen
// as text), and the pictures of a run gathered into one overview sheet.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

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
}  // namespace vecfont
