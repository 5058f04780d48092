// File channels: OPEN, LOF, EOF, LINE INPUT, CLOSE, KILL, and the one table that turns the
// system's reasons for a failure into BASIC error numbers.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "vecfont/services/machine.h"

namespace vecfont {

namespace {

constexpr std::array kFileErrors{
    FileErrorMapping{std::errc::no_such_file_or_directory, kFileNotFound},
    FileErrorMapping{std::errc::not_a_directory, kPathNotFound},
    FileErrorMapping{std::errc::too_many_symbolic_link_levels, kPathNotFound},
    FileErrorMapping{std::errc::filename_too_long, kPathNotFound},
    FileErrorMapping{std::errc::permission_denied, kPermissionDenied},
    FileErrorMapping{std::errc::operation_not_permitted, kPermissionDenied},
    FileErrorMapping{std::errc::read_only_file_system, kPermissionDenied},
    FileErrorMapping{std::errc::too_many_files_open, kTooManyFiles},
    FileErrorMapping{std::errc::too_many_files_open_in_system, kTooManyFiles},
    FileErrorMapping{std::errc::is_a_directory, kPathFileAccessError},
    FileErrorMapping{std::errc::text_file_busy, kPathFileAccessError},
    FileErrorMapping{std::errc::device_or_resource_busy, kPathFileAccessError},
    FileErrorMapping{std::errc::no_such_device, kPathFileAccessError},
    FileErrorMapping{std::errc::no_such_device_or_address, kPathFileAccessError},
    FileErrorMapping{std::errc::io_error, kDeviceIoError},
};

// The byte that ends what a file holds for LINE INPUT and EOF: it and all behind it are never
// read.
constexpr int kEndOfFileByte = 26;

[[noreturn]] void raiseFileError(int errorNumber, const std::filesystem::path& path,
                                 const char* where) {
  bool missingIsPath = false;
  if (errorNumber == ENOENT && path.has_parent_path()) {
    std::error_code ignored;
    missingIsPath = !std::filesystem::is_directory(path.parent_path(), ignored);
  }
  raiseError(fileErrorFor(std::error_code(errorNumber, std::generic_category()), missingIsPath),
             where);
}

// A file name taken unchanged against the machine's folder; an absolute name stays as it is.
// An empty name, or one with a NUL byte (which the system would cut short), is error 64.
std::filesystem::path filePath(const std::filesystem::path& directory, std::string_view name,
                               const char* where) {
  if (name.empty() || name.find('\0') != std::string_view::npos) raiseError(kBadFileName, where);
  return directory / std::filesystem::path(std::string(name));
}

FileChannel& channelAt(std::array<FileChannel, 16>& channels, int number, const char* where) {
  if (number < 1 || number >= static_cast<int>(channels.size())) raiseError(kBadFileNumber, where);
  return channels[static_cast<size_t>(number)];
}

FileChannel& openChannel(std::array<FileChannel, 16>& channels, int number, const char* where) {
  FileChannel& channel = channelAt(channels, number, where);
  if (!channel.file) raiseError(kBadFileNumber, where);
  return channel;
}

constexpr size_t kReadAhead = 16 * 1024;

// Makes sure that the channel has a byte ahead; false at the end of the file.
bool fill(FileChannel& channel, const char* where) {
  if (channel.next < channel.end) return true;
  if (channel.buffer.empty()) channel.buffer.resize(kReadAhead);
  const size_t n = std::fread(channel.buffer.data(), 1, channel.buffer.size(), channel.file);
  if (n == 0 && std::ferror(channel.file)) raiseError(kDeviceIoError, where);
  channel.next = 0;
  channel.end = n;
  return n != 0;
}

// The next byte that counts, NUL bytes skipped (they are as if absent from the file); EOF at
// the end. A byte just taken can be put back with unread().
int nextByte(FileChannel& channel, const char* where) {
  while (fill(channel, where)) {
    const auto c = static_cast<unsigned char>(channel.buffer[channel.next++]);
    if (c != 0) return c;
  }
  return EOF;
}

void unread(FileChannel& channel) {
  --channel.next;
}

}  // namespace

std::span<const FileErrorMapping> fileErrorTable() {
  return kFileErrors;
}

int fileErrorFor(std::error_code error, bool missingIsPath) {
  if (error == std::errc::no_such_file_or_directory && missingIsPath) return kPathNotFound;
  for (const FileErrorMapping& mapping : kFileErrors)
    if (error == mapping.reason) return mapping.number;
  return kDeviceIoError;
}

// Opens without blocking (a FIFO would wait for a writer) and refuses everything that is not
// a regular file with error 75: devices and pipes have no length, and LOADFONT would delete
// what it finds empty.
void Machine::open(std::string_view name, OpenMode mode, int channel) {
  FileChannel& slot = channelAt(channels_, channel, "OPEN");
  if (slot.file) raiseError(kFileAlreadyOpen, "OPEN");
  const std::filesystem::path path = filePath(config_.directory, name, "OPEN");
  const int access = mode == OpenMode::Input ? O_RDONLY : O_RDWR | O_CREAT;
  const int fd = ::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) raiseFileError(errno, path, "OPEN");
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    raiseError(kPathFileAccessError, "OPEN");
  }
  // (O_NONBLOCK stays: on a regular file it changes no read or write.)
  std::FILE* file = ::fdopen(fd, mode == OpenMode::Input ? "rb" : "r+b");
  if (!file) {
    const int reason = errno;
    ::close(fd);
    raiseFileError(reason, path, "OPEN");
  }
  // Input goes through the channel's own read-ahead buffer, so the stream keeps none of its own.
  if (mode == OpenMode::Input) std::setvbuf(file, nullptr, _IONBF, 0);
  slot.file = file;
  slot.mode = mode;
  slot.name = std::string(name);
  slot.buffer = std::move(spareReadAhead_);
  spareReadAhead_.clear();
}

