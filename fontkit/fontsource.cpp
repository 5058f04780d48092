// Font sources: reading the stroke format of fonts/*.glyphs, composing glyphs, deriving an
// outline font from a stroke font, and encoding strokes as relative DRAW moves.
#include "vecfont/fontkit/fontsource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <set>
#include <sstream>

#include "vecfont/services/cp437.h"

namespace vecfont::fontkit {

FontSourceError::FontSourceError(const std::filesystem::path& file, int line,
                                 const std::string& message)
    : std::runtime_error(file.string() + ":" + std::to_string(line) + ": " + message) {}

namespace {

// ---- Reading ----

struct Token {
  std::string text;
  bool quoted = false;  // a character literal 'x'; text holds the character's UTF-8 bytes
};

// Splits a line into tokens: character literals 'x', the separators ; + =, and runs of
// other non-blank characters. '#' outside a literal starts a comment.
std::vector<Token> tokenize(const std::string& line, const std::filesystem::path& file,
                            int lineNo) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '\'') {
      // One UTF-8 character between quotes.
      size_t start = i + 1;
      if (start >= line.size()) throw FontSourceError(file, lineNo, "unterminated character");
      unsigned char lead = static_cast<unsigned char>(line[start]);
      size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      if (start + len >= line.size() || line[start + len] != '\'')
        throw FontSourceError(file, lineNo, "a character literal holds one character: 'x'");
      tokens.push_back({line.substr(start, len), true});
      i = start + len + 1;
    } else if (c == ';' || c == '+' || c == '=') {
      tokens.push_back({std::string(1, static_cast<char>(c)), false});
      ++i;
    } else {
      size_t start = i;
      // A NUL byte is an ordinary character here: strchr would find the terminator and the
      // token would never grow.
      while (i < line.size() && (line[i] == '\0' || !std::strchr(" \t\r#';+=", line[i]))) ++i;
      tokens.push_back({line.substr(start, i - start), false});
    }
  }
  return tokens;
}

std::optional<int> parseInt(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 0);
  if (*end != '\0' || v < -10000 || v > 10000) return std::nullopt;
  return static_cast<int>(v);
}

