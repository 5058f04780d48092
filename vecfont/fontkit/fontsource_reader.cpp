// Reading font sources: the `.glyphs` text to strokes, and the strokes back to text.
#include "vecfont/fontkit/fontsource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <set>
#include <string_view>
#include <unordered_map>

#include "vecfont/fontkit/fontsource_types.h"
#include "vecfont/services/cp437.h"
#include "vecfont/toolbox/fontfile.h"

namespace vecfont::fontkit {

FontSourceError::FontSourceError(const std::filesystem::path& file, int line,
                                 const std::string& cause)
    : std::runtime_error(file.string() + (line > 0 ? ":" + std::to_string(line) : "") + ": " +
                         cause),
      file_(file),
      line_(line),
      cause_(cause) {}

namespace {

namespace fs = std::filesystem;
using detail::CellBudget;
using detail::traceCells;

// What every source of one compilation shares: the bases being read (to find cycles) and the
// work done so far.
struct Compilation {
  struct Source {
    dev_t device;
    ino_t inode;
    std::string name;
  };
  std::vector<Source> chain;  // the source being read last, the sources that named it before
  std::size_t points = 0;     // points made by strokes, rows and compositions
  std::size_t cells = 0;      // unit cells drawn for outlines
};

// Why a source file cannot be read, said of the file.
struct SourceProblem {
  std::string message;
};

// The bytes of a source: a regular file of at most kMaxSourceBytes, opened without waiting (a
// FIFO or a device is refused, never read). A base of an outline font must not be a symbolic
// link. `where` is set to the file's identity.
std::string readSourceFile(const fs::path& path, bool base, Compilation::Source& where) {
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (base ? O_NOFOLLOW : 0);
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    int error = errno;
    if (base && error == ELOOP)
      throw SourceProblem{"is a symbolic link; an outline base must be a regular file"};
    throw SourceProblem{std::string("cannot be read: ") + std::strerror(error)};
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    throw SourceProblem{std::string("cannot be read: ") + std::strerror(errno)};
  if (S_ISDIR(st.st_mode)) throw SourceProblem{"is a folder, not a font source"};
  if (!S_ISREG(st.st_mode) || isPseudoFile(fd))
    throw SourceProblem{"is not a regular file; a font source must be one"};
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxSourceBytes)
    throw SourceProblem{"is larger than the " + std::to_string(kMaxSourceBytes >> 20) +
                        " MiB a font source may be"};
  where.device = st.st_dev;
  where.inode = st.st_ino;
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      // The file grew while it was read: take one more block to see whether it stays in bounds.
      if (bytes.size() > kMaxSourceBytes)
        throw SourceProblem{"is larger than the " + std::to_string(kMaxSourceBytes >> 20) +
                            " MiB a font source may be"};
      bytes.resize(std::min(bytes.size() + 65536, kMaxSourceBytes + 1));
    }
    ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw SourceProblem{std::string("cannot be read: ") + std::strerror(errno)};
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have > kMaxSourceBytes)
    throw SourceProblem{"is larger than the " + std::to_string(kMaxSourceBytes >> 20) +
                        " MiB a font source may be"};
  bytes.resize(have);
  return bytes;
}

// A word of a line, viewed in the source's text (which outlives every token of it).
struct Token {
  std::string_view text;
  bool quoted = false;  // a character literal 'x'; text holds the character's UTF-8 bytes
};

// The length of the UTF-8 sequence at s[i], or 0 when it is not a valid one (the run time's
// codec: shortest forms of scalar values only).
std::size_t utf8Length(std::string_view s, std::size_t i) {
  std::size_t end = i;
  return decodeUtf8(s, end) ? end - i : 0;
}

// The code point of a token that holds one valid UTF-8 character.
char32_t decodeUtf8(std::string_view s) {
  std::size_t i = 0;
  return vecfont::decodeUtf8(s, i).value_or(0xFFFD);
}

// The bytes that end a run of other characters: blanks, '#', quotes, the separators ; + =,
// and the control bytes (refused where they stand).
constexpr std::array<bool, 256> kEndsRun = [] {
  std::array<bool, 256> ends{};
  for (int c = 0; c < 0x20; ++c) ends[c] = true;
  ends[0x7F] = true;
  for (unsigned char c : {' ', '\t', '\r', '#', '\'', ';', '+', '='}) ends[c] = true;
  return ends;
}();

