// The Hershey fonts: reading the .jhf records, composing the letters of code page 437 that the
// set lacks, and placing the glyphs on the grid of glyph units.
#include "vecfont/fontkit/hershey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "vecfont/services/cp437.h"
#include "vecfont/toolbox/fontfile.h"

namespace vecfont::fontkit {

namespace {

// The largest coordinate a font source holds.
constexpr double kMaxUnits = 10000;
// A .jhf file has glyphs for codes 32 to 255 at most.
constexpr size_t kMaxGlyphs = 256 - 32;

std::string describeByte(unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

// A number in a fixed-width field: blanks, then digits, nothing else.
std::optional<int> fieldNumber(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i == field.size()) return std::nullopt;
  int v = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return std::nullopt;
    v = v * 10 + (field[i] - '0');
  }
  return v;
}

}  // namespace

HersheyFont parseHershey(std::string_view text, const std::filesystem::path& path) {
  if (text.size() > kHersheyMaxBytes)
    throw FontSourceError(path, 0, "is larger than " + std::to_string(kHersheyMaxBytes) + " bytes");
  // The lines, without their CR LF, LF or CR ends.
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
  }
  HersheyFont font;
  font.path = path;
  for (size_t i = 0; i < lines.size();) {
    const int lineNo = static_cast<int>(i) + 1;
    std::string_view line = lines[i++];
    auto fail = [&](const std::string& message) { throw FontSourceError(path, lineNo, message); };
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (line.size() < 10)
      fail(
          "a glyph record starts with its number (5 columns), its count of pairs (3) and its "
          "two bounds");
    auto number = fieldNumber(line.substr(0, 5));
    if (!number) fail("'" + std::string(line.substr(0, 5)) + "' is no glyph number");
    auto count = fieldNumber(line.substr(5, 3));
    if (!count || *count < 1) fail("'" + std::string(line.substr(5, 3)) + "' is no count of pairs");
    if (font.glyphs.size() == kMaxGlyphs)
      fail("more than " + std::to_string(kMaxGlyphs) + " glyphs: codes go up to 255");
    const size_t want = 2 * static_cast<size_t>(*count);
    // A long record goes on over the next lines.
    std::string body(line.substr(8));
    while (body.size() < want && i < lines.size()) body += lines[i++];
    if (body.size() < want)
      fail("the record ends after " + std::to_string(body.size() / 2) + " of its " +
           std::to_string(*count) + " pairs");
    if (body.find_first_not_of(" \t", want) != std::string::npos)
      fail("the record holds more than its " + std::to_string(*count) + " pairs");
    body.resize(want);
    for (char c : body)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
        fail("byte " + describeByte(static_cast<unsigned char>(c)) + " is no coordinate");
    HersheyGlyph g;
    g.number = *number;
    g.line = lineNo;
    if (body[0] == ' ' || body[1] == ' ') fail("a bound is blank");
    g.left = body[0] - 'R';
    g.right = body[1] - 'R';
    if (g.right < g.left) fail("the right bound lies left of the left bound");
    std::vector<HersheyPoint> stroke;
    auto endStroke = [&] {
      if (!stroke.empty()) g.strokes.push_back(std::move(stroke));
      stroke.clear();
    };
    for (size_t k = 2; k < want; k += 2) {
      if (body[k] == ' ' && body[k + 1] == 'R') {
        endStroke();
      } else if (body[k] == ' ' || body[k + 1] == ' ') {
        fail("a blank inside the coordinate pair '" + body.substr(k, 2) + "'");
      } else {
        stroke.push_back({body[k] - 'R', body[k + 1] - 'R'});
      }
    }
    endStroke();
    font.glyphs.push_back(std::move(g));
  }
  if (font.glyphs.empty())
    throw FontSourceError(path, 0, text.empty() ? "is empty" : "holds no glyph record");
  return font;
}

bool looksLikeHershey(std::string_view text) {
  std::size_t start = 0;
  for (;;) {
    if (start >= text.size()) return false;
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (line.size() < 10) return false;
    auto field = [](std::string_view f) {
      const std::size_t digit = f.find_first_not_of(' ');
      return digit != std::string_view::npos &&
             f.substr(digit).find_first_not_of("0123456789") == std::string_view::npos;
    };
    return field(line.substr(0, 5)) && field(line.substr(5, 3));
  }
}

