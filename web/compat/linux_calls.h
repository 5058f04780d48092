// Linux calls that the browser build's C library lacks, included before every source of the
// browser build. Each fails with ENOSYS, as on a kernel without it, so callers take the way
// they have for such systems.
#pragma once

#include <cerrno>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
#endif

inline int renameat2(int, const char*, int, const char*, unsigned) {
  errno = ENOSYS;
  return -1;
}