// Splits a line into tokens: character literals 'x', the separators ; + =, and runs of
// other non-blank characters. '#' outside a literal starts a comment. Control bytes other
// than the tab and the carriage return have no place in a source.
// The tokens of `line` into `tokens`, which keeps its room from line to line.
void tokenize(std::string_view line, const fs::path& file, int lineNo, std::vector<Token>& tokens) {
  tokens.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", c);
      throw FontSourceError(file, lineNo,
                            std::string("a control byte (") + hex + ") has no place in a source");
    } else if (c == '\'') {
      // One UTF-8 character between quotes.
      std::size_t start = i + 1;
      if (start >= line.size()) throw FontSourceError(file, lineNo, "unterminated character");
      if (static_cast<unsigned char>(line[start]) < 0x20)
        throw FontSourceError(file, lineNo, "a character literal holds one character: 'x'");
      std::size_t len = utf8Length(line, start);
      if (len == 0) throw FontSourceError(file, lineNo, "a character literal is not valid UTF-8");
      if (start + len >= line.size() || line[start + len] != '\'')
        throw FontSourceError(file, lineNo, "a character literal holds one character: 'x'");
      tokens.push_back({line.substr(start, len), true});
      i = start + len + 1;
    } else if (c == ';' || c == '+' || c == '=') {
      tokens.push_back({line.substr(i, 1), false});
      ++i;
    } else {
      std::size_t start = i;
      // U+ followed by a hex digit names a code point: its '+' is no composition.
      if ((c == 'U' || c == 'u') && i + 2 < line.size() && line[i + 1] == '+' &&
          std::isxdigit(static_cast<unsigned char>(line[i + 2])))
        i += 2;
      while (i < line.size() && !kEndsRun[static_cast<unsigned char>(line[i])]) ++i;
      tokens.push_back({line.substr(start, i - start), false});
    }
  }
}

// Every form of number strtol reads in base 0, kept out of parseInt's way (its frame holds a
// string).
[[gnu::noinline]] std::optional<int> parseIntByStrtol(std::string_view s) {
  const std::string text(s);
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 0);
  if (*end != '\0' || errno == ERANGE || v < -kMaxCoordinate || v > kMaxCoordinate)
    return std::nullopt;
  return static_cast<int>(v);
}

// A number as strtol reads it in base 0 (decimal, 0x hexadecimal, 0 octal, a sign), whole and
// within kMaxCoordinate. The plain decimals that fill a font are read here at once; every other
// form is left to strtol.
std::optional<int> parseInt(std::string_view s) {
  if (s.empty()) return std::nullopt;
  const std::size_t first = s[0] == '-' ? 1 : 0;
  const std::size_t digits = s.size() - first;
  if (digits >= 1 && digits <= 5 && (s[first] != '0' || digits == 1)) {
    int v = 0;
    std::size_t k = first;
    for (; k < s.size(); ++k) {
      const unsigned digit = static_cast<unsigned char>(s[k]) - unsigned{'0'};
      if (digit > 9) break;
      v = v * 10 + static_cast<int>(digit);
    }
    if (k == s.size()) {
      if (v > kMaxCoordinate) return std::nullopt;
      return first ? -v : v;
    }
  }
  return parseIntByStrtol(s);
}

