// Whole-or-nothing file writing: a temporary name beside the file and a rename, or in place
// for what is not a regular file.
#include "vecfont/writers/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace vecfont {

namespace {

std::string failure(const std::filesystem::path& path, int error) {
  return "cannot write " + path.string() + ": " + std::strerror(error);
}

// Writes every byte to `fd`, going on after short writes and interruptions; 0 or errno.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // An interrupted write has consumed nothing, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that takes nothing and reports no error would repeat forever, so it ends here as an
    // I/O error.
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

std::string writeInPlace(const std::filesystem::path& path, std::string_view bytes) {
  // O_NOCTTY keeps a terminal named as the path from becoming the process's controlling terminal.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return failure(path, errno);
  int error = writeAll(fd, bytes);
  // Closing can report a write error that was held back until now; an earlier error is kept, since
  // it came first.
  if (::close(fd) != 0 && error == 0) error = errno;
  return error ? failure(path, error) : std::string();
}

std::string writeReplacing(const std::filesystem::path& path, std::string_view bytes,
                           const struct stat* existing) {
  static std::atomic<unsigned> counter{0};
  // The temporary file must share the target's folder because rename cannot cross file systems. A
  // bare "label.svg" has no parent path, so "." stands in.
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = folder / ("." + path.filename().string() + ".writing-" +
                          std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // O_EXCL refuses a name that is already taken, so no other file is overwritten; EEXIST moves
    // on to the next counter value.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != EEXIST) return failure(path, errno);
  }
  if (fd < 0) return failure(path, EEXIST);
  int error = writeAll(fd, bytes);
  // The mode given to open is narrowed by the umask, so the old file's permission bits are set
  // explicitly, before the new file appears under its name.
  if (error == 0 && existing && ::fchmod(fd, existing->st_mode & 07777) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return failure(path, error);
  }
  return {};
}

}  // namespace

std::string writeFile(const std::filesystem::path& path, std::string_view bytes) {
  if (path == "-") {
    const int error = writeAll(STDOUT_FILENO, bytes);
    return error ? failure("standard output", error) : std::string();
  }
  if (path.empty()) return failure(path, ENOENT);
  struct stat link;
  // lstat looks at a symbolic link itself, so a link is not taken for a regular file and goes to
  // writeInPlace; a rename would replace the link.
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno != ENOENT) return failure(path, errno);
    return writeReplacing(path, bytes, nullptr);
  }
  if (S_ISREG(link.st_mode)) return writeReplacing(path, bytes, &link);
  return writeInPlace(path, bytes);
}

}  // namespace vecfont
