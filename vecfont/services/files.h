// File channels of the emulated machine, and how failures of the operating system's file
// services become BASIC error numbers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace vecfont {

enum class OpenMode { Input, Random };

// One open channel. The Machine owns them; library users go through the Machine's statements.
// Reads go through a read-ahead buffer of the channel's own, so that LINE INPUT scans a line's
// bytes in runs instead of one library call a byte.
struct FileChannel {
  std::FILE* file = nullptr;
  OpenMode mode = OpenMode::Input;
  std::string name;          // as the program gave it
  std::vector<char> buffer;  // read ahead of `file`: bytes [next, end) are not yet taken
  size_t next = 0, end = 0;
};

// The longest line LINE INPUT delivers, in bytes: a string's limit. A longer line is error 14
// "Out of string space", raised when its 32768th byte is due; that byte stays unread.
constexpr size_t kMaxLineLength = 32767;

// Which file a handle reached: its device and inode number.
struct FileIdentity {
  uint64_t device = 0, inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Deletes the file `name` of `folder` only while it is the very file `found` and still empty:
// a regular file (never a symbolic link, whatever it points to) with that device and inode
// and a length of 0. Through one handle of the folder the file is checked, moved under a
// private name, checked again there and only then deleted; a file that is no longer the one
// found is moved back. So a file put in its place at any moment is never deleted.
// `betweenCheckAndRemoval` runs after the first check (tests put another file there). Returns
// whether the file was deleted; false when it was left (changed, replaced, gone, or the system
// refused, as in a read-only folder). Never raises. Should another file have taken the name
// while the found one was under its private name, the found one stays there rather than
// replacing the newcomer.
bool removeIfStillEmpty(const std::filesystem::path& folder, const std::string& name,
                        const FileIdentity& found,
                        const std::function<void()>& betweenCheckAndRemoval = {});

// One entry of the table that maps the system's reasons to BASIC error numbers.
struct FileErrorMapping {
  std::errc reason;
  int number;
};

// The table behind fileErrorFor, for inspection.
std::span<const FileErrorMapping> fileErrorTable();

// The BASIC error number for a failure of the operating system's file services: a missing file
// 53 (a missing folder 76; `missingIsPath` tells ENOENT of a folder on the way from ENOENT of
// the file itself), a path through something that is no folder 76, no access 70, too many open
// files 67, a folder or other non-file where a file is expected 75, everything else 57.
int fileErrorFor(std::error_code error, bool missingIsPath = false);

}  // namespace vecfont
