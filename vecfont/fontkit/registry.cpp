// The font registry: names resolved in the current folder and among the shipped fonts, and
// font files told apart by what they hold.
#include "vecfont/fontkit/registry.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

#include "vecfont/fontkit/fontsource.h"
#include "vecfont/fontkit/lff.h"
#include "vecfont/fontkit/svgfont.h"
#include "vecfont/services/cp437.h"
#include "vecfont/toolbox/fontfile.h"

namespace vecfont::fontkit {

namespace fs = std::filesystem;

namespace {

// The most entries of a folder looked through for a name, so that a huge folder costs little.
constexpr std::size_t kMaxFolderEntries = 100000;
// The extensions a bare name may leave out, in the order they are tried.
constexpr std::string_view kExtensions[] = {".vec", ".glyphs", ".svg", ".lff"};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A font source: its first line that is neither blank nor a comment starts with a keyword.
bool looksLikeSource(std::string_view text) {
  static constexpr std::string_view kKeywords[] = {"font", "advance", "height", "width", "outline",
                                                   "part", "glyph",   "codes",  "offset"};
  for (std::size_t start = 0; start < text.size() && start < (1u << 16);) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    const std::string_view word = line.substr(0, line.find_first_of(" \t"));
    return std::find(std::begin(kKeywords), std::end(kKeywords), word) != std::end(kKeywords);
  }
  return false;
}

// A .VEC font: lines of the macro language only (letters, digits, + - , ; = . and blanks),
// ended by CR LF or LF, with the NULs and end-of-file byte the run time passes over.
// A file of empty lines is a font of empty glyphs.
bool looksLikeVec(std::string_view bytes) {
  for (char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == 26) break;
    if (std::isalnum(c) || c == '\r' || c == '\n' || c == 0 || c == ' ' || c == '\t' || c == '+' ||
        c == '-' || c == ',' || c == ';' || c == '=' || c == '.')
      continue;
    return false;
  }
  return true;
}

// Whether `name` is `lowerName` in some case (ASCII letters only, as `lower` folds them).
bool sameLetters(std::string_view name, std::string_view lowerName) {
  if (name.size() != lowerName.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) !=
        static_cast<unsigned char>(lowerName[i]))
      return false;
  return true;
}

// The file of `folder` named as the first of `wanted` (lower-case names, the most wanted
// first) that it holds in any case; empty when it holds none. One pass over the folder,
// however many names are asked for: a large current folder is read once, and only the
// entries whose names match are looked at further (a symbolic link is followed).
fs::path findInFolder(const fs::path& folder, const std::vector<std::string>& wanted) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  struct Closer {
    DIR* dir;
    ~Closer() { ::closedir(dir); }
  } closer{dir};
  std::vector<fs::path> found(wanted.size());
  std::size_t seen = 0;
  for (const dirent* entry; seen < kMaxFolderEntries && (entry = ::readdir(dir)); ++seen) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") {
      --seen;  // not entries of the folder's own
      continue;
    }
    for (std::size_t k = 0; k < wanted.size(); ++k) {
      if (!sameLetters(name, wanted[k])) continue;
      fs::path path = folder / std::string(name);
      if (entry->d_type != DT_REG) {
        std::error_code typeError;
        if (!fs::is_regular_file(path, typeError)) continue;
      }
      // The name as typed wins over another of the same letters in another case.
      if (found[k].empty() || name == wanted[k]) found[k] = std::move(path);
    }
  }
  for (fs::path& path : found)
    if (!path.empty()) return path;
  return {};
}

std::string stemOf(const fs::path& path) {
  return path.stem().string();
}

}  // namespace

std::string_view formatName(FontFormat format) {
  switch (format) {
    case FontFormat::vec: return "a .VEC font";
    case FontFormat::source: return "a font source";
    case FontFormat::svg: return "an SVG font";
    case FontFormat::lff: return "a LibreCAD font";
  }
  return "a font";
}

std::optional<FontFormat> fontFormatOf(std::string_view bytes, std::string* why) {
  if (bytes.empty()) {
    if (why) *why = "the file is empty";
    return std::nullopt;
  }
  if (looksLikeSvgFont(bytes)) return FontFormat::svg;
  if (looksLikeLff(bytes)) return FontFormat::lff;
  if (looksLikeSource(bytes)) return FontFormat::source;
  if (looksLikeVec(bytes)) return FontFormat::vec;
  if (why) *why = "no glyph lines";
  return std::nullopt;
}

