// Helpers that many tests share: a temporary folder, the number of a run-time error, reading a
// file, and running a program of the build.
#pragma once

#include <stdlib.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "vecfont/services/errors.h"

namespace vecfont::testing {

// What `xmllint --noout` says of `files`: empty when every one is well-formed XML.
inline std::string xmlProblems(const std::vector<std::filesystem::path>& files) {
  if (files.empty()) return {};
  std::string command = "xmllint --noout";
  for (const std::filesystem::path& file : files) {
    std::string quoted;
    for (char c : file.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += " '" + quoted + "'";
  }
  char report[] = "/tmp/vecfont-xmllint-XXXXXX";
  const int fd = mkstemp(report);
  if (fd < 0) return "no temporary file for xmllint's report";
  close(fd);
  command += " 2>'" + std::string(report) + "' >/dev/null";
  const int status = std::system(command.c_str());
  std::ifstream in(report, std::ios::binary);
  std::string said{std::istreambuf_iterator<char>(in), {}};
  std::filesystem::remove(report);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
    return "xmllint is missing (scripts/install-deps.sh installs libxml2-utils)";
  return said.empty() ? "xmllint failed" : said;
}

// Whether an SVG document held in memory is well-formed XML: xmllint's complaints, or empty.
inline std::string svgProblems(std::string_view document) {
  char name[] = "/tmp/vecfont-svg-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return "no temporary file for the SVG";
  close(fd);
  std::ofstream(name, std::ios::binary)
      .write(document.data(), static_cast<std::streamsize>(document.size()));
  std::string problems = xmlProblems({name});
  std::filesystem::remove(name);
  return problems;
}

// A fresh, empty folder of its own under the system's temporary folder (mkdtemp, so tests
// that ctest runs at once never share one), removed with the object even when a test took
// its write permission away. Every .svg file left in it then must be well-formed XML (xmllint),
// so that each SVG a test makes the project write is checked; a test that writes malformed
// SVG on purpose (input for a reader) says so with holdsMalformedSvg().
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
    if (checkSvg_)
      if (const std::string problems = xmlProblems(svgFiles()); !problems.empty())
        ADD_FAILURE() << "an SVG written under " << path_.string() << " is not well-formed XML:\n"
                      << problems;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void holdsMalformedSvg() { checkSvg_ = false; }

 private:
  // The readable .svg files of the folder and its subfolders, links not followed.
  std::vector<std::filesystem::path> svgFiles() const {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::string extension = it->path().extension().string();
      for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (extension == ".svg" && it->is_regular_file(ec) && !it->is_symlink(ec) &&
          access(it->path().c_str(), R_OK) == 0)
        files.push_back(it->path());
    }
    return files;
  }

  std::filesystem::path path_;
  bool checkSvg_ = true;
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
