// Helpers that many tests share: a temporary folder, and the number of a run-time error.
#pragma once

#include <stdlib.h>

#include <filesystem>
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

}  // namespace vecfont::testing