HersheyFont readHershey(const std::filesystem::path& path) {
  return parseHershey(readFontBytes(path, kHersheyMaxBytes), path);
}

HersheyScript hersheyScript(std::string_view name) {
  static constexpr std::pair<std::string_view, HersheyScript> kNames[] = {
      {"greek", HersheyScript::greekPhonetic},
      {"timesg", HersheyScript::greekPhonetic},
      {"greekc", HersheyScript::greekAlphabetic},
      {"greeks", HersheyScript::greekAlphabetic},
      {"cyrillic", HersheyScript::cyrillicPhonetic},
      {"cyrilc_1", HersheyScript::cyrillicAlphabetic},
      {"astrology", HersheyScript::symbols},
      {"japanese", HersheyScript::symbols},
      {"markers", HersheyScript::symbols},
      {"mathlow", HersheyScript::symbols},
      {"mathupp", HersheyScript::symbols},
      {"meteorology", HersheyScript::symbols},
      {"music", HersheyScript::symbols},
      {"symbolic", HersheyScript::symbols},
  };
  for (const auto& [known, script] : kNames)
    if (known == name) return script;
  return HersheyScript::latin;
}

namespace {

// The letters of the non-Latin files at the codes of A to Z and a to z (0: no character), and
// what the phonetic Cyrillic file holds at some punctuation codes.
constexpr char16_t kGreekPhoneticCapitals[] =
    u"\u0391\u0392\u03A7\u0394\u0395\u03A6\u0393"
    u"\u0397\u0399\0\u039A\u039B\u039C\u039D\u039F\u03A0\u0398\u03A1\u03A3\u03A4\u03A5\0\u03A9"
    u"\u039E\u03A8\u0396";
constexpr char16_t kGreekAlphabeticCapitals[] =
    u"\u0391\u0392\u0393\u0394\u0395\u0396\u0397"
    u"\u0398\u0399\u039A\u039B\u039C\u039D\u039E\u039F\u03A0\u03A1\u03A3\u03A4\u03A5\u03A6"
    u"\u03A7\u03A8\u03A9\0\0";
constexpr char16_t kCyrillicPhoneticCapitals[] =
    u"\u0410\u0411\u042D\u0414\u0419\u0424\u0413"
    u"\u0416\u0418\u0427\u041A\u041B\u041C\u041D\u041E\u041F\u0428\u0420\u0421\u0422\u042E"
    u"\u0412\u0429\u0425\u0423\u0417";
constexpr char16_t kCyrillicAlphabeticCapitals[] =
    u"\u0410\u0411\u0412\u0413\u0414\u0415"
    u"\u0416\u0417\u0418\u0419\u041A\u041B\u041C\u041D\u041E\u041F\u0420\u0421\u0422\u0423"
    u"\u0424\u0425\u0426\u0427\u0428\u0429";
// Code, capital (the small letter is the capital + 0x20) of the phonetic Cyrillic file.
constexpr std::pair<char, char16_t> kCyrillicPhoneticMore[] = {
    {'[', u'\u0415'}, {']', u'\u042A'}, {'^', u'\u042F'}, {'_', u'\u042C'},
    {'`', u'\u0426'}, {'$', u'\u042B'}, {'{', u'\u0435'}, {'|', u'\u044A'},
    {'}', u'\u044F'}, {'~', u'\u044C'}, {'%', u'\u0446'}, {'&', u'\u044B'},
};

// The small letter of a Greek or Cyrillic capital; final sigma is not among them.
char32_t smallOf(char32_t capital) {
  if (capital >= 0x0391 && capital <= 0x03A9) return capital + 0x20;  // Greek
  if (capital >= 0x0410 && capital <= 0x042F) return capital + 0x20;  // Cyrillic
  return 0;
}

}  // namespace