int32_t Machine::lof(int channel) {
  FileChannel& slot = openChannel(channels_, channel, "LOF");
  struct stat status {};
  if (::fstat(::fileno(slot.file), &status) != 0) raiseError(kDeviceIoError, "LOF");
  if (status.st_size > INT32_MAX) raiseError(kOverflow, "LOF");
  return static_cast<int32_t>(status.st_size);
}

namespace {

// EOF on an input channel: true at the end of the file or before byte 26; NUL bytes before
// the next byte are taken.
bool atEnd(FileChannel& slot, const char* where) {
  const int next = nextByte(slot, where);
  if (next == EOF) return true;
  unread(slot);
  return next == kEndOfFileByte;
}

// Whether a byte ends a run of bytes LINE INPUT copies as they are: CR, LF, NUL or byte 26.
constexpr bool endsRun(char c) {
  return c == '\r' || c == '\n' || c == 0 || c == kEndOfFileByte;
}

// The end of the run of bytes from `begin` that endsRun leaves in the line: the first byte
// in [begin, stop) that ends it, or stop. Eight bytes at a time while none of them is below
// 27, as none of the four is.
const char* runOfPlainBytes(const char* begin, const char* stop) {
  static_assert(kEndOfFileByte < 27 && '\r' < 27 && '\n' < 27);
  constexpr uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
  const char* run = begin;
  for (;;) {
    // A byte below 27 in v sets its high bit in (v - 27 * kOnes) & ~v & kHighs, and only then
    // is that word not 0.
    for (uint64_t v; stop - run >= 8; run += 8) {
      std::memcpy(&v, run, sizeof v);
      if (((v - 27 * kOnes) & ~v & kHighs) != 0) break;
    }
    const char* const word = stop - run >= 8 ? run + 8 : stop;
    while (run != word && !endsRun(*run)) ++run;
    if (run != word || run == stop) return run;
  }
}

// The body of LINE INPUT, into `line` (emptied first, its storage kept). The line ends at a
// CR (and a LF right after it is taken with it), at the end of the file or before byte 26. A
// LF that follows no CR stays in the line, and so does a CR right after such a LF. NUL bytes
// are as if absent. Runs of other bytes are copied at once.
void readLine(FileChannel& slot, std::string& line, const char* where) {
  line.clear();
  bool afterLineFeed = false;
  while (fill(slot, where)) {
    const char* begin = slot.buffer.data() + slot.next;
    const char* stop = slot.buffer.data() + slot.end;
    const char* run = runOfPlainBytes(begin, stop);
    const auto length = static_cast<size_t>(run - begin);
    if (length == 0) {
      const char c = slot.buffer[slot.next++];
      if (c == 0) continue;
      if (c == kEndOfFileByte) {
        unread(slot);  // byte 26 and what follows stay unread
        break;
      }
      if (c == '\r' && !afterLineFeed) {
        const int after = nextByte(slot, where);
        if (after != '\n' && after != EOF) unread(slot);
        break;
      }
      unread(slot);  // a LF, or a CR after one: a run of one byte
      ++run;
    }
    // The run stays in the line; the byte that would make it longer than a string holds stays
    // unread.
    const size_t taken = std::min(static_cast<size_t>(run - begin), kMaxLineLength - line.size());
    line.append(begin, taken);
    slot.next += taken;
    if (taken < static_cast<size_t>(run - begin)) raiseError(kOutOfStringSpace, where);
    afterLineFeed = line.back() == '\n';
  }
}

}  // namespace

