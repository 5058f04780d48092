// The program around the demonstration script: its options, the choice of the screen and
// the report at the end. main.cpp strings them together.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vecfont/backends/headless.h"
#include "vecfont/services/machine.h"
#ifdef VECFONT_HAVE_WINDOW
#include "vecfont/backends/window.h"
#endif

namespace vecfont::demo {

inline constexpr int kExitBadCommandLine = 2;
inline constexpr int kExitKeysRanOut = 3;
inline constexpr int kExitNotWritten = 4;
inline constexpr int kExitFontFailure = 1;
inline constexpr int kExitRunTimeError = 255;

// A folder of the program's own, removed with all it holds when the last owner goes: the fonts
// named with --fonts, under the file names the script loads.
class PrivateFolder {
 public:
  explicit PrivateFolder(std::filesystem::path path) : path_(std::move(path)) {}
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  ~PrivateFolder();
  const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

// The command line, checked: every output path can be written and every option fits the
// others.
struct Options {
  std::string display;  // "window", "headless" or empty: a window when one can be opened
  std::optional<std::string> keys;
  std::string snapshotDir;
  std::string overviewFile;
  std::vector<int> modes;
  std::filesystem::path fontFolder;
  // The fonts named with --fonts, where fontFolder is this folder; null for a folder given.
  std::shared_ptr<PrivateFolder> namedFonts;
  // The font files the run reads, which no output may be.
  std::vector<std::filesystem::path> fontFiles;
  int scale = 0;
  bool fullscreen = false;
  bool paced = true;
  bool svg = false;
  bool windowOnly = false;  // an option that only a window takes was given
};

// Parses and checks the command line into `options`. Returns the exit code when the program
// ends here (--help, --version: 0 after printing; a usage error: 2 after one line on stderr).
std::optional<int> parseOptions(int argc, char** argv, Options& options);

// Where the machine's screen and keys are.
struct Screen {
  std::unique_ptr<ScriptedKeys> scripted;
#ifdef VECFONT_HAVE_WINDOW
  std::unique_ptr<WindowBackend> window;
#endif
  Backend* backend = nullptr;
};

// Opens the window when asked for or possible, else the scripted keys. Returns the exit code
// when no screen fits the options.
std::optional<int> chooseBackend(const Options& options, Screen& screen);

// Saves the end picture and the overview and repeats a font or run-time error report on
// stderr. Returns the program's exit code given the script's `code`.
int endReport(int code, const Options& options, RecordingBackend& recorder, Machine& machine,
              Screen& screen);

}  // namespace vecfont::demo
