// The font file reader and the table of its causes.
#include "vecfont/toolbox/fontfile.h"

#include <filesystem>
#include <system_error>

namespace vecfont {

void readFontLines(Machine& m, int channel, std::string& (*slot)(void* context, int index),
                   void* context, int& line) {
  struct Tracked {
    std::string& (*slot)(void*, int);
    void* context;
    int& line;
  } tracked{slot, context, line};
  m.lineInputAll(
      channel,
      [](void* c, int index) -> std::string& {
        auto& t = *static_cast<Tracked*>(c);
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
        if (index >= kFontMaxLines) raiseError(kSubscriptOutOfRange);
        return l.emplace_back();
      },
      &lines, line);
  return lines;
}

std::string fontFileCause(const Machine& m, const std::string& fileName, int number) {
  switch (number) {
    case kSubscriptOutOfRange: return "a font holds at most 257 lines";
    case kOutOfStringSpace: return "a line holds at most 32767 bytes";
    case kFileNotFound: return "no such file";
    case kPathFileAccessError: {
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
    default: return {};
  }
}

}  // namespace vecfont
