// What `vecfont draw` and `vecfont render` print and save after their run, in one place so
// that both speak alike, and the one way every command names a picture it writes.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

#include "vecfont/services/machine.h"

namespace vecfont::tools {

// Prints "pen X Y", the integers POINT(0) and POINT(1) report, on standard output.
void printPen(Machine& machine);

// The picture formats the tool writes.
enum class PictureFormat { Png };

// The format an output file's name asks for by its extension (case ignored), or nullopt.
std::optional<PictureFormat> pictureFormat(const std::string& file);

// Adds `-o,--output FILE`: the picture in the format of the file's extension; an extension the
// tool cannot write is a command-line error.
CLI::Option* addOutputOption(CLI::App& command, std::string& file);

// Saves the screen as `file` when one is named (`format` unset: by the file's extension); on
// failure says so on standard error, prefixed with the command's name. Returns false only when
// a picture was asked for and not written.
bool savePicture(const Machine& machine, const std::string& file, const char* command,
                 std::optional<PictureFormat> format = std::nullopt);

}  // namespace vecfont::tools