std::optional<char32_t> hersheyCharacter(HersheyScript script, int k) {
  const int code = 32 + k;
  if (k < 0 || code >= 127) return std::nullopt;
  if (script == HersheyScript::symbols) return std::nullopt;
  if (script == HersheyScript::latin) return static_cast<char32_t>(code);
  const char16_t* capitals = script == HersheyScript::greekPhonetic     ? kGreekPhoneticCapitals
                             : script == HersheyScript::greekAlphabetic ? kGreekAlphabeticCapitals
                             : script == HersheyScript::cyrillicPhonetic
                                 ? kCyrillicPhoneticCapitals
                                 : kCyrillicAlphabeticCapitals;
  char32_t letter = 0;
  bool isLetter = false;
  if (code >= 'A' && code <= 'Z') {
    letter = capitals[code - 'A'];
    isLetter = true;
  } else if (code >= 'a' && code <= 'z') {
    letter = smallOf(capitals[code - 'a']);
    isLetter = true;
  }
  if (script == HersheyScript::cyrillicPhonetic)
    for (auto [at, c] : kCyrillicPhoneticMore)
      if (at == code) return c;
  if (isLetter) return letter ? std::optional<char32_t>(letter) : std::nullopt;
  return static_cast<char32_t>(code);
}

namespace {

// ---- Composing ----

using HStroke = std::vector<HersheyPoint>;

struct Box {
  int x0 = std::numeric_limits<int>::max(), y0 = std::numeric_limits<int>::max();
  int x1 = std::numeric_limits<int>::min(), y1 = std::numeric_limits<int>::min();
  bool empty() const { return x0 > x1; }
  void add(HersheyPoint p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
};

Box boxOf(const std::vector<HStroke>& strokes) {
  Box b;
  for (const auto& s : strokes)
    for (auto p : s) b.add(p);
  return b;
}

// Accents are drawn in the font's own units: `u` is one unit of a font 21 units from cap top
// to baseline, the size of the Hershey sets' ordinary fonts.
class Composer {
 public:
  // `grid`: Hershey units per glyph unit, so that accents stay apart after rounding.
  Composer(std::vector<HersheyGlyph>& byCode, std::vector<bool>& present, double grid)
      : g_(byCode), present_(present), grid_(grid) {
    Box x = boxOf(at('X').strokes), small = boxOf(at('x').strokes);
    capTop_ = x.empty() ? -12 : x.y0;
    baseline_ = x.empty() ? 9 : x.y1;
    if (baseline_ <= capTop_) baseline_ = capTop_ + 21;
    xTop_ = small.empty() ? (capTop_ + baseline_) / 2 : small.y0;
    u_ = (baseline_ - capTop_) / 21.0;
    // The dot of the font: its full stop, centred on the origin.
    Box d = boxOf(at('.').strokes);
    if (d.empty() || d.x1 - d.x0 > 8 * u_ || d.y1 - d.y0 > 8 * u_) {
      dot_ = {poly({{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}})};
      dotSize_ = 2 * u_;
    } else {
      dot_ = shifted(at('.').strokes, -(d.x0 + d.x1) / 2.0, -(d.y0 + d.y1) / 2.0);
      dotSize_ = std::max(d.x1 - d.x0, d.y1 - d.y0);
    }
    // A dot smaller than a glyph unit would vanish into its neighbour: one unit square.
    // (placed on the grid when the glyph is converted, so that it keeps its shape).
    if (dotSize_ < grid_) {
      double h = grid_ / 2;
      dot_ = {poly({{-h, -h}, {h, -h}, {h, h}, {-h, h}, {-h, -h}})};
      dotSize_ = grid_;
      squareDots_ = true;
    }
  }

