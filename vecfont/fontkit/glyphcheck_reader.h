// Reading a .VEC font file for the font checks, with the machine's own line rules.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vecfont::fontkit {

// A run-time error met while drawing a glyph (or reading the font), and where it was met.
struct RunError {
  int number = 0;
  std::string message;
  std::string run;  // "mode 12 size 4", "mode 12 size 4 turned 45", "mode 13 size 4", "file"
};

// The lines of a font file as LOADFONT stores them.
struct FontFile {
  std::string name;                // the file name as given
  std::vector<std::string> lines;  // line k = glyph of code k; at most 257
  // LOADFONT would stop with this error part-way (more than 257 lines: error 9).
  std::optional<RunError> loadError;
  // Why the file could not be checked at all (missing, a folder, unreadable, zero bytes);
  // empty when the lines were read.
  std::string problem;
};

// Reads `path` through the machine's file statements (OPEN for input, EOF, LINE INPUT), so
// that line ends, NUL bytes and end-of-file bytes are taken exactly as LOADFONT takes them.
// Unlike LOADFONT it never creates, deletes or writes the file and never waits for a key.
FontFile readFontFile(const std::filesystem::path& path);

}  // namespace vecfont::fontkit
