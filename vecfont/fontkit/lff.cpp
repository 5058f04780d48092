// LibreCAD fonts: the header, glyph blocks, polylines with bulges, and references between
// glyphs, read in bounded time and memory and placed on the grid of glyph units.
#include "vecfont/fontkit/lff.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>

#include "vecfont/services/cp437.h"

namespace vecfont::fontkit {

namespace {

// The most chords one arc becomes, whatever its radius.
constexpr int kMaxArcChords = 4096;

std::string hex(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "[%04X]", static_cast<unsigned>(cp));
  return buf;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The lines of a text: LF, CR LF and CR alone end a line.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// A decimal number at s[i] ("-1", ".5", "2.", "1e-3"), advancing i; nothing where there is
// none. NaN and infinity are no numbers here.
std::optional<double> number(std::string_view s, std::size_t& i) {
  std::size_t j = i;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
  std::size_t digits = 0;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++digits;
  if (j < s.size() && s[j] == '.') {
    ++j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
    std::size_t k = j + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    if (k < s.size() && s[k] >= '0' && s[k] <= '9') {
      while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
      j = k;
    }
  }
  const std::string text(s.substr(i, j - i));
  const double v = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(v)) return std::nullopt;
  i = j;
  return v;
}

// The code point of "[XXXX]" or "[#XXXX]" at the start of a line.
std::optional<char32_t> glyphCode(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == '[') ++i;  // "[[038c]" is found in a real font
  if (i < line.size() && line[i] == '#') ++i;
  char32_t cp = 0;
  std::size_t digits = 0;
  for (; i < line.size() && line[i] != ']'; ++i, ++digits) {
    const char c = line[i];
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
    if (d < 0 || digits >= 6) return std::nullopt;
    cp = cp * 16 + static_cast<char32_t>(d);
  }
  if (i >= line.size() || digits == 0) return std::nullopt;
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

struct RawGlyph {
  int line = 0;
  std::vector<std::vector<LffPoint>> strokes;
  std::vector<std::pair<char32_t, int>> refs;  // code and the line naming it
};

class Parser {
 public:
  Parser(std::string_view text, const std::filesystem::path& path) : text_(text), path_(path) {}

  LffFont parse() {
    if (text_.size() > kLffMaxBytes)
      throw FontSourceError(path_, 0, "is larger than " + std::to_string(kLffMaxBytes) + " bytes");
    font_.path = path_;
    font_.name = path_.stem().string();
    const std::vector<std::string_view> lines = splitLines(text_);
    std::optional<char32_t> current;
    for (std::size_t n = 0; n < lines.size(); ++n) {
      line_ = static_cast<int>(n) + 1;
      std::string_view line = trim(lines[n]);
      if (line.empty()) continue;
      if (line.front() == '#') {
        header(line);
        continue;
      }
      if (line.front() == '[') {
        auto cp = glyphCode(line);
        if (!cp) fail("'" + shown(line) + "' is no glyph line like [0041] A");
        if (raw_.size() == kLffMaxGlyphs)
          fail("a font holds at most " + std::to_string(kLffMaxGlyphs) + " glyphs");
        current = *cp;
        if (raw_.count(*cp)) {
          // Real fonts repeat a glyph now and then: the first is kept, the others counted.
          font_.duplicates.push_back(*cp);
          current = std::nullopt;
          skipping_ = true;
          continue;
        }
        skipping_ = false;
        raw_[*cp].line = line_;
        continue;
      }
      if (skipping_) continue;
      if (!current) fail("'" + shown(line) + "' stands before the first glyph line like [0041] A");
      RawGlyph& g = raw_[*current];
      if (line.front() == 'C' || line.front() == 'c') {
        std::string code = "[" + std::string(line.substr(1)) + "]";
        auto cp = glyphCode(code);
        if (!cp) fail("'" + shown(line) + "' is no reference like C0041");
        g.refs.push_back({*cp, line_});
        continue;
      }
      g.strokes.push_back(polyline(line));
      if (g.strokes.back().empty()) g.strokes.pop_back();
    }
    resolve();
    return std::move(font_);
  }

 private:
  [[noreturn]] void fail(const std::string& message) const {
    throw FontSourceError(path_, line_, message);
  }