  void composeAll() {
    struct Accented {
      int code;
      char base;
      char accent;  // ':' diaeresis, '/' acute, '\\' grave, '^' circumflex, 'o' ring, '~'
                    // tilde, ',' cedilla
    };
    static const Accented kAccented[] = {
        {128, 'C', ','},  {129, 'u', ':'},  {130, 'e', '/'}, {131, 'a', '^'},  {132, 'a', ':'},
        {133, 'a', '\\'}, {134, 'a', 'o'},  {135, 'c', ','}, {136, 'e', '^'},  {137, 'e', ':'},
        {138, 'e', '\\'}, {139, 'i', ':'},  {140, 'i', '^'}, {141, 'i', '\\'}, {142, 'A', ':'},
        {143, 'A', 'o'},  {144, 'E', '/'},  {147, 'o', '^'}, {148, 'o', ':'},  {149, 'o', '\\'},
        {150, 'u', '^'},  {151, 'u', '\\'}, {152, 'y', ':'}, {153, 'O', ':'},  {154, 'U', ':'},
        {160, 'a', '/'},  {161, 'i', '/'},  {162, 'o', '/'}, {163, 'u', '/'},  {164, 'n', '~'},
        {165, 'N', '~'},
    };
    for (const auto& a : kAccented) accented(a.code, a.base, a.accent);
    pair(145, 'a', 'e');
    pair(146, 'A', 'E');
    barred(155, 'c');
    barred(157, 'Y');
    peseta(158);
    sharpS(225);
  }

 private:
  const HersheyGlyph& at(int code) const {
    static const HersheyGlyph none;
    return code < static_cast<int>(g_.size()) ? g_[static_cast<size_t>(code)] : none;
  }
  bool usable(int code) const {
    return present_[static_cast<size_t>(code)] && !at(code).strokes.empty();
  }
  bool free(int code) const { return !present_[static_cast<size_t>(code)]; }
  void put(int code, HersheyGlyph glyph) {
    glyph.number = 0;
    glyph.line = 0;
    g_[static_cast<size_t>(code)] = std::move(glyph);
    present_[static_cast<size_t>(code)] = true;
  }

  static HStroke poly(std::initializer_list<std::pair<double, double>> pts, double ox = 0,
                      double oy = 0, double unit = 1) {
    HStroke s;
    for (auto [x, y] : pts)
      s.push_back({static_cast<int>(std::lround(ox + x * unit)),
                   static_cast<int>(std::lround(oy + y * unit))});
    return s;
  }
  static std::vector<HStroke> shifted(const std::vector<HStroke>& strokes, double dx, double dy) {
    std::vector<HStroke> out = strokes;
    for (auto& s : out)
      for (auto& p : s)
        p = {static_cast<int>(std::lround(p.x + dx)), static_cast<int>(std::lround(p.y + dy))};
    return out;
  }

  // The middle of the letter's top: the x extent of its points in the upper part, so that
  // accents sit over a slanted letter's top.
  double topCentre(const std::vector<HStroke>& strokes) const {
    Box b = boxOf(strokes);
    double limit = b.y0 + 0.35 * (b.y1 - b.y0);
    Box top;
    for (const auto& s : strokes)
      for (auto p : s)
        if (p.y <= limit) top.add(p);
    if (top.empty()) top = b;
    return (top.x0 + top.x1) / 2.0;
  }
  double bottomCentre(const std::vector<HStroke>& strokes) const {
    Box b = boxOf(strokes);
    Box bottom;
    for (const auto& s : strokes)
      for (auto p : s)
        if (p.y >= b.y1 - 1) bottom.add(p);
    if (bottom.empty()) bottom = b;
    return (bottom.x0 + bottom.x1) / 2.0;
  }

  // The strokes of a letter without the parts above the x-height (the dot of i).
  std::vector<HStroke> letter(char base) const {
    std::vector<HStroke> strokes = at(base).strokes;
    if (base == 'i') {
      std::erase_if(strokes, [&](const HStroke& s) {
        return std::all_of(s.begin(), s.end(), [&](HersheyPoint p) { return p.y < xTop_; });
      });
    }
    return strokes;
  }