std::optional<Point> parsePoint(std::string_view s) {
  // The plain form of nearly every point, "x,y" in decimals as parseInt reads them at once,
  // in one pass; anything else is read as before.
  int xy[2] = {0, 0};
  std::size_t i = 0;
  bool plain = true;
  for (int part = 0; part < 2 && plain; ++part) {
    const bool negative = i < s.size() && s[i] == '-';
    if (negative) ++i;
    const std::size_t start = i;
    int v = 0;
    for (; i < s.size() && i - start <= 5; ++i) {
      const unsigned digit = static_cast<unsigned char>(s[i]) - unsigned{'0'};
      if (digit > 9) break;
      v = v * 10 + static_cast<int>(digit);
    }
    const std::size_t digits = i - start;
    plain = digits >= 1 && digits <= 5 && (digits == 1 || s[start] != '0') && v <= kMaxCoordinate;
    if (plain && part == 0) plain = i < s.size() && s[i++] == ',';
    xy[part] = negative ? -v : v;
  }
  if (plain && i == s.size()) return Point{xy[0], xy[1]};
  std::size_t comma = s.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  auto x = parseInt(s.substr(0, comma));
  auto y = parseInt(s.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return Point{*x, *y};
}

// A character code: 65, 0x41 or 'A' (any character of code page 437, written in UTF-8).
std::optional<int> parseCode(const Token& t) {
  if (t.quoted) {
    auto b = unicodeToCp437(decodeUtf8(t.text));
    if (!b) return std::nullopt;
    return *b;
  }
  auto v = parseInt(t.text);
  if (!v || *v < 0 || *v > 255) return std::nullopt;
  return v;
}

// The key of a glyph in a source: a code page 437 byte (0 to 255), or kUnicodeKey + the code
// point of a character that code page 437 lacks.
constexpr int kUnicodeKey = 256;

// A glyph's key: a code of 0 to 255, a character in quotes, or U+XXXX (any Unicode scalar
// value). A character that code page 437 holds takes its byte, so 'ä', U+00E4 and 132 are one.
std::optional<int> parseGlyphKey(const Token& t) {
  char32_t cp = 0;
  if (t.quoted) {
    cp = decodeUtf8(t.text);
  } else if (t.text.size() > 2 && (t.text[0] == 'U' || t.text[0] == 'u') && t.text[1] == '+') {
    if (t.text.size() > 8) return std::nullopt;
    for (std::size_t i = 2; i < t.text.size(); ++i) {
      const char c = t.text[i];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                               : -1;
      if (digit < 0) return std::nullopt;
      cp = cp * 16 + static_cast<char32_t>(digit);
    }
  } else {
    return parseCode(t);
  }
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  if (auto b = unicodeToCp437(cp)) return *b;
  return kUnicodeKey + static_cast<int>(cp);
}
class Reader {
 public:
  // `base`: the source is the outline base named at line `namedLine` of `namedBy`. Messages
  // then quote none of its words: they are not the user's to see.
  Reader(const fs::path& path, Compilation& compilation, bool base, const fs::path& namedBy = {},
         int namedLine = 0)
      : compilation_(compilation),
        quoting_(!base),
        base_(base),
        namedBy_(namedBy),
        namedLine_(namedLine) {
    font_.path = path;
  }

  FontSource read() {
    Compilation::Source self{};
    self.name = font_.path.filename().string();
    std::string text;
    try {
      text = readSourceFile(font_.path, base_, self);
    } catch (const SourceProblem& problem) {
      if (!base_) throw FontSourceError(font_.path, 0, problem.message);
      throw FontSourceError(namedBy_, namedLine_,
                            "the outline base '" + self.name + "' " + problem.message);
    }
    if (std::string cycle = cycleTo(self); !cycle.empty())
      throw FontSourceError(namedBy_, namedLine_, kBaseIsOutline + ", in a cycle: " + cycle);
    compilation_.chain.push_back(self);
    std::size_t pos = 0;
    int lineNo = 0;
    std::vector<Token> tokens;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      ++lineNo;
      line_ = lineNo;
      tokenize(std::string_view(text).substr(pos, end - pos), font_.path, lineNo, tokens);
      if (!tokens.empty()) statement(tokens);
      pos = end + 1;
    }
    line_ = lineNo;
    if (font_.advance <= 0) fail("the font sets no advance");
    if (font_.outlineOf) traceOutlines();
    for (auto& [code, glyph] : pending_) {
      if (code < kUnicodeKey)
        font_.glyphs[code] = std::move(glyph);
      else
        font_.unicode[static_cast<char32_t>(code - kUnicodeKey)] = std::move(glyph);
    }
    font_.parts = std::move(parts_);
    compilation_.chain.pop_back();
    return std::move(font_);
  }

 private:
  [[noreturn]] void fail(const std::string& message) const {
    throw FontSourceError(font_.path, line_, message);
  }

  inline static const std::string kBaseIsOutline =
      "the base of an outline font is an outline font itself";

  // The sources from `target` on to the one being read and back to `target`, when `target`
  // is among them: "a.glyphs -> b.glyphs -> a.glyphs"; else "".
  std::string cycleTo(const Compilation::Source& target) const {
    const auto& chain = compilation_.chain;
    for (std::size_t i = 0; i < chain.size(); ++i)
      if (chain[i].device == target.device && chain[i].inode == target.inode) {
        std::string cycle;
        for (std::size_t k = i; k < chain.size(); ++k) cycle += chain[k].name + " -> ";
        return cycle + target.name;
      }
    return "";
  }

  // A word of the source for a message: quoted (and shortened), or "a word" in a base.
  std::string quote(std::string_view word) const {
    if (!quoting_) return "a word";
    constexpr std::size_t kLongest = 40;
    if (word.size() <= kLongest) return "'" + std::string(word) + "'";
    std::size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
    return "'" + std::string(word.substr(0, cut)) + "...'";
  }

  int number(const std::vector<Token>& t, std::size_t i) const {
    if (i >= t.size() || t[i].quoted) fail("a number is missing");
    auto v = parseInt(t[i].text);
    if (!v) fail(quote(t[i].text) + " is not a number of -10000 to 10000");
    return *v;
  }

  // Counts points made against the budget of the whole compilation.
  void spend(std::size_t points) const {
    if (points > kMaxPoints - compilation_.points)
      fail("the font makes more than " + std::to_string(kMaxPoints) +
           " points; its compositions repeat too much");
    compilation_.points += points;
  }

  static std::size_t pointsOf(const std::vector<Stroke>& strokes) {
    std::size_t n = 0;
    for (const auto& s : strokes) n += s.size();
    return n;
  }

  std::string codeName(int code) const {
    if (code < kUnicodeKey) return "glyph " + std::to_string(code);
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code - kUnicodeKey));
    return std::string("glyph ") + name;
  }

  void statement(const std::vector<Token>& t) {
    const std::string_view word = t[0].text;
    if (t[0].quoted) fail("a line starts with a keyword");
    if (word == "font") {
      // The name is for the reader of the source.
    } else if (word == "advance") {
      font_.advance = number(t, 1);
      if (font_.advance <= 0) fail("the advance must be positive");
    } else if (word == "height") {
      font_.height = number(t, 1);
    } else if (word == "width") {
      font_.width = number(t, 1);
    } else if (word == "outline") {
      if (t.size() != 2 || t[1].quoted) fail("outline takes the base font's source file");
      if (font_.outlineOf || !pending_.empty() || !parts_.empty())
        fail("outline comes before every part and glyph, once");
      const std::string name(t[1].text);
      if (name.find('/') != std::string::npos || name == "." || name == "..")
        fail("outline names a source file in the same folder, without a folder part: " +
             quote(name));
      if (base_) {
        // One level only: a base is a stroke font, so that bases never lead on or round.
        struct stat st {};
        Compilation::Source target{};
        target.name = name;
        std::string cycle;
        if (::stat((font_.path.parent_path() / name).c_str(), &st) == 0) {
          target.device = st.st_dev;
          target.inode = st.st_ino;
          cycle = cycleTo(target);
        }
        fail(kBaseIsOutline + (cycle.empty() ? "" : ", in a cycle: " + cycle));
      }
      font_.outlineOf = font_.path.parent_path() / name;
      inheritBase();
    } else if (word == "offset") {
      if (t.size() != 2 || !parsePoint(t[1].text)) fail("offset takes dx,dy");
      font_.outlineOffset = *parsePoint(t[1].text);
    } else if (word == "codes") {
      codes(t);
    } else if (word == "part") {
      if (t.size() < 2 || t[1].quoted) fail("part takes a name");
      const std::string name(t[1].text);
      if (parts_.count(name) && !inheritedParts_.count(name))
        fail("part " + quote(name) + " is defined twice");
      auto strokes = body(t, 2);
      inheritedParts_.erase(name);
      parts_[name] = std::move(strokes);
    } else if (word == "glyph") {
      glyph(t);
    } else {
      fail("unknown keyword " + quote(word));
    }
  }

  // "glyph CODE [advance N] strokes..." or "glyph CODE [advance N] rows Y ROW...".
  void glyph(const std::vector<Token>& t) {
    if (t.size() < 2) fail("glyph takes a character code");
    auto code = parseGlyphKey(t[1]);
    if (!code) {
      if (t[1].quoted)
        fail("'" + (quoting_ ? std::string(t[1].text) : std::string("?")) + "' is no character");
      fail(quote(t[1].text) + " is no character code of 0 to 255 and no U+XXXX");
    }
    if (*code >= kUnicodeKey && font_.outlineOf)
      fail("an outline font holds the characters of code page 437 only");
    if (*code >= kUnicodeKey && font_.unicode.size() + unicodeGlyphs_ >= kMaxUnicodeGlyphs)
      fail("a font holds at most " + std::to_string(kMaxUnicodeGlyphs) +
           " glyphs beyond code page 437");
    if (*code >= kUnicodeKey && !defined_.count(*code)) ++unicodeGlyphs_;
    if (defined_.count(*code)) fail(codeName(*code) + " is defined twice");
    if (font_.advance <= 0)
      fail("the font sets no advance before its first glyph: write 'advance N' above it");
    defined_.insert(*code);
    Glyph g;
    g.advance = font_.advance;
    std::size_t first = 2;
    if (first < t.size() && !t[first].quoted && t[first].text == "advance") {
      g.advance = number(t, first + 1);
      if (g.advance < 0) fail("a glyph's advance is a whole number of 0 or more");
      first += 2;
    }
    if (first < t.size() && !t[first].quoted && t[first].text == "rows") {
      g.strokes = rows(t, first);
    } else {
      g.strokes = body(t, first);
    }
    g.defined = true;
    g.line = line_;
    checkBounds(g);
    inheritedGlyphs_.erase(*code);
    pending_[*code] = std::move(g);
  }

  void codes(const std::vector<Token>& t) {
    for (std::size_t i = 1; i < t.size(); ++i) {
      const std::string_view s = t[i].text;
      std::size_t dash = t[i].quoted ? std::string::npos : s.find('-', 1);
      std::optional<int> lo, hi;
      if (dash == std::string::npos) {
        lo = hi = parseCode(t[i]);
      } else {
        lo = parseCode({s.substr(0, dash), false});
        hi = parseCode({s.substr(dash + 1), false});
      }
      if (t[i].quoted && !lo)
        fail("'" + (quoting_ ? std::string(s) : std::string("?")) +
             "' is no character of code page 437");
      if (!lo || !hi || *lo > *hi) fail(quote(s) + " is no code range like 33-126");
      font_.outlineCodes.emplace_back(*lo, *hi);
      for (int code = *lo; code <= *hi; ++code)
        if (!codeKept_[code]) codeKept_[code] = true, codeOrder_.push_back(code);
    }
  }

  // A bitmap: "rows Y ROW ROW ..." with one ROW of 'X' (set) and '.' (clear) per unit from
  // y = Y down, x from 0. Each run of 'X' becomes a horizontal stroke, and the ends of runs
  // are joined to the set units above and below them, so that at large sizes the shape is
  // outlined and hatched rather than striped.
  std::vector<Stroke> rows(const std::vector<Token>& t, std::size_t at) {
    int top = number(t, at + 1);
    std::size_t firstRow = at + 2;
    if (t.size() <= firstRow) fail("rows without a row");
    std::vector<std::pair<int, int>> set;  // (x, y) of the set units, sorted
    for (std::size_t i = firstRow; i < t.size(); ++i) {
      const std::string_view row = t[i].text;
      if (t[i].quoted || row.find_first_not_of("X.") != std::string::npos)
        fail("a row is written with 'X' and '.'");
      std::size_t count = static_cast<std::size_t>(std::count(row.begin(), row.end(), 'X'));
      spend(count);
      int y = top + static_cast<int>(i - firstRow);
      if (count && (y > kMaxCoordinate || y < -kMaxCoordinate))
        fail("row " + std::to_string(y) + " lies beyond the " + std::to_string(kMaxCoordinate) +
             " units a point may be from the origin");
      for (std::size_t x = 0; x < row.size(); ++x)
        if (row[x] == 'X') set.push_back({static_cast<int>(x), y});
    }
    std::sort(set.begin(), set.end());
    auto on = [&](int x, int y) {
      return std::binary_search(set.begin(), set.end(), std::pair{x, y});
    };
    auto runEnd = [&](int x, int y) { return on(x, y) && (!on(x - 1, y) || !on(x + 1, y)); };
    std::vector<Stroke> strokes;
    for (auto [x, y] : set) {
      if (!on(x - 1, y)) {  // a run of the row starts here
        int end = x;
        while (on(end + 1, y)) ++end;
        // A run of one unit on an edge is drawn by the edge.
        if (end > x || (!runEnd(x, y - 1) && !runEnd(x, y + 1)))
          strokes.push_back({{x, y}, {end, y}});
      }
      if (runEnd(x, y) && !runEnd(x, y - 1) && runEnd(x, y + 1)) {  // an edge going down
        int end = y;
        while (runEnd(x, end + 1)) ++end;
        strokes.push_back({{x, y}, {x, end}});
      }
    }
    return strokes;
  }

  // Points shifted by d, each kept within kMaxCoordinate of the origin.
  void shift(std::vector<Stroke>& strokes, Point d) const {
    for (auto& s : strokes)
      for (auto& p : s) {
        Point q{p.x + d.x, p.y + d.y};
        if (std::abs(q.x) > kMaxCoordinate || std::abs(q.y) > kMaxCoordinate)
          fail("a shift moves point " + std::to_string(p.x) + "," + std::to_string(p.y) +
               " beyond the " + std::to_string(kMaxCoordinate) +
               " units a point may be from the origin");
        p = q;
      }
  }

  // Strokes after the keyword: points "x,y x,y" with ";" between strokes, and items
  // "+ name" (or "= name" at the start) that add the strokes of a part or of a glyph defined
  // above, optionally shifted by "@dx,dy".
  static bool separatorToken(const Token& t) {
    return !t.quoted && t.text.size() == 1 &&
           (t.text[0] == ';' || t.text[0] == '+' || t.text[0] == '=');
  }

  std::vector<Stroke> body(const std::vector<Token>& t, std::size_t i) {
    std::vector<Stroke> strokes;
    strokes.reserve(1 + static_cast<std::size_t>(std::count_if(
                            t.begin() + static_cast<std::ptrdiff_t>(std::min(i, t.size())), t.end(),
                            [](const Token& k) { return separatorToken(k); })));
    Stroke current;
    bool afterItem = false;  // the last thing read was a composition item
    auto endStroke = [&] {
      if (!current.empty()) strokes.push_back(std::move(current));
      current.clear();
    };
    for (; i < t.size(); ++i) {
      const Token& tok = t[i];
      if (!tok.quoted && tok.text == ";") {
        if (current.empty() && afterItem)
          fail("';' after a composition item: write the strokes first, then the '+' items");
        if (current.empty()) fail("an empty stroke: ';' with no point before it");
        endStroke();
      } else if (!tok.quoted && (tok.text == "+" || tok.text == "=")) {
        endStroke();
        if (++i >= t.size())
          fail("'" + std::string(tok.text) + "' without a part or glyph after it");
        Token item = t[i];
        std::string_view shiftText;
        if (std::size_t at = item.quoted ? std::string::npos : item.text.find('@');
            at != std::string::npos) {
          shiftText = item.text.substr(at + 1);
          item.text = item.text.substr(0, at);
        } else if (i + 1 < t.size() && !t[i + 1].quoted && t[i + 1].text[0] == '@') {
          shiftText = t[++i].text.substr(1);
        }
        const std::vector<Stroke>* src = nullptr;
        const auto part = item.quoted ? parts_.end() : parts_.find(std::string(item.text));
        if (part != parts_.end()) {
          src = &part->second;
        } else if (auto code = parseGlyphKey(item)) {
          auto it = pending_.find(*code);
          if (it == pending_.end())
            fail("glyph " + quote(item.text) + " is used before it is defined");
          src = &it->second.strokes;
        } else if (item.quoted) {
          fail("'" + (quoting_ ? std::string(item.text) : std::string("?")) + "' is no character");
        } else {
          fail(quote(item.text) + " is neither a part nor a defined glyph");
        }
        spend(pointsOf(*src));
        std::vector<Stroke> added = *src;
        if (!shiftText.empty()) {
          auto d = parsePoint(shiftText);
          if (!d) fail("a shift is written @dx,dy");
          shift(added, *d);
        }
        strokes.insert(strokes.end(), std::make_move_iterator(added.begin()),
                       std::make_move_iterator(added.end()));
        afterItem = true;
        continue;
      } else {
        auto p = tok.quoted ? std::nullopt : parsePoint(tok.text);
        if (!p) {
          if (tok.quoted) fail("a character literal where a point x,y belongs");
          fail(quote(tok.text) + " is no point x,y");
        }
        spend(1);
        if (current.empty()) {
          // Room for the stroke's points at once: the words up to the next ; + or =.
          std::size_t end = i + 1;
          while (end < t.size() && !separatorToken(t[end])) ++end;
          current.reserve(end - i);
        }
        current.push_back(*p);
      }
      afterItem = false;
    }
    endStroke();
    return strokes;
  }

  static std::string pointText(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

  void checkBounds(const Glyph& g) const {
    int maxX = font_.width > 0 ? font_.width : g.advance;
    for (const auto& s : g.strokes) {
      for (const auto& p : s) {
        if (font_.height > 0 && (p.y < 0 || p.y > font_.height))
          fail("point " + pointText(p) + " lies outside the cell's height 0 to " +
               std::to_string(font_.height));
        if (p.x < 0 || p.x > maxX)
          fail("point " + pointText(p) + " lies outside the cell's width 0 to " +
               std::to_string(maxX));
      }
      // A line is drawn by moves of at most kMaxMoveCount units, split where the line passes
      // through a whole point; a line with no such point in reach cannot be drawn.
      for (std::size_t k = 1; k < s.size(); ++k) {
        int dx = std::abs(s[k].x - s[k - 1].x), dy = std::abs(s[k].y - s[k - 1].y);
        int g = std::gcd(dx, dy);
        if (g > 0 && std::max(dx, dy) / g > kMaxMoveCount)
          fail("the line from " + pointText(s[k - 1]) + " to " + pointText(s[k]) +
               " is longer than a move can draw (" + std::to_string(kMaxMoveCount) +
               " units) and passes through no whole point to split it at");
      }
    }
  }

  // An outline font starts from the skeletons (strokes and parts) of its base font; its own
  // glyph and part lines replace them. At the end every skeleton is traced.
  void inheritBase() {
    FontSource base = Reader(*font_.outlineOf, compilation_, true, font_.path, line_).read();
    baseAdvance_ = base.advance;
    for (int code = 0; code < 256; ++code)
      if (base.glyphs[code].defined) {
        base.glyphs[code].line = line_;  // its faults are said at the outline line
        pending_[code] = std::move(base.glyphs[code]);
        inheritedGlyphs_.insert(code);
      }
    for (auto& [name, strokes] : base.parts) {
      parts_[name] = std::move(strokes);
      inheritedParts_.insert(name);
    }
  }

  void traceOutlines() {
    // The codes kept, each once, in the order the ranges first name them.
    std::vector<int> order = codeOrder_;
    if (font_.outlineCodes.empty())
      for (int code = 0; code < 256; ++code) order.push_back(code);
    std::map<int, Glyph> traced;
    for (int code : order) {
      auto it = pending_.find(code);
      if (it == pending_.end()) continue;
      line_ = it->second.line;
      std::vector<Stroke> shifted = it->second.strokes;
      shift(shifted, font_.outlineOffset);
      Glyph g;
      std::size_t cellsLeft = kMaxOutlineCells - compilation_.cells;
      try {
        g.strokes = traceCells(shifted, cellsLeft);
      } catch (const CellBudget&) {
        fail("the outlines of the font cover more than " + std::to_string(kMaxOutlineCells) +
             " cells");
      }
      compilation_.cells = kMaxOutlineCells - cellsLeft;
      // A glyph of the base keeps its advance, widened as the outline font widens the base's.
      g.advance = inheritedGlyphs_.count(code)
                      ? std::max(0, it->second.advance + font_.advance - baseAdvance_)
                      : it->second.advance;
      g.defined = true;
      g.line = it->second.line;
      traced[code] = std::move(g);
    }
    pending_ = std::move(traced);
  }

  Compilation& compilation_;
  bool quoting_;
  bool base_;
  fs::path namedBy_;
  int namedLine_;
  FontSource font_;
  int line_ = 0;
  int baseAdvance_ = 0;
  std::map<std::string, std::vector<Stroke>> parts_;
  std::map<int, Glyph> pending_;
  std::set<int> defined_;
  std::size_t unicodeGlyphs_ = 0;
  std::set<std::string> inheritedParts_;
  std::set<int> inheritedGlyphs_;
  std::array<bool, 256> codeKept_{};  // named by a `codes` range
  std::vector<int> codeOrder_;        // those codes in the order first named
};

}  // namespace