  // At most 40 bytes of a line, with what is not printable ASCII as '?': messages quote the
  // file's words only so far.
  static std::string shown(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 40))
      out +=
          static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F ? c : '?';
    if (s.size() > 40) out += "...";
    return out;
  }

  void spend(std::size_t points) {
    if (points > kLffMaxPoints - points_)
      fail("the font makes more than " + std::to_string(kLffMaxPoints) + " points");
    points_ += points;
  }

  void header(std::string_view line) {
    line = trim(line.substr(1));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view key = trim(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    auto spacing = [&](double& into) {
      std::size_t i = 0;
      auto v = number(value, i);
      if (!v || i != value.size() || *v < 0 || *v > kLffMaxCoordinate)
        fail("'" + shown(value) + "' is no " + std::string(key) + " of 0 to " +
             std::to_string(static_cast<int>(kLffMaxCoordinate)));
      into = *v;
    };
    if (key == "LetterSpacing") {
      spacing(font_.letterSpacing);
    } else if (key == "WordSpacing") {
      spacing(font_.wordSpacing);
    } else if (key == "LineSpacingFactor") {
      spacing(font_.lineSpacingFactor);
    } else if (key == "Name" && !value.empty()) {
      font_.name = std::string(value.substr(0, 200));
    } else if (key == "License") {
      font_.license = std::string(value.substr(0, 200));
    }
  }

  double coordinate(double v) const {
    if (std::fabs(v) > kLffMaxCoordinate)
      fail("a coordinate lies beyond " + std::to_string(static_cast<int>(kLffMaxCoordinate)) +
           " units");
    return v;
  }

  // "x,y;x,y,Ab;..." with the arcs flattened.
  std::vector<LffPoint> polyline(std::string_view line) {
    std::vector<LffPoint> out;
    std::size_t start = 0;
    while (start <= line.size()) {
      std::size_t end = std::min(line.find(';', start), line.size());
      std::string_view v = trim(line.substr(start, end - start));
      start = end + 1;
      if (v.empty()) {
        if (end == line.size()) break;
        continue;
      }
      std::size_t i = 0;
      auto x = number(v, i);
      if (!x) fail("'" + shown(v) + "' is no point x,y");
      if (i >= v.size() || v[i] != ',') {
        ++font_.skippedPoints;  // one coordinate only
        continue;
      }
      ++i;
      auto y = number(v, i);
      if (!y) {
        ++font_.skippedPoints;
        continue;
      }
      const LffPoint p{coordinate(*x), coordinate(*y)};
      std::optional<double> bulge;
      if (i < v.size() && v[i] == ',') ++i;
      if (i < v.size() && (v[i] == 'A' || v[i] == 'a')) {
        ++i;
        bulge = number(v, i);
        if (!bulge) fail("'" + shown(v) + "' has no bulge after A");
      }
      if (i != v.size()) fail("'" + shown(v) + "' is no point x,y or x,y,Abulge");
      if (bulge && *bulge != 0 && !out.empty())
        arc(out, p, *bulge);
      else {
        spend(1);
        out.push_back(p);
      }
    }
    return out;
  }

  // From out.back() to `to` along the arc of bulge b.
  void arc(std::vector<LffPoint>& out, LffPoint to, double b) {
    const LffPoint from = out.back();
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double chord = std::hypot(dx, dy);
    if (chord == 0) return;                 // no arc between one point and itself
    const double theta = 4 * std::atan(b);  // signed sweep, counter-clockwise positive
    const double r = chord / (2 * std::sin(std::fabs(theta) / 2));
    // The centre lies on the chord's perpendicular, on the left for a positive bulge.
    const double h = chord / 2 * (1 - b * b) / (2 * b);
    const double cx = (from.x + to.x) / 2 - dy / chord * h;
    const double cy = (from.y + to.y) / 2 + dx / chord * h;
    const double a0 = std::atan2(from.y - cy, from.x - cx);
    int chords = 1;
    if (r > kLffArcTolerance) {
      const double step = 2 * std::acos(1 - kLffArcTolerance / r);
      const double want = std::ceil(std::fabs(theta) / step);
      chords = want >= kMaxArcChords ? kMaxArcChords : std::max(1, static_cast<int>(want));
    }
    spend(static_cast<std::size_t>(chords));
    for (int k = 1; k < chords; ++k) {
      const double a = a0 + theta * k / chords;
      out.push_back({coordinate(cx + r * std::cos(a)), coordinate(cy + r * std::sin(a))});
    }
    out.push_back(to);
  }

  // Copies the strokes of every reference, depth first; a cycle is an error naming it.
  void resolve() {
    enum State { unvisited, visiting, done };
    std::map<char32_t, State> state;
    std::vector<char32_t> path;
    std::function<void(char32_t)> visit = [&](char32_t cp) {
      RawGlyph& g = raw_[cp];
      state[cp] = visiting;
      path.push_back(cp);
      LffGlyph out;
      out.line = g.line;
      out.strokes = std::move(g.strokes);
      for (auto [ref, at] : g.refs) {
        line_ = at;
        auto it = raw_.find(ref);
        if (it == raw_.end())
          fail("glyph " + hex(cp) + " refers to " + hex(ref) + ", which the font does not hold");
        if (state[ref] == visiting) {
          std::string cycle;
          auto from = std::find(path.begin(), path.end(), ref);
          for (auto k = from; k != path.end(); ++k) cycle += hex(*k) + " -> ";
          fail("glyph " + hex(cp) + " refers to itself through the cycle " + cycle + hex(ref));
        }
        // Recursion is as deep as the chain of references, at most the count of glyphs; a
        // chain longer than this is refused before it could exhaust the stack.
        if (path.size() > 256) fail("glyph " + hex(cp) + " refers through more than 256 glyphs");
        if (state[ref] == unvisited) visit(ref);
        const LffGlyph& target = font_.glyphs.at(ref);
        for (const auto& s : target.strokes) {
          spend(s.size());
          out.strokes.push_back(s);
        }
      }
      path.pop_back();
      state[cp] = done;
      font_.glyphs[cp] = std::move(out);
    };
    for (auto& [cp, g] : raw_)
      if (state[cp] == unvisited) visit(cp);
  }

  std::string_view text_;
  std::filesystem::path path_;
  LffFont font_;
  std::map<char32_t, RawGlyph> raw_;
  int line_ = 0;
  std::size_t points_ = 0;
  bool skipping_ = false;  // in a glyph defined before
};

}  // namespace

