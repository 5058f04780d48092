// File channels of the emulated machine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>

namespace vecfont {

enum class OpenMode { Input, Random };

// One open channel. The Machine owns them; library users go through the Machine's statements.
struct FileChannel {
  std::FILE* file = nullptr;
  OpenMode mode = OpenMode::Input;
  std::string name;
};

// The BASIC error number for a failure of the operating system's file services (ENOENT on the
// file itself 53, a missing folder 76, EACCES 70, EMFILE 67, EISDIR 75, any other 57 ...).
// `missingIsPath` tells ENOENT of a missing folder from ENOENT of a missing file.
int fileErrorFor(std::error_code error, bool missingIsPath = false);

}  // namespace vecfont
