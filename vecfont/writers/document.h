// Writing a finished text document (an SVG, a plotter file) to a file, with the reason on
// failure, for the writers that build their output in memory first.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace vecfont {

// Writes `document` to `path`, replacing the file. Empty on success, else "cannot write PATH:
// REASON".
inline std::string writeDocument(const std::filesystem::path& path, std::string_view document) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return "cannot write " + path.string() + ": " + std::strerror(errno);
  const bool written = std::fwrite(document.data(), 1, document.size(), file) == document.size();
  const int savedErrno = errno;
  if (std::fclose(file) != 0 || !written)
    return "cannot write " + path.string() + ": " + std::strerror(written ? errno : savedErrno);
  return {};
}

}  // namespace vecfont