LffFont parseLff(std::string_view text, const std::filesystem::path& path) {
  return Parser(text, path).parse();
}

LffFont readLff(const std::filesystem::path& path) {
  return parseLff(readFontBytes(path, kLffMaxBytes), path);
}

bool looksLikeLff(std::string_view text) {
  std::size_t seen = 0;
  for (std::string_view line : splitLines(text.substr(0, 1 << 16))) {
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') return glyphCode(line).has_value();
    if (++seen > 0) return false;
  }
  return false;
}

LffImport importLff(const LffFont& font) {
  LffImport imp;
  double extent = std::max(font.letterSpacing, font.wordSpacing), top = 0, left = 0;
  for (const auto& [cp, g] : font.glyphs)
    for (const auto& s : g.strokes)
      for (const LffPoint& p : s) {
        extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
        top = std::max(top, p.y);
        left = std::min(left, p.x);
      }
  // The grid: 100 units to a font unit where the font's points fit twice over into the
  // coordinates a source may hold, coarser where they do not.
  int scale = 100;
  while (scale > 1 && 2 * (extent + font.letterSpacing) * scale > kMaxCoordinate) scale /= 2;
  imp.scale = scale;
  imp.baseline = static_cast<int>(std::ceil(top * scale));
  // Points left of a glyph's origin move every cell right alike: sources hold no negative x.
  imp.left = static_cast<int>(std::floor(left * scale));
  FontSource& out = imp.font;
  out.path = font.path;
  Point box{0, 0};  // the largest x and y of every point
  auto place = [&](const LffGlyph& g, bool blank) {
    Glyph glyph;
    glyph.defined = true;
    glyph.line = g.line;
    double right = 0;
    for (const auto& s : g.strokes) {
      Stroke stroke;
      for (const LffPoint& p : s) {
        right = std::max(right, p.x);
        addImportedPoint(stroke,
                         {static_cast<int>(std::lround(p.x * scale)) - imp.left,
                          static_cast<int>(std::lround(imp.baseline - p.y * scale))},
                         box);
      }
      glyph.strokes.push_back(std::move(stroke));
    }
    glyph.advance = static_cast<int>(
        std::lround((blank ? font.wordSpacing : right + font.letterSpacing) * scale));
    box.x = std::max(box.x, glyph.advance);
    return glyph;
  };
  for (const auto& [cp, g] : font.glyphs) storeImportedGlyph(out, cp, place(g, cp == U' '));
  // Words are set apart by the word spacing even where the font has no blank.
  if (!out.glyphs[' '].defined) out.glyphs[' '] = place(LffGlyph{}, true);
  out.advance = std::max(out.glyphs[' '].advance, 1);
  out.height = box.y;
  out.width = std::max(box.x, out.advance);
  char spacing[160];
  std::snprintf(spacing, sizeof spacing,
                "Scale: %d glyph units to a font unit, baseline at row %d; letter spacing %g, "
                "word spacing %g.",
                scale, imp.baseline, font.letterSpacing, font.wordSpacing);
  imp.comment = font.name + ": imported from the LibreCAD font " + font.path.filename().string() +
                " by vecfont import.\n" +
                (font.license.empty() ? std::string() : "License: " + font.license + "\n") +
                spacing;
  return imp;
}

}  // namespace vecfont::fontkit