  std::vector<HStroke> accent(char kind, double cx, double a) const {
    const double u = u_;
    switch (kind) {
      case ':': {
        // Centres three units apart at least: a free column between two unit squares.
        double half = std::max({2.5 * u, dotSize_ / 2 + 1.5 * u, 1.5 * grid_});
        double cy = a - dotSize_ / 2;
        auto left = shifted(dot_, cx - half, cy), right = shifted(dot_, cx + half, cy);
        left.insert(left.end(), right.begin(), right.end());
        return left;
      }
      case '/': return {poly({{-1.5, 0}, {2.5, -4}}, cx, a, u)};
      case '\\': return {poly({{1.5, 0}, {-2.5, -4}}, cx, a, u)};
      case '^': return {poly({{-3, 0}, {0, -3.5}, {3, 0}}, cx, a, u)};
      case '~':
        return {poly({{-4, -1}, {-3, -2.6}, {-1.6, -3}, {1.6, -1}, {3, -1.4}, {4, -3}}, cx, a, u)};
      case 'o': {
        // At least a unit across, so that the ring stays open on a coarse grid.
        const double r = std::max(1.0, grid_ / (2 * u));
        return {poly({{0, -4.5},
                      {1.4, -3.9},
                      {2, -2.5},
                      {1.4, -1.1},
                      {0, -0.5},
                      {-1.4, -1.1},
                      {-2, -2.5},
                      {-1.4, -3.9},
                      {0, -4.5}},
                     cx, a, u * r)};
      }
      default: return {};
    }
  }

  void accented(int code, char base, char kind) {
    if (!free(code) || !usable(base)) return;
    HersheyGlyph out = at(base);
    out.number = 0;
    out.line = 0;
    out.strokes = letter(base);
    Box b = boxOf(out.strokes);
    if (b.empty()) return;
    std::vector<HStroke> marks;
    if (kind == ',') {
      double bx = bottomCentre(out.strokes), y = b.y1;
      marks = {poly({{0, 0}, {0, 1.5}, {1.5, 2.2}, {1.2, 3.5}, {-1.5, 4}}, bx, y, u_)};
    } else {
      // Capitals are made a unit shorter, as the standard font's accented capitals are, so
      // that the accent needs less room above the cap height.
      if (std::isupper(static_cast<unsigned char>(base)) && b.y1 > b.y0) {
        const double h = b.y1 - b.y0, k = std::max(0.5, (h - grid_) / h);
        for (auto& st : out.strokes)
          for (auto& p : st) p.y = static_cast<int>(std::lround(b.y1 - (b.y1 - p.y) * k));
        b = boxOf(out.strokes);
      }
      double top = base == 'i' ? xTop_ : b.y0;
      // A free row between the letter and its accent (dots are whole unit squares).
      double gap = kind == 'o' ? 0.5 * u_ : std::max(2 * u_, (kind == ':' ? 2 : 1.5) * grid_);
      marks = accent(kind, topCentre(out.strokes), top - gap);
      if (kind == ':' && squareDots_)
        for (size_t k = 0; k < marks.size(); ++k) out.dots.push_back(out.strokes.size() + k);
    }
    // A mark wider than the letter widens its cell.
    Box bm = boxOf(marks);
    out.left = std::min(out.left, bm.x0);
    out.right = std::max(out.right, bm.x1);
    out.strokes.insert(out.strokes.end(), marks.begin(), marks.end());
    put(code, std::move(out));
  }

  // Two letters side by side, the second touching the first.
  HersheyGlyph joined(const HersheyGlyph& a, const HersheyGlyph& b, double gap) const {
    HersheyGlyph out;
    out.left = a.left;
    Box ba = boxOf(a.strokes), bb = boxOf(b.strokes);
    int dx = static_cast<int>(std::lround(ba.x1 + gap - bb.x0));
    out.strokes = a.strokes;
    for (const auto& s : shifted(b.strokes, dx, 0)) out.strokes.push_back(s);
    out.right = std::max(a.right, b.right + dx);
    return out;
  }

  void pair(int code, char first, char second) {
    if (!free(code) || !usable(first) || !usable(second)) return;
    put(code, joined(at(first), at(second), 0));
  }

  // A letter with a vertical line through it (cent) or two bars across its foot (yen).
  void barred(int code, char base) {
    if (!free(code) || !usable(base)) return;
    HersheyGlyph out = at(base);
    out.number = 0;
    out.line = 0;
    Box b = boxOf(out.strokes);
    double cx = (b.x0 + b.x1) / 2.0;
    if (base == 'c') {
      out.strokes.push_back(poly({{0, b.y0 - 2 * u_}, {0, b.y1 + 2 * u_}}, cx));
    } else {
      double h = b.y1 - b.y0;
      for (double y : {b.y0 + 0.55 * h, b.y0 + 0.72 * h})
        out.strokes.push_back(poly({{-4 * u_, y}, {4 * u_, y}}, cx));
    }
    put(code, std::move(out));
  }