bool Machine::eof(int channel) {
  return atEnd(openChannel(channels_, channel, "EOF"), "EOF");
}

std::string Machine::lineInput(int channel) {
  static constexpr const char* kWhere = "LINE INPUT";
  FileChannel& slot = openChannel(channels_, channel, kWhere);
  if (slot.mode != OpenMode::Input) raiseError(kBadFileMode, kWhere);
  if (atEnd(slot, "EOF")) raiseError(kInputPastEndOfFile, kWhere);
  std::string line;
  readLine(slot, line, kWhere);
  return line;
}

int Machine::lineInputAll(int channel, std::string& (*target)(void* context, int index),
                          void* context) {
  static constexpr const char* kWhere = "LINE INPUT";
  FileChannel& slot = openChannel(channels_, channel, "EOF");
  // Each line is read aside and then swapped in, so that a line that fails (error 14) leaves
  // its target as it was, as a LINE INPUT that fails assigns nothing; the storage of the
  // strings goes round and is kept.
  std::string line;
  int count = 0;
  while (!atEnd(slot, "EOF")) {
    std::string& into = target(context, count);
    if (slot.mode != OpenMode::Input) raiseError(kBadFileMode, kWhere);
    readLine(slot, line, kWhere);
    into.swap(line);
    ++count;
  }
  return count;
}

std::string_view Machine::inputAhead(int channel, size_t atMost) {
  FileChannel& slot = openChannel(channels_, channel, "EOF");
  if (slot.end - slot.next < atMost) {
    // The bytes not yet taken go to the front, and the rest is read in behind them.
    if (slot.next != 0) {
      std::memmove(slot.buffer.data(), slot.buffer.data() + slot.next, slot.end - slot.next);
      slot.end -= slot.next;
      slot.next = 0;
    }
    if (slot.buffer.size() < atMost) slot.buffer.resize(std::max(atMost, kReadAhead));
    // An input stream keeps no buffer (open), so its descriptor is read directly: a read of a
    // regular file that gives fewer bytes than asked has met the end, and needs no second read
    // to learn it.
    const int fd = slot.mode == OpenMode::Input ? ::fileno(slot.file) : -1;
    while (slot.end < atMost) {
      const size_t want = atMost - slot.end;
      size_t n;
      if (fd >= 0) {
        const ssize_t got = ::read(fd, slot.buffer.data() + slot.end, want);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {};
        n = static_cast<size_t>(got);
      } else {
        n = std::fread(slot.buffer.data() + slot.end, 1, want, slot.file);
        if (n == 0 && std::ferror(slot.file)) return {};
      }
      slot.end += n;
      if (n < want) break;
    }
  }
  return {slot.buffer.data() + slot.next, std::min(atMost, slot.end - slot.next)};
}