LoadedFont loadFont(const fs::path& path) {
  if (const std::string problem = fontFileProblem(path.string()); !problem.empty())
    throw FontError(path, 0, problem);
  std::string bytes;
  try {
    bytes = readFontBytes(path, kMaxFontFileBytes);
  } catch (const FontSourceError& e) {
    throw FontError(path, 0, e.cause());
  }
  std::string why;
  const std::optional<FontFormat> format = fontFormatOf(bytes, &why);
  if (!format) throw FontError(path, 0, "not a font (" + why + ")");
  LoadedFont font;
  font.path = path;
  font.format = *format;
  font.name = stemOf(path);
  try {
    FontSource source;
    switch (*format) {
      case FontFormat::vec: {
        FontFile file = readFontFile(path);
        if (!file.problem.empty()) throw FontError(FontError::FromSource{}, path, 0, file.problem);
        font.lines = std::move(file.lines);
        for (std::size_t code = 1; code < font.lines.size() && code < 256; ++code)
          if (!font.lines[code].empty())
            font.glyphs[cp437ToUnicode(static_cast<uint8_t>(code))] = font.lines[code];
        return font;
      }
      case FontFormat::source: source = readFontSource(path); break;
      case FontFormat::svg: {
        SvgFontData svg = parseSvgFont(bytes, path);
        font.name = svg.family;
        source = importSvgFont(svg).font;
        // The licence where the file's metadata states one ("License: SIL Open Font ...").
        if (std::size_t at = bytes.find("License:"); at != std::string::npos && at < (1u << 16)) {
          const std::size_t end = bytes.find_first_of("\r\n<", at);
          font.license = std::string(trim(std::string_view(bytes).substr(at + 8, end - at - 8)));
        }
        break;
      }
      case FontFormat::lff: {
        LffFont lff = parseLff(bytes, path);
        font.name = lff.name;
        font.license = lff.license;
        source = importLff(lff).font;
        break;
      }
    }
    for (char32_t cp : {U'X', U'H', U'\u03a7', U'\u0397', U'\u0425', U'\u041d'}) {
      const auto byte = unicodeToCp437(cp);
      const auto it = source.unicode.find(cp);
      const Glyph* g = byte && source.glyphs[*byte].defined ? &source.glyphs[*byte]
                       : it != source.unicode.end()         ? &it->second
                                                            : nullptr;
      if (!g) continue;
      int top = kMaxCoordinate, bottom = -kMaxCoordinate;
      for (const Stroke& stroke : g->strokes)
        for (const Point& p : stroke) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
      if (top <= bottom) {
        font.capHeight = bottom - top;
        break;
      }
    }
    const std::array<std::string, 256> lines = compileGlyphs(source);
    font.lines.assign(lines.begin(), lines.end());
    font.glyphs = compileUnicode(source);
  } catch (const FontSourceError& e) {
    throw FontError(FontError::FromSource{}, e.file().empty() ? path : e.file(), e.line(),
                    e.what());
  }
  return font;
}

fs::path resolveFont(std::string_view name, FontPreference prefer) {
  const fs::path given{std::string(name)};
  if (name.empty()) throw FontError(given, 0, "no font name given");
  const fs::path shipped = fontDirectory();
  std::error_code ec;
  if (given.has_parent_path()) {
    if (fs::exists(given, ec) || given.is_absolute()) return given;
    // "hershey/futural": a path inside the shipped fonts.
    const std::string n = lower(given.filename().string());
    std::vector<std::string> names{n};
    if (!given.has_extension())
      for (std::string_view ext : kExtensions) names.push_back(n + std::string(ext));
    if (fs::path found = findInFolder(shipped / given.parent_path(), names); !found.empty())
      return found;
    return given;
  }
  const std::string wanted = lower(std::string(name));
  std::vector<std::string> names{wanted};
  for (std::string_view ext : kExtensions)
    if (lower(given.extension().string()) != ext) names.push_back(wanted + std::string(ext));
  const fs::path library = shipped / "hershey";
  const fs::path order[] = {".", prefer == FontPreference::exact ? library : shipped,
                            prefer == FontPreference::exact ? shipped : library};
  for (const fs::path& folder : order) {
    const fs::path found = findInFolder(folder, names);
    if (!found.empty()) return folder == "." ? found.filename() : found;
  }
  throw FontError(
      given, 0,
      "no such font in the current folder or in " + shipped.string() + " (the shipped fonts)");
}

bool loadsAsVec(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return true;
  std::ifstream in(path, std::ios::binary);
  std::string head(1 << 16, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return !in.bad() && (head.empty() || fontFormatOf(head) == FontFormat::vec);
}

FontFile openFontFile(std::string_view name) {
  FontFile file;
  file.name = std::string(name);
  fs::path path;
  try {
    path = resolveFont(name);
  } catch (const FontError&) {
    // Not found by name: the reader of the file as named says why in its own words.
    return readFontFile(fs::path(std::string(name)));
  }
  try {
    file.name = path.string();
    LoadedFont font = loadFont(path);
    if (font.format == FontFormat::vec) return readFontFile(path);  // LOADFONT's own reading
    file.lines = std::move(font.lines);
  } catch (const FontError& e) {
    file.problem = e.what();
    file.lines.clear();
  }
  return file;
}

std::vector<fs::path> shippedFonts() {
  std::vector<fs::path> fonts;
  const fs::path shipped = fontDirectory();
  for (const fs::path& folder : {shipped, shipped / "hershey"}) {
    std::vector<fs::path> here;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (std::size_t seen = 0; !ec && it != end && seen < kMaxFolderEntries;
         it.increment(ec), ++seen) {
      const std::string ext = lower(it->path().extension().string());
      std::error_code typeError;
      // The folder's .glyphs files are the sources its .VEC fonts are compiled from.
      const std::string kind = folder == shipped ? ".vec" : ".glyphs";
      if (ext == kind && it->is_regular_file(typeError)) here.push_back(it->path());
    }
    std::sort(here.begin(), here.end());
    fonts.insert(fonts.end(), here.begin(), here.end());
  }
  return fonts;
}

}  // namespace vecfont::fontkit
