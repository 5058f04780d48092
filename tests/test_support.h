// Helpers that many tests share: a temporary folder, the number of a run-time error, reading a
// file, and running a program of the build.
#pragma once

#include <stdlib.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "vecfont/services/errors.h"

namespace vecfont::testing {

// A fresh, empty folder of its own under the system's temporary folder (mkdtemp, so tests
// that ctest runs at once never share one), removed with the object even when a test took
// its write permission away.
class TempDir {
 public:
  explicit TempDir(std::string_view tag = "test") {
    std::string pattern =
        std::filesystem::temp_directory_path() / ("vecfont-" + std::string(tag) + "-XXXXXX");
    if (!mkdtemp(pattern.data()))
      throw std::filesystem::filesystem_error("mkdtemp", pattern,
                                              std::error_code(errno, std::generic_category()));
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs `action`: the number of the BasicError it raises, or 0 when it raises none.
int errorOf(auto&& action) {
  try {
    action();
  } catch (const BasicError& error) {
    return error.number();
  }
  return 0;
}

// The whole content of a file, as bytes; empty when it cannot be read.
inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// How a program ended and what it printed.
struct ProgramRun {
  int exitCode = -1;  // -1 when it did not exit by itself
  std::string out, err;
};

// Runs `program`, a file of the build's bin folder, with `args` (already quoted for the shell)
// in the folder `dir` (the test's own current folder when empty), with nothing on standard
// input. Standard output and error are caught in files of a folder of their own, so nothing
// is left in `dir`.
inline ProgramRun runProgram(const std::string& program, const std::string& args,
                             const std::filesystem::path& dir = {}) {
  TempDir capture("run");
  const std::filesystem::path out = capture.path() / "out", err = capture.path() / "err";
  std::string command;
  if (!dir.empty()) command = "cd '" + dir.string() + "' && ";
  command += "'" VECFONT_BINARY_DIR "/bin/" + program + "' " + args + " >'" + out.string() +
             "' 2>'" + err.string() + "' </dev/null";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

// `vecfont ARGS`, as runProgram.
inline ProgramRun runTool(const std::string& args, const std::filesystem::path& dir = {}) {
  return runProgram("vecfont", args, dir);
}

}  // namespace vecfont::testing
