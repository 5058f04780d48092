// readFont, fontDirectory and findFont. A .VEC file is read through a machine's own file
// statements, so its lines come out exactly as LOADFONT sees them.
#include "vecfont/fontkit/readfont.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "vecfont/fontkit/fontsource.h"
#include "vecfont/fontkit/registry.h"
#include "vecfont/toolbox/fontfile.h"

namespace vecfont {

namespace fs = std::filesystem;

namespace {

std::string fontErrorText(const fs::path& file, int line, const std::string& cause) {
  std::string text = file.string();
  if (line > 0) text.append(":").append(std::to_string(line));
  return text.append(": ").append(cause);
}

// Why a file cannot be opened for reading, in words; empty when it can be.
std::string unreadable(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return "no such file";
    return std::strerror(errno);
  }
  if (S_ISDIR(status.st_mode)) return "is a folder, not a font file";
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  if (::access(path.c_str(), R_OK) != 0) return std::strerror(errno);
  return {};
}

}  // namespace

std::vector<std::string> readVecLines(const fs::path& path, bool* tooManyLines) {
  Machine machine;  // no display: nothing is shown, no key is waited for
  const std::string name = path.string();
  int line = 0;
  std::vector<std::string> lines;
  try {
    machine.open(name, OpenMode::Input, 1);
    if (machine.lof(1) == 0) {
      machine.close();
      // A file of /proc says it holds 0 bytes, whatever it gives.
      const std::string problem = fontFileProblem(name);
      throw FontError(path, 0, problem.empty() ? kEmptyFontCause : problem);
    }
    readFontLines(
        machine, 1,
        [](void* context, int index) -> std::string& {
          auto& l = *static_cast<std::vector<std::string>*>(context);
          if (index >= kFontMaxLines) raiseError(kSubscriptOutOfRange);
          return l.emplace_back();
        },
        &lines, line);
    machine.close();
    return lines;
  } catch (const BasicError& error) {
    machine.close();
    // LOADFONT stores 257 lines and fails at the 258th; a caller may take those 257.
    if (tooManyLines && error.number() == kSubscriptOutOfRange && line == kFontMaxLines + 1) {
      *tooManyLines = true;
      return lines;
    }
    const std::string cause = fontFileCause(machine, name, error.number());
    throw FontError(
        path, line,
        cause.empty() ? std::string("cannot be read (") + error.message() + ")" : cause);
  }
}

namespace {

GlyphTable readVec(const fs::path& path) {
  return GlyphTable::of(readVecLines(path));
}

// A source compiled straight to its glyphs; its own reader bounds its size (kMaxSourceBytes).
GlyphTable readSource(const fs::path& path) {
  if (std::string why = unreadable(path); !why.empty()) throw FontError(path, 0, why);
  try {
    const std::array<std::string, 256> glyphs =
        fontkit::compileGlyphs(fontkit::readFontSource(path));
    return GlyphTable::of(std::vector<std::string>(glyphs.begin(), glyphs.end()));
  } catch (const fontkit::FontSourceError& error) {
    // The file at fault may be a base font the source names.
    throw FontError(FontError::FromSource{}, error.file().empty() ? path : error.file(),
                    error.line(), error.what());
  }
}

bool holdsStandardFont(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(folder / "ASCII.VEC", ec);
}

}  // namespace

FontError::FontError(const fs::path& file, int line, const std::string& cause)
    : std::runtime_error(fontErrorText(file, line, cause)), file_(file), line_(line) {}

FontError::FontError(FromSource, const fs::path& file, int line, const std::string& what)
    : std::runtime_error(what), file_(file), line_(line) {}

GlyphTable readFont(const fs::path& path) {
  // The format by the file's first bytes, whatever its name; a file that cannot be opened
  // here is left to the .VEC reader, which says why in the run time's words.
  std::ifstream in(path, std::ios::binary);
  std::string head(1 << 16, '\0');
  if (in && fontFileProblem(path.string()).empty()) {
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    std::string why;
    const auto format = fontkit::fontFormatOf(head, &why);
    if (!format && !head.empty()) throw FontError(path, 0, "not a font (" + why + ")");
    if (format == fontkit::FontFormat::source) return readSource(path);
    if (format == fontkit::FontFormat::svg || format == fontkit::FontFormat::lff)
      return GlyphTable::of(fontkit::loadFont(path).lines);
  }
  return readVec(path);
}

fs::path fontDirectory() {
  if (const char* env = std::getenv("VECFONT_FONT_DIR"); env && *env) return env;
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path beside =
        program.parent_path().parent_path() / VECFONT_INSTALL_DATADIR / "vecfont" / "fonts";
    if (holdsStandardFont(beside)) return beside;
  }
  if (holdsStandardFont(VECFONT_SOURCE_FONT_DIR)) return VECFONT_SOURCE_FONT_DIR;
  return VECFONT_INSTALLED_FONT_DIR;
}

fs::path findFont(std::string_view name, FontPreference prefer) {
  try {
    return fontkit::resolveFont(name, prefer);
  } catch (const FontError&) {
    // A name in the current folder that is there but cannot be read says why.
    if (const std::string problem = fontFileProblem(std::string(name));
        !problem.empty() && problem != "no such file")
      throw FontError(fs::path(std::string(name)), 0, problem);
    throw;
  }
}

}  // namespace vecfont