  void peseta(int code) {
    if (!free(code) || !usable('P') || !usable('t') || !usable('s')) return;
    put(code, joined(joined(at('P'), at('t'), u_), at('s'), u_));
  }

  // The sharp s as the ligature of a long s (an f without its bar) and an s. Only where the
  // font's f has a bar, so that a font whose f is another letter gets none.
  void sharpS(int code) {
    if (!free(code) || !usable('f') || !usable('s')) return;
    std::vector<HStroke> stem = at('f').strokes;
    size_t before = stem.size();
    // The bar: a stroke that runs across, at most a unit high (two strokes in a duplex font).
    std::erase_if(stem, [&](const HStroke& s) {
      Box b = boxOf({s});
      return s.size() >= 2 && b.y1 - b.y0 <= std::max(1.0, u_) && b.x1 - b.x0 >= 3 * u_;
    });
    if (stem.size() == before || stem.empty()) return;
    // The stem's foot: the lowest point of the long s.
    HersheyPoint foot = stem[0][0];
    for (const auto& s : stem)
      for (auto p : s)
        if (p.y > foot.y) foot = p;
    HersheyGlyph longS = at('f');
    longS.strokes = stem;
    Box bs = boxOf(at('s').strokes);
    HersheyGlyph out;
    out.left = longS.left;
    int dx = static_cast<int>(std::lround(foot.x + 1.5 * u_ - bs.x0));
    out.strokes = stem;
    for (const auto& s : shifted(at('s').strokes, dx, 0)) out.strokes.push_back(s);
    out.right = at('s').right + dx;
    put(code, std::move(out));
  }

