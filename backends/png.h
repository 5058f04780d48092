// Pictures of a machine's screen as PNG files.
#pragma once

#include <filesystem>
#include <string>

#include "services/machine.h"

namespace vecfont {

// Writes the current screen at the mode's own resolution: a palette PNG of the framebuffer in
// a graphics mode, the text cells drawn with the console font in mode 0 (640x400). Returns an
// empty string on success, else what went wrong (the path and the system's reason).
std::string writeScreenPng(const Machine& machine, const std::filesystem::path& path);

// The text screen as UTF-8: one line per row, trailing blanks dropped.
std::string textScreenUtf8(const Machine& machine);

}  // namespace vecfont
