// The one way files are written: whole or not at all, and never removing what the user named.
//
//   if (std::string error = writeFile("label.svg", document); !error.empty()) report(error);
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vecfont {

// Writes `bytes` to `path`. "-" is standard output.
// - A regular file, or a name that does not exist yet, is written to a new file beside it and
//   renamed into place only when every byte is written: a failed write leaves the old file (or
//   nothing) and removes only its own temporary file. An existing file keeps its permissions.
// - Anything else that already exists (a FIFO, a device such as /dev/null or /dev/full, a
//   symbolic link, whose target is then written) is opened and written in place; it is never
//   removed or replaced.
// Returns an empty string on success, else "cannot write PATH: REASON" with the system's
// reason ("No space left on device", "Permission denied", "Is a directory" ...).
std::string writeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vecfont
