// The font file reader and the table of its causes.
#include "vecfont/toolbox/fontfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vecfont {

void readFontLines(Machine& m, int channel, std::string& (*slot)(void* context, int index),
                   void* context, int& line) {
  // The callback is a plain function without captures, so the caller's slot, its context and the
  // line counter travel through the one void pointer. The object lives on this stack frame, which
  // is enough because it is used only during the call.
  struct Tracked {
    std::string& (*slot)(void*, int);
    void* context;
    int& line;
  } tracked{slot, context, line};
  m.lineInputAll(
      channel,
      [](void* c, int index) -> std::string& {
        auto& t = *static_cast<Tracked*>(c);
        // Set before the slot runs, so that when the slot raises, the caller's counter already
        // names the failing line: index 257 leaves 258.
        t.line = index + 1;
        return t.slot(t.context, index);
      },
      &tracked);
}

std::vector<std::string> readFontLines(Machine& m, int channel, int& line) {
  std::vector<std::string> lines;
  readFontLines(
      m, channel,
      [](void* context, int index) -> std::string& {
        auto& l = *static_cast<std::vector<std::string>*>(context);
        // Raised before the list grows, so it never exceeds 257 entries. The reference returned
        // below is good only until the next call, since growth may move the strings.
        if (index >= kFontMaxLines) raiseError(kSubscriptOutOfRange);
        return l.emplace_back();
      },
      &lines, line);
  return lines;
}

bool isPseudoFile(int fd) {
  constexpr long kProcMagic = 0x9fa0, kSysfsMagic = 0x62656572;
  struct statfs system {};
  // A file system that cannot be queried counts as an ordinary one, so the file is not refused on
  // that ground.
  if (::fstatfs(fd, &system) != 0) return false;
  return static_cast<long>(system.f_type) == kProcMagic ||
         static_cast<long>(system.f_type) == kSysfsMagic;
}

std::string fontFileProblem(const std::string& path) {
  struct stat status {};
  // stat follows symbolic links, so a link is judged by its target and a loop shows up as ELOOP.
  if (::stat(path.c_str(), &status) != 0) {
    switch (errno) {
      case ELOOP: return "a loop of symbolic links";
      case ENOENT: return "no such file";
      case ENOTDIR: return "a folder on its path is a file";
      case EACCES: return "no permission to reach it";
      default: return std::strerror(errno);
    }
  }
  if (S_ISDIR(status.st_mode)) return "a folder, not a font file";
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  // Opened only to test permission and to give isPseudoFile a descriptor; nothing is read.
  // O_NONBLOCK keeps the open from hanging if a FIFO has taken the path since the stat, and
  // O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == EACCES ? "no permission to read it" : std::strerror(errno);
  const bool pseudo = isPseudoFile(fd);
  ::close(fd);
  return pseudo ? "not a regular file" : "";
}

std::string fontFileCause(const Machine& m, const std::string& fileName, int number) {
  // A loop of links looks like a missing file or folder to the run time; its cause is said.
  if (number == kFileNotFound || number == kPathNotFound || number == kPathFileAccessError)
    if (fontFileProblem((m.config().directory / fileName).string()) == "a loop of symbolic links")
      return "a loop of symbolic links";
  switch (number) {
    case kSubscriptOutOfRange: return "a font holds at most 257 lines";
    case kOutOfStringSpace: return "a line holds at most 32767 bytes";
    case kFileNotFound: return "no such file";
    case kPathFileAccessError: {
      // The overload with an error code does not throw; a failed query yields false and so the
      // second wording.
      std::error_code ignored;
      return std::filesystem::is_directory(m.config().directory / fileName, ignored)
                 ? "a folder, not a font file"
                 : "not a regular file";
    }
    case kPermissionDenied: return "no permission to read it";
    case kPathNotFound: return "a folder on its path does not exist";
    case kBadFileName: return "not a usable file name";
    case kFileAlreadyOpen: return "channel 1 is already open";
    case kTooManyFiles: return "too many files are open";
    case kDeviceIoError: return "the system could not read it";
    case kOverflow: return "longer than 2147483647 bytes";
    // Empty tells loadFailure to leave the cause off its detail.
    default: return {};
  }
}

}  // namespace vecfont