std::optional<Point> parsePoint(const std::string& s) {
  size_t comma = s.find(',');
  if (comma == std::string::npos) return std::nullopt;
  auto x = parseInt(s.substr(0, comma));
  auto y = parseInt(s.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return Point{*x, *y};
}

// A character code: 65, 0x41 or 'A' (any character of code page 437, written in UTF-8).
std::optional<int> parseCode(const Token& t) {
  if (t.quoted) {
    const auto& s = t.text;
    char32_t cp = 0;
    unsigned char lead = static_cast<unsigned char>(s[0]);
    if (s.size() == 1) {
      cp = lead;
    } else {
      cp = lead & (s.size() == 2 ? 0x1F : s.size() == 3 ? 0x0F : 0x07);
      for (size_t k = 1; k < s.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
    }
    auto b = unicodeToCp437(cp);
    if (!b) return std::nullopt;
    return *b;
  }
  auto v = parseInt(t.text);
  if (!v || *v < 0 || *v > 255) return std::nullopt;
  return v;
}

class Reader {
 public:
  // `base`: the source is read as the base of an outline font.
  explicit Reader(const std::filesystem::path& path, bool base = false) : base_(base) {
    font_.path = path;
  }

  FontSource read() {
    // A device or a pipe would be read without end.
    std::error_code ec;
    const auto status = std::filesystem::status(font_.path, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
      throw FontSourceError(font_.path, 0, "cannot be read: not a regular file");
    std::ifstream in(font_.path, std::ios::binary);
    if (!in) throw FontSourceError(font_.path, 0, "cannot be read");
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
      ++lineNo;
      line_ = lineNo;
      auto tokens = tokenize(line, font_.path, lineNo);
      if (!tokens.empty()) statement(tokens);
    }
    if (font_.advance <= 0) fail("the font sets no advance");
    if (font_.outlineOf) traceOutlines();
    for (auto& [code, glyph] : pending_) font_.glyphs[code] = std::move(glyph);
    font_.parts = std::move(parts_);
    return std::move(font_);
  }

 private:
  [[noreturn]] void fail(const std::string& message) const {
    throw FontSourceError(font_.path, line_, message);
  }

  bool base_ = false;

  int number(const std::vector<Token>& t, size_t i) const {
    if (i >= t.size() || t[i].quoted) fail("a number is missing");
    auto v = parseInt(t[i].text);
    if (!v) fail("'" + t[i].text + "' is not a number");
    return *v;
  }

  void statement(const std::vector<Token>& t) {
    const std::string& word = t[0].text;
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
      if (t.size() != 2) fail("outline takes the base font's source file");
      if (font_.outlineOf || !pending_.empty() || !parts_.empty())
        fail("outline comes before every part and glyph, once");
      // The base is a file beside the source, named without a folder, and no outline font
      // itself: a source never leads the reading elsewhere, nor round in a circle.
      const std::filesystem::path name(t[1].text);
      if (name.has_parent_path() || name == "." || name == ".." || name.is_absolute())
        fail("outline names a source file in the same folder, without a folder");
      if (base_) fail("the base of an outline font is an outline font itself");
      font_.outlineOf = font_.path.parent_path() / name;
      inheritBase();
    } else if (word == "offset") {
      if (t.size() != 2 || !parsePoint(t[1].text)) fail("offset takes dx,dy");
      font_.outlineOffset = *parsePoint(t[1].text);
    } else if (word == "codes") {
      codes(t);
    } else if (word == "part") {
      if (t.size() < 2 || t[1].quoted) fail("part takes a name");
      if (parts_.count(t[1].text) && !inheritedParts_.count(t[1].text))
        fail("part '" + t[1].text + "' is defined twice");
      inheritedParts_.erase(t[1].text);
      parts_[t[1].text] = body(t, 2);
    } else if (word == "glyph") {
      if (t.size() < 2) fail("glyph takes a character code");
      auto code = parseCode(t[1]);
      if (!code) fail("'" + t[1].text + "' is no character code of 0 to 255");
      if (defined_.count(*code)) fail("glyph " + std::to_string(*code) + " is defined twice");
      defined_.insert(*code);
      Glyph g;
      if (t.size() > 2 && !t[2].quoted && t[2].text == "rows") {
        g.strokes = rows(t);
      } else {
        g.strokes = body(t, 2);
      }
      g.advance = font_.advance;
      g.defined = true;
      g.line = line_;
      checkBounds(g);
      pending_[*code] = std::move(g);
    } else {
      fail("unknown keyword '" + word + "'");
    }
  }

  void codes(const std::vector<Token>& t) {
    for (size_t i = 1; i < t.size(); ++i) {
      std::string s = t[i].text;
      size_t dash = t[i].quoted ? std::string::npos : s.find('-', 1);
      std::optional<int> lo, hi;
      if (dash == std::string::npos) {
        lo = hi = parseCode(t[i]);
      } else {
        lo = parseCode({s.substr(0, dash), false});
        hi = parseCode({s.substr(dash + 1), false});
      }
      if (!lo || !hi || *lo > *hi) fail("'" + s + "' is no code range like 33-126");
      font_.outlineCodes.emplace_back(*lo, *hi);
    }
  }

  // A bitmap: "rows Y ROW ROW ..." with one ROW of 'X' (set) and '.' (clear) per unit from
  // y = Y down, x from 0. Each run of 'X' becomes a horizontal stroke, and the ends of runs
  // are joined to the set units above and below them, so that at large sizes the shape is
  // outlined and hatched rather than striped.
  std::vector<Stroke> rows(const std::vector<Token>& t) {
    int top = number(t, 3);
    if (t.size() <= 4) fail("rows without a row");
    std::set<std::pair<int, int>> set;
    for (size_t i = 4; i < t.size(); ++i) {
      const std::string& row = t[i].text;
      if (t[i].quoted || row.find_first_not_of("X.") != std::string::npos)
        fail("a row is written with 'X' and '.'");
      for (size_t x = 0; x < row.size(); ++x)
        if (row[x] == 'X') set.insert({static_cast<int>(x), top + static_cast<int>(i - 4)});
    }
    auto on = [&](int x, int y) { return set.count({x, y}) > 0; };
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

  // Strokes after the keyword: points "x,y x,y" with ";" between strokes, and items
  // "+ name" (or "= name" at the start) that add the strokes of a part or of a glyph defined
  // above, optionally shifted by "@dx,dy".
  std::vector<Stroke> body(const std::vector<Token>& t, size_t i) {
    std::vector<Stroke> strokes;
    Stroke current;
    auto endStroke = [&] {
      if (!current.empty()) strokes.push_back(std::move(current));
      current.clear();
    };
    for (; i < t.size(); ++i) {
      const Token& tok = t[i];
      if (!tok.quoted && tok.text == ";") {
        if (current.empty()) fail("an empty stroke");
        endStroke();
      } else if (!tok.quoted && (tok.text == "+" || tok.text == "=")) {
        endStroke();
        if (++i >= t.size()) fail("'" + tok.text + "' without a part or glyph after it");
        Token item = t[i];
        std::string shift;
        if (size_t at = item.quoted ? std::string::npos : item.text.find('@');
            at != std::string::npos) {
          shift = item.text.substr(at + 1);
          item.text.resize(at);
        } else if (i + 1 < t.size() && !t[i + 1].quoted && t[i + 1].text[0] == '@') {
          shift = t[++i].text.substr(1);
        }
        const std::vector<Stroke>* src = nullptr;
        if (!item.quoted && parts_.count(item.text)) {
          src = &parts_[item.text];
        } else if (auto code = parseCode(item)) {
          auto it = pending_.find(*code);
          if (it == pending_.end()) fail("glyph '" + item.text + "' is used before it is defined");
          src = &it->second.strokes;
        } else {
          fail("'" + item.text + "' is neither a part nor a defined glyph");
        }
        std::vector<Stroke> added = *src;
        if (!shift.empty()) {
          auto d = parsePoint(shift);
          if (!d) fail("a shift is written @dx,dy");
          for (auto& s : added)
            for (auto& p : s) p = {p.x + d->x, p.y + d->y};
        }
        strokes.insert(strokes.end(), added.begin(), added.end());
      } else {
        auto p = tok.quoted ? std::nullopt : parsePoint(tok.text);
        if (!p) fail("'" + tok.text + "' is no point x,y");
        current.push_back(*p);
      }
    }
    endStroke();
    return strokes;
  }

  void checkBounds(const Glyph& g) const {
    int maxX = font_.width > 0 ? font_.width : font_.advance;
    for (const auto& s : g.strokes)
      for (const auto& p : s) {
        if (font_.height > 0 && (p.y < 0 || p.y > font_.height))
          fail("point " + std::to_string(p.x) + "," + std::to_string(p.y) +
               " lies outside the cell's height 0 to " + std::to_string(font_.height));
        if (p.x < 0 || p.x > maxX)
          fail("point " + std::to_string(p.x) + "," + std::to_string(p.y) +
               " lies outside the cell's width 0 to " + std::to_string(maxX));
      }
  }

  // An outline font starts from the skeletons (strokes and parts) of its base font; its own
  // glyph and part lines replace them. At the end every skeleton is traced.
  void inheritBase() {
    FontSource base = Reader(*font_.outlineOf, true).read();
    for (int code = 0; code < 256; ++code)
      if (base.glyphs[code].defined) pending_[code] = base.glyphs[code];
    for (auto& [name, strokes] : base.parts) {
      parts_[name] = strokes;
      inheritedParts_.insert(name);
    }
  }

  void traceOutlines() {
    auto ranges = font_.outlineCodes;
    if (ranges.empty()) ranges.emplace_back(0, 255);
    std::map<int, Glyph> traced;
    for (auto [lo, hi] : ranges)
      for (int code = lo; code <= hi; ++code) {
        auto it = pending_.find(code);
        if (it == pending_.end()) continue;
        std::vector<Stroke> shifted = it->second.strokes;
        for (auto& s : shifted)
          for (auto& p : s) p = {p.x + font_.outlineOffset.x, p.y + font_.outlineOffset.y};
        Glyph g;
        g.strokes = outlineStrokes(shifted);
        g.advance = font_.advance;
        g.defined = true;
        g.line = it->second.line;
        traced[code] = std::move(g);
      }
    pending_ = std::move(traced);
  }

  FontSource font_;
  int line_ = 0;
  std::map<std::string, std::vector<Stroke>> parts_;
  std::map<int, Glyph> pending_;
  std::set<int> defined_;
  std::set<std::string> inheritedParts_;
};

// ---- Encoding ----

// The command for one relative move: U D L R and the diagonals E F G H where they fit,
// else M+dx,dy.
std::string move(int dx, int dy) {
  auto n = [](int v) { return std::to_string(std::abs(v)); };
  if (dx == 0 && dy == 0) return "R0";
  if (dx == 0) return (dy < 0 ? "U" : "D") + n(dy);
  if (dy == 0) return (dx < 0 ? "L" : "R") + n(dx);
  if (std::abs(dx) == std::abs(dy)) {
    if (dx > 0) return (dy < 0 ? "E" : "F") + n(dx);
    return (dy > 0 ? "G" : "H") + n(dx);
  }
  return std::string("M") + (dx < 0 ? "-" : "+") + n(dx) + "," + std::to_string(dy);
}

// Drops repeated points and joins segments that continue in the same direction.
Stroke simplify(const Stroke& s) {
  Stroke out;
  for (const auto& p : s)
    if (out.empty() || !(out.back() == p)) out.push_back(p);
  if (out.size() < 3) return out;
  Stroke merged{out[0]};
  for (size_t i = 1; i < out.size(); ++i) {
    if (merged.size() >= 2) {
      Point a = merged[merged.size() - 2], b = merged.back(), c = out[i];
      long cross = long(b.x - a.x) * (c.y - b.y) - long(b.y - a.y) * (c.x - b.x);
      long dot = long(b.x - a.x) * (c.x - b.x) + long(b.y - a.y) * (c.y - b.y);
      if (cross == 0 && dot > 0) {
        merged.back() = c;
        continue;
      }
    }
    merged.push_back(out[i]);
  }
  return merged;
}

bool closed(const Stroke& s) {
  return s.size() > 2 && s.front() == s.back();
}

int distance(Point a, Point b) {
  return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

}  // namespace

std::string encodeGlyph(const Glyph& glyph) {
  if (!glyph.defined) return {};
  std::vector<Stroke> left;
  for (const auto& s : glyph.strokes) left.push_back(simplify(s));
  // Strokes that meet end to end are drawn as one.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t a = 0; a < left.size() && !joined; ++a)
      for (size_t b = 0; b < left.size() && !joined; ++b) {
        if (a == b || closed(left[a]) || closed(left[b]) || left[a].size() < 2 ||
            left[b].size() < 2)
          continue;
        Stroke& x = left[a];
        Stroke y = left[b];
        if (!(x.back() == y.front())) {
          if (x.back() == y.back()) {
            std::reverse(y.begin(), y.end());
          } else {
            continue;
          }
        }
        x.insert(x.end(), y.begin() + 1, y.end());
        x = simplify(x);
        left.erase(left.begin() + static_cast<long>(b));
        joined = true;
      }
  }
  std::string out;
  Point pen{0, 0};
  auto nearest = [&](Point from, const std::vector<Stroke>& strokes) {
    int best = 1 << 30;
    for (const auto& s : strokes)
      best = std::min({best, distance(from, s.front()), distance(from, s.back())});
    return best;
  };
  while (!left.empty()) {
    // The stroke that can be started nearest the pen, turned or rotated to start there.
    size_t bestIndex = 0;
    int bestCost = 1 << 30;
    for (size_t i = 0; i < left.size(); ++i) {
      const Stroke& s = left[i];
      if (closed(s)) {
        for (size_t v = 0; v + 1 < s.size(); ++v)
          if (distance(pen, s[v]) < bestCost) bestCost = distance(pen, s[v]), bestIndex = i;
      } else {
        int c = std::min(distance(pen, s.front()), distance(pen, s.back()));
        if (c < bestCost) bestCost = c, bestIndex = i;
      }
    }
    Stroke s = left[bestIndex];
    left.erase(left.begin() + static_cast<long>(bestIndex));
    if (closed(s)) {
      size_t start = 0;
      for (size_t v = 0; v + 1 < s.size(); ++v)
        if (distance(pen, s[v]) < distance(pen, s[start])) start = v;
      Stroke r(s.begin() + static_cast<long>(start), s.end() - 1);
      r.insert(r.end(), s.begin(), s.begin() + static_cast<long>(start) + 1);
      s = std::move(r);
    } else if (distance(pen, s.back()) < distance(pen, s.front())) {
      std::reverse(s.begin(), s.end());
    }
    if (!(s.front() == pen)) out += "B" + move(s.front().x - pen.x, s.front().y - pen.y);
    pen = s.front();
    // A single line from the pen is drawn with N when the rest lies nearer to where it starts.
    if (s.size() == 2 && !left.empty() && nearest(pen, left) < nearest(s.back(), left)) {
      out += "N" + move(s[1].x - pen.x, s[1].y - pen.y);
      continue;
    }
    if (s.size() == 1) out += "R0";
    for (size_t i = 1; i < s.size(); ++i) {
      out += move(s[i].x - pen.x, s[i].y - pen.y);
      pen = s[i];
    }
  }
  Point end{glyph.advance, 0};
  if (!(pen == end)) out += "B" + move(end.x - pen.x, end.y - pen.y);
  return out;
}

std::vector<Stroke> outlineStrokes(const std::vector<Stroke>& strokes) {
  // Cells: unit squares [x,x+1]x[y,y+1] covered by the strokes drawn as lines of cells.
  std::set<std::pair<int, int>> cells;
  for (const auto& s : strokes) {
    for (size_t i = 0; i < s.size(); ++i) {
      Point a = s[i], b = i + 1 < s.size() ? s[i + 1] : s[i];
      int dx = b.x - a.x, dy = b.y - a.y, steps = std::max(std::abs(dx), std::abs(dy));
      auto round = [](int num, int den) {  // num/den to nearest, den > 0
        return num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den) / (2 * den));
      };
      for (int k = 0; k <= steps; ++k)
        cells.insert(
            {a.x + (steps ? round(dx * k, steps) : 0), a.y + (steps ? round(dy * k, steps) : 0)});
    }
  }
  auto filled = [&](int x, int y) { return cells.count({x, y}) > 0; };
  // Boundary edges, clockwise on the screen (the cells on the right of the direction).
  // Directions: 0 right, 1 down, 2 left, 3 up.
  const int ddx[4] = {1, 0, -1, 0}, ddy[4] = {0, 1, 0, -1};
  struct Edge {
    Point from;
    int dir;
    bool used;
  };
  std::vector<Edge> edges;
  std::map<std::pair<int, int>, std::vector<size_t>> leaving;  // start vertex -> edges
  auto addEdge = [&](int x, int y, int dir) {
    leaving[{x, y}].push_back(edges.size());
    edges.push_back({{x, y}, dir, false});
  };
  for (auto [x, y] : cells) {
    if (!filled(x, y - 1)) addEdge(x, y, 0);
    if (!filled(x + 1, y)) addEdge(x + 1, y, 1);
    if (!filled(x, y + 1)) addEdge(x + 1, y + 1, 2);
    if (!filled(x - 1, y)) addEdge(x, y + 1, 3);
  }
  std::vector<Stroke> loops;
  for (size_t startEdge = 0; startEdge < edges.size(); ++startEdge) {
    if (edges[startEdge].used) continue;
    Point start = edges[startEdge].from;
    std::vector<int> dirs;
    size_t e = startEdge;
    do {
      edges[e].used = true;
      int dir = edges[e].dir;
      dirs.push_back(dir);
      Point p{edges[e].from.x + ddx[dir], edges[e].from.y + ddy[dir]};
      // Where two edges leave a vertex, cells meet only at their corners: turning left keeps
      // them one shape.
      const auto& out = leaving[{p.x, p.y}];
      e = out.front();
      for (size_t candidate : out)
        if ((edges[candidate].dir - dir + 4) % 4 == 3) e = candidate;
    } while (e != startEdge && !edges[e].used);
    // Runs of equal direction, starting at a corner.
    size_t n = dirs.size();
    size_t first = 0;
    while (first < n && dirs[first] == dirs[(first + n - 1) % n]) ++first;
    if (first == n) first = 0;
    Point q = start;
    for (size_t k = 0; k < first; ++k) q = {q.x + ddx[dirs[k]], q.y + ddy[dirs[k]]};
    std::vector<Point> verts;
    std::vector<int> runDir, runLen;
    for (size_t k = 0; k < n; ++k) {
      int d = dirs[(first + k) % n];
      if (runDir.empty() || runDir.back() != d) {
        verts.push_back(q);
        runDir.push_back(d);
        runLen.push_back(0);
      }
      ++runLen.back();
      q = {q.x + ddx[d], q.y + ddy[d]};
    }
    // Vertex i lies between run i-1 and run i. A right turn is a convex corner of the cells.
    size_t m = verts.size();
    auto turn = [&](size_t i) { return (runDir[i] - runDir[(i + m - 1) % m] + 4) % 4; };
    std::vector<bool> keep(m, true);
    for (size_t i = 0; i < m && m > 4; ++i) {
      if (turn(i) != 3) continue;  // only notches (left turns) are filled
      int a = runLen[(i + m - 1) % m], b = runLen[i];
      if (std::min(a, b) != 1 || std::max(a, b) > 3) continue;
      if (turn((i + m - 1) % m) != 1 || turn((i + 1) % m) != 1) continue;
      keep[i] = false;
    }
    Stroke loop;
    for (size_t i = 0; i < m; ++i)
      if (keep[i]) loop.push_back(verts[i]);
    // Join edges that go on in the same direction (also across the loop's start).
    Stroke joined;
    size_t k = loop.size();
    for (size_t i = 0; i < k; ++i) {
      Point a = loop[(i + k - 1) % k], b = loop[i], c = loop[(i + 1) % k];
      long cross = long(b.x - a.x) * (c.y - b.y) - long(b.y - a.y) * (c.x - b.x);
      long dot = long(b.x - a.x) * (c.x - b.x) + long(b.y - a.y) * (c.y - b.y);
      if (cross == 0 && dot > 0) continue;
      joined.push_back(b);
    }
    if (joined.empty()) continue;
    joined.push_back(joined.front());
    loops.push_back(std::move(joined));
  }
  return loops;
}

FontSource readFontSource(const std::filesystem::path& path) {
  return Reader(path).read();
}

std::string compileFont(const FontSource& font) {
  std::string out;
  for (int code = 0; code < 256; ++code) {
    out += encodeGlyph(font.glyphs[code]);
    out += "\r\n";
  }
  return out;
}

}  // namespace vecfont::fontkit