  std::vector<HersheyGlyph>& g_;
  std::vector<bool>& present_;
  double grid_ = 1;
  int capTop_ = -12, baseline_ = 9, xTop_ = -5;
  double u_ = 1;
  std::vector<HStroke> dot_;
  double dotSize_ = 2;
  bool squareDots_ = false;
};

std::string stemOf(const std::filesystem::path& path) {
  std::string name = path.stem().string();
  std::string clean;
  for (char c : name)
    clean += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return clean.empty() ? "hershey" : clean;
}

// Moves each glyph of the file from code 32 + k to the character it shows: a code page 437
// byte where that has the character, else FontSource::unicode, and a private code where the
// glyph shows no character. Composed glyphs keep their codes.
void keyByCharacter(HersheyImport& imp, HersheyScript script) {
  FontSource& font = imp.font;
  std::vector<std::pair<char32_t, int>> moves;  // character, code
  for (int code = 32; code < 256; ++code) {
    if (!font.glyphs[static_cast<size_t>(code)].defined || imp.composed[static_cast<size_t>(code)])
      continue;
    const int k = code - 32;
    const char32_t cp = hersheyCharacter(script, k).value_or(kHersheyPrivate + k);
    if (cp != static_cast<char32_t>(code)) moves.push_back({cp, code});
  }
  std::vector<std::pair<char32_t, Glyph>> taken;
  std::vector<std::pair<char32_t, HersheyGlyph>> sources;
  for (auto [cp, code] : moves) {
    taken.push_back({cp, std::move(font.glyphs[static_cast<size_t>(code)])});
    sources.push_back({cp, std::move(imp.glyphs[static_cast<size_t>(code)])});
    font.glyphs[static_cast<size_t>(code)] = Glyph{};
    imp.glyphs[static_cast<size_t>(code)] = HersheyGlyph{};
  }
  for (size_t i = 0; i < taken.size(); ++i) {
    const char32_t cp = taken[i].first;
    const std::optional<uint8_t> byte = unicodeToCp437(cp);
    if (byte && *byte >= 32 && !font.glyphs[*byte].defined) {
      font.glyphs[*byte] = std::move(taken[i].second);
      imp.glyphs[*byte] = std::move(sources[i].second);
    } else {
      font.unicode[cp] = std::move(taken[i].second);
      imp.unicodeIndex[cp] = moves[i].second - 32;
    }
  }
}

}  // namespace

HersheyImport importHershey(const HersheyFont& font, const HersheyOptions& options) {
  double cap = options.capHeight.value_or(kAsciiCapHeight);
  if (!(cap > 0 && cap <= 1000))
    throw std::invalid_argument("the cap height lies outside 0 to 1000");
  HersheyImport imp;
  imp.name = stemOf(font.path);
  imp.glyphs.assign(256, HersheyGlyph{});
  imp.composed.assign(256, false);
  for (size_t k = 0; k < font.glyphs.size() && k < kMaxGlyphs; ++k)
    imp.glyphs[32 + k] = font.glyphs[k];
  // Codes whose record is there: a record without strokes (the blank) counts.
  std::vector<bool> present(256, false);
  for (size_t k = 0; k < font.glyphs.size() && k < kMaxGlyphs; ++k) present[32 + k] = true;
  // The scale: the file's cap height ('X' from top to foot) becomes `cap` units.
  double fileCap = 21;
  {
    Box x = boxOf(imp.glyphs['X'].strokes);
    if (present['X'] && !x.empty() && x.y1 > x.y0) fileCap = x.y1 - x.y0;
  }
  const double scale = options.sourceUnits ? 1.0 : cap / fileCap;
  const HersheyScript script = options.script.value_or(hersheyScript(imp.name));
  if (options.compose && (!options.unicode || script == HersheyScript::latin)) {
    // Only codes the file leaves out are composed.
    std::vector<bool> before = present;
    Composer(imp.glyphs, present, 1 / scale).composeAll();
    for (int c = 0; c < 256; ++c)
      imp.composed[static_cast<size_t>(c)] =
          present[static_cast<size_t>(c)] && !before[static_cast<size_t>(c)];
  }
  // The cells' top is the font's highest point; their left edge lies the font's largest
  // overhang to the left before each glyph's left bound.
  int top = std::numeric_limits<int>::max(), overhang = 0;
  for (int c = 0; c < 256; ++c) {
    if (!present[static_cast<size_t>(c)]) continue;
    const auto& g = imp.glyphs[static_cast<size_t>(c)];
    Box b = boxOf(g.strokes);
    if (b.empty()) continue;
    top = std::min(top, b.y0);
    overhang = std::max(overhang, g.left - b.x0);
  }
  if (top == std::numeric_limits<int>::max()) top = 0;
  imp.placement.scale = scale;
  imp.placement.originY = top;
  imp.placement.originX.assign(256, 0);
  FontSource& out = imp.font;
  out.path = font.path;
  int maxX = 0, maxY = 0;
  for (int c = 0; c < 256; ++c) {
    if (!present[static_cast<size_t>(c)]) continue;
    const auto& g = imp.glyphs[static_cast<size_t>(c)];
    double ox = g.left - overhang;
    imp.placement.originX[static_cast<size_t>(c)] = ox;
    Glyph glyph;
    glyph.defined = true;
    glyph.line = g.line;
    glyph.advance = static_cast<int>(std::lround((g.right - g.left) * scale));
    for (size_t si = 0; si < g.strokes.size(); ++si) {
      const auto& s = g.strokes[si];
      Stroke stroke;
      if (std::find(g.dots.begin(), g.dots.end(), si) != g.dots.end()) {
        // A composed dot: the unit square nearest to where it lies, with its diagonals, as the
        // standard font draws its dots.
        Box b = boxOf({s});
        int x0 = static_cast<int>(std::lround(((b.x0 + b.x1) / 2.0 - ox) * scale - 0.5));
        int y0 = static_cast<int>(std::lround(((b.y0 + b.y1) / 2.0 - top) * scale - 0.5));
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        glyph.strokes.push_back(
            {{x0, y0}, {x0 + 1, y0}, {x0 + 1, y0 + 1}, {x0, y0 + 1}, {x0, y0}, {x0 + 1, y0 + 1}});
        glyph.strokes.push_back({{x0 + 1, y0}, {x0, y0 + 1}});
        maxX = std::max(maxX, x0 + 1);
        maxY = std::max(maxY, y0 + 1);
        continue;
      }
      for (auto p : s) {
        double x = (p.x - ox) * scale, y = (p.y - top) * scale;
        if (x > kMaxUnits || y > kMaxUnits)
          throw FontSourceError(font.path, g.line,
                                "at this height the glyph reaches beyond " +
                                    std::to_string(static_cast<int>(kMaxUnits)) + " units");
        Point q{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
        maxX = std::max(maxX, q.x);
        maxY = std::max(maxY, q.y);
        // Points that round to the one before add nothing.
        if (stroke.empty() || !(stroke.back() == q)) stroke.push_back(q);
      }
      glyph.strokes.push_back(std::move(stroke));
    }
    if (glyph.advance > kMaxUnits)
      throw FontSourceError(font.path, g.line,
                            "at this height the glyph reaches beyond " +
                                std::to_string(static_cast<int>(kMaxUnits)) + " units");
    maxX = std::max(maxX, glyph.advance);
    out.glyphs[static_cast<size_t>(c)] = std::move(glyph);
  }
  // The font's default advance: the blank's, else the widest glyph's.
  int advance = present[' '] ? out.glyphs[' '].advance : 0;
  if (advance <= 0)
    for (const auto& g : out.glyphs) advance = std::max(advance, g.advance);
  out.advance = std::max(advance, 1);
  out.height = maxY;
  out.width = std::max(maxX, out.advance);
  if (options.unicode) keyByCharacter(imp, script);
  return imp;
}

std::string glyphsText(const HersheyImport& imp) {
  const FontSource& f = imp.font;
  std::string out;
  out += "# " + imp.name + ": imported from the Hershey font " + f.path.filename().string() +
         " by vecfont import.\n";
  out +=
      "#\n"
      "# The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the\n"
      "# U. S. National Bureau of Standards.\n"
      "# The format of the Font data in this distribution was originally created by\n"
      "#   James Hurt, Cognition, Inc., 900 Technology Park Drive, Billerica, MA 01821\n"
      "#   (mit-eddie!ci-dandelion!hurt)\n"
      "#\n";
  char scale[96];
  std::snprintf(scale, sizeof scale, "# Scale: %.6g glyph units to a Hershey unit.\n",
                imp.placement.scale);
  out += scale;
  out += "# Points are glyph units; each glyph line gives its own advance.\n";
  out += "font " + imp.name + "\n";
  out += "advance " + std::to_string(f.advance) + "\n";
  out += "height " + std::to_string(f.height) + "\n";
  out += "width " + std::to_string(f.width) + "\n";
  auto glyphLine = [](const std::string& key, const Glyph& g) {
    std::string line = "glyph " + key + " advance " + std::to_string(g.advance);
    bool firstStroke = true;
    for (const auto& s : g.strokes) {
      line += firstStroke ? " " : " ; ";
      firstStroke = false;
      for (size_t i = 0; i < s.size(); ++i) {
        if (i) line += ' ';
        line += std::to_string(s[i].x) + "," + std::to_string(s[i].y);
      }
    }
    return line;
  };
  for (int c = 0; c < 256; ++c) {
    const Glyph& g = f.glyphs[static_cast<size_t>(c)];
    if (!g.defined) continue;
    std::string line = glyphLine(std::to_string(c), g);
    // The character, for the reader (not for the blank and the control codes).
    if (c > 32 && c != 127) {
      line += "  # " + cp437ToUtf8(std::string(1, static_cast<char>(c)));
      if (imp.composed[static_cast<size_t>(c)]) line += " composed";
    }
    out += line + "\n";
  }
  if (!f.unicode.empty()) {
    out += "# Characters beyond code page 437";
    if (f.unicode.rbegin()->first >= kHersheyPrivate)
      out += ", then glyphs that show no character under private codes";
    out += ".\n";
  }
  for (const auto& [cp, g] : f.unicode) {
    char key[16];
    std::snprintf(key, sizeof key, "U+%04X", static_cast<unsigned>(cp));
    std::string line = glyphLine(key, g);
    auto index = imp.unicodeIndex.find(cp);
    if (cp >= kHersheyPrivate && cp < kHersheyPrivate + 256) {
      if (index != imp.unicodeIndex.end())
        line += "  # private: glyph " + std::to_string(index->second) + " of the file";
    } else {
      line += "  # ";
      appendUtf8(line, cp);
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace vecfont::fontkit
