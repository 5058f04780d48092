// Writing a finished text document (an SVG, a plotter file) to a file, with the reason on
// failure, for the writers that build their output in memory first.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "vecfont/writers/file.h"

namespace vecfont {

// Writes `document` to `path` through writeFile: whole or not at all. Empty on success, else
// "cannot write PATH: REASON".
inline std::string writeDocument(const std::filesystem::path& path, std::string_view document) {
  return writeFile(path, document);
}

}  // namespace vecfont