void Machine::close() {
  closeAllBut(-1);
}

void Machine::closeAllBut(int keep) {
  for (size_t channel = 0; channel < channels_.size(); ++channel) {
    if (static_cast<int>(channel) == keep) continue;
    FileChannel& slot = channels_[channel];
    if (slot.file) std::fclose(slot.file);
    if (slot.buffer.capacity() > spareReadAhead_.capacity())
      spareReadAhead_ = std::move(slot.buffer);
    slot = FileChannel{};
  }
}

// Deletes one regular file (or symbolic link); a name is never a pattern. A folder or device:
// error 75; a file open on a channel: error 55.
void Machine::kill(std::string_view name) {
  const std::filesystem::path path = filePath(config_.directory, name, "KILL");
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) raiseFileError(errno, path, "KILL");
  if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
    raiseError(kPathFileAccessError, "KILL");
  for (const FileChannel& slot : channels_) {
    struct stat open {};
    if (slot.file && ::fstat(::fileno(slot.file), &open) == 0 && open.st_dev == status.st_dev &&
        open.st_ino == status.st_ino)
      raiseError(kFileAlreadyOpen, "KILL");
  }
  if (::unlink(path.c_str()) != 0) raiseFileError(errno, path, "KILL");
}

FileIdentity Machine::fileIdentity(int channel) {
  FileChannel& slot = openChannel(channels_, channel, "KILL");
  struct stat status {};
  if (::fstat(::fileno(slot.file), &status) != 0) raiseError(kDeviceIoError, "KILL");
  return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

bool Machine::killIfEmpty(std::string_view name, const FileIdentity& found) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  const std::filesystem::path path = config_.directory / std::filesystem::path(std::string(name));
  const std::string base = path.filename().string();
  if (base.empty() || base == "." || base == "..") return false;
  for (const FileChannel& slot : channels_) {
    struct stat open {};
    if (slot.file && ::fstat(::fileno(slot.file), &open) == 0 &&
        FileIdentity{static_cast<uint64_t>(open.st_dev), static_cast<uint64_t>(open.st_ino)} ==
            found)
      return false;  // still open on a channel
  }
  return removeIfStillEmpty(path.has_parent_path() ? path.parent_path() : ".", base, found);
}

namespace {

// Whether the entry `name` of the folder `dir` is the file `found`, regular and empty; the
// entry itself, a symbolic link not followed.
bool isFoundAndEmpty(int dir, const char* name, const FileIdentity& found) {
  struct stat status {};
  if (::fstatat(dir, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return S_ISREG(status.st_mode) && status.st_size == 0 &&
         FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)} ==
             found;
}

// Closes a descriptor when the scope ends.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool removeIfStillEmpty(const std::filesystem::path& folder, const std::string& name,
                        const FileIdentity& found,
                        const std::function<void()>& betweenCheckAndRemoval) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    return false;
  const Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) return false;
  if (!isFoundAndEmpty(dir.fd, name.c_str(), found)) return false;
  if (betweenCheckAndRemoval) betweenCheckAndRemoval();

  // A private name in the same folder; the move never replaces an entry of that name.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string aside =
      "." + name + ".removing-" + std::to_string(::getpid()) + "-" + std::to_string(stamp);
  if (::renameat2(dir.fd, name.c_str(), dir.fd, aside.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot move without replacing: check once more right before the
    // removal, which leaves the shortest window this system allows.
    if (!isFoundAndEmpty(dir.fd, name.c_str(), found)) return false;
    return ::unlinkat(dir.fd, name.c_str(), 0) == 0;
  }
  // What was moved is held under the private name: nothing but this process knows it.
  if (isFoundAndEmpty(dir.fd, aside.c_str(), found))
    return ::unlinkat(dir.fd, aside.c_str(), 0) == 0;
  ::renameat2(dir.fd, aside.c_str(), dir.fd, name.c_str(), RENAME_NOREPLACE);
  return false;
}

}  // namespace vecfont