FontSource readFontSource(const std::filesystem::path& path) {
  Compilation compilation;
  return Reader(path, compilation, false).read();
}

std::string readFontBytes(const std::filesystem::path& path, std::size_t maxBytes) {
  auto fail = [&](const std::string& message) -> std::string {
    throw FontSourceError(path, 0, message);
  };
  const std::string tooLarge = "is larger than " + std::to_string(maxBytes) + " bytes";
  // Opened without waiting, so that a FIFO or a device is refused rather than read from.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(std::string("cannot be read: ") + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(std::string("cannot be read: ") + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return fail("is a folder");
  if (!S_ISREG(st.st_mode) || isPseudoFile(fd)) return fail("is not a regular file");
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return fail(tooLarge);
  std::string text;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::string("cannot be read: ") + std::strerror(errno));
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > maxBytes) return fail(tooLarge);  // it grew while read
  }
  return text;
}

std::string sourceText(const FontSource& font, const std::string& name,
                       const std::string& comment) {
  std::string out;
  for (std::size_t start = 0; start < comment.size();) {
    std::size_t end = std::min(comment.find('\n', start), comment.size());
    out += "# " + comment.substr(start, end - start) + "\n";
    start = end + 1;
  }
  std::string clean;
  for (char c : name)
    clean += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  out += "font " + (clean.empty() ? std::string("font") : clean) + "\n";
  out += "advance " + std::to_string(std::max(font.advance, 1)) + "\n";
  out += "height " + std::to_string(font.height) + "\n";
  out += "width " + std::to_string(font.width) + "\n";
  auto line = [&out](const std::string& key, const Glyph& g, char32_t shows) {
    out += "glyph " + key + " advance " + std::to_string(g.advance);
    bool first = true;
    for (const auto& s : g.strokes) {
      out += first ? " " : " ; ";
      first = false;
      for (std::size_t i = 0; i < s.size(); ++i) {
        if (i) out += ' ';
        out += std::to_string(s[i].x) + "," + std::to_string(s[i].y);
      }
    }
    // The character, for the reader: not for blanks, controls and private codes.
    if (shows > 0x20 && shows != 0x7F && !(shows >= 0x80 && shows < 0xA0) &&
        !(shows >= 0xE000 && shows <= 0xF8FF) && shows != 0x2028 && shows != 0x2029 &&
        !(shows >= 0x200B && shows <= 0x200F) && !(shows >= 0x202A && shows <= 0x202E)) {
      out += "  # ";
      appendUtf8(out, shows);
    }
    out += "\n";
  };
  for (int code = 0; code < 256; ++code)
    if (font.glyphs[code].defined)
      line(std::to_string(code), font.glyphs[code],
           code < 32 ? 0 : cp437ToUnicode(static_cast<uint8_t>(code)));
  for (const auto& [cp, g] : font.unicode) {
    char key[16];
    std::snprintf(key, sizeof key, "U+%04X", static_cast<unsigned>(cp));
    line(key, g, cp);
  }
  return out;
}

void addImportedPoint(Stroke& stroke, Point point, Point& box) {
  if (stroke.empty() || !(stroke.back() == point)) stroke.push_back(point);
  box.x = std::max(box.x, point.x);
  box.y = std::max(box.y, point.y);
}

void storeImportedGlyph(FontSource& font, char32_t character, Glyph glyph) {
  std::size_t points = 0;
  for (const Stroke& stroke : glyph.strokes) points += stroke.size();
  if (points > kMaxGlyphPoints)
    throw FontSourceError(font.path, glyph.line,
                          "the glyph has more than " + std::to_string(kMaxGlyphPoints) + " points");
  const std::optional<uint8_t> byte = character >= 0x20 ? unicodeToCp437(character) : std::nullopt;
  if (byte)
    font.glyphs[*byte] = std::move(glyph);
  else
    font.unicode[character] = std::move(glyph);
}

}  // namespace vecfont::fontkit
