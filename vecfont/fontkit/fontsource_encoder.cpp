// Encoding glyphs: strokes to the relative moves of DRAW macro strings.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <set>
#include <unordered_map>

#include "vecfont/fontkit/fontsource.h"
#include "vecfont/fontkit/fontsource_types.h"
#include "vecfont/services/cp437.h"

namespace vecfont::fontkit {

namespace {

using detail::collinearForward;

// The command for one relative move of at most kMaxMoveCount units in x and in y: U D L R
// and the diagonals E F G H where they fit, else M+dx,dy.
// Appended to `out`, without building strings of its own: a font has thousands of moves.
void move(std::string& out, int dx, int dy) {
  auto number = [&out](int v) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
  };
  if (dx == 0 && dy == 0) {
    out += "R0";
  } else if (dx == 0) {
    out += dy < 0 ? 'U' : 'D';
    number(std::abs(dy));
  } else if (dy == 0) {
    out += dx < 0 ? 'L' : 'R';
    number(std::abs(dx));
  } else if (std::abs(dx) == std::abs(dy)) {
    out += dx > 0 ? (dy < 0 ? 'E' : 'F') : (dy > 0 ? 'G' : 'H');
    number(std::abs(dx));
  } else {
    out += 'M';
    out += dx < 0 ? '-' : '+';
    number(std::abs(dx));
    out += ',';
    number(dy);
  }
}

bool fitsOneMove(int dx, int dy) {
  return std::abs(dx) <= kMaxMoveCount && std::abs(dy) <= kMaxMoveCount;
}

// A pen-up move by (dx, dy), in as many pieces as the counts need.
void blindMove(std::string& out, int dx, int dy) {
  while (!fitsOneMove(dx, dy)) {
    int sx = std::clamp(dx, -kMaxMoveCount, kMaxMoveCount);
    int sy = std::clamp(dy, -kMaxMoveCount, kMaxMoveCount);
    out += 'B';
    move(out, sx, sy);
    dx -= sx;
    dy -= sy;
  }
  out += 'B';
  move(out, dx, dy);
}

// A drawn line by (dx, dy), split at whole points along it where it is too long for one move.
void drawnMove(std::string& out, int dx, int dy, int line) {
  if (fitsOneMove(dx, dy)) {
    move(out, dx, dy);
    return;
  }
  int g = std::gcd(std::abs(dx), std::abs(dy));
  int ux = dx / g, uy = dy / g;
  int unit = std::max(std::abs(ux), std::abs(uy));
  if (unit > kMaxMoveCount)
    throw FontSourceError(
        {}, line,
        "a line is longer than a move can draw and passes through no whole point to split it at");
  int perPiece = kMaxMoveCount / unit;
  for (int left = g; left > 0;) {
    int k = std::min(left, perPiece);
    move(out, ux * k, uy * k);
    left -= k;
  }
}

// Drops repeated points and joins segments that continue in the same direction.
Stroke simplify(const Stroke& s) {
  Stroke out;
  for (const auto& p : s)
    if (out.empty() || !(out.back() == p)) out.push_back(p);
  if (out.size() < 3) return out;
  Stroke merged{out[0]};
  for (std::size_t i = 1; i < out.size(); ++i) {
    if (merged.size() >= 2 && collinearForward(merged[merged.size() - 2], merged.back(), out[i])) {
      merged.back() = out[i];
      continue;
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

std::uint64_t pointKey(Point p) {
  return (std::uint64_t{static_cast<std::uint32_t>(p.x)} << 32) | static_cast<std::uint32_t>(p.y);
}

// A simplified stroke that is joined at its ends: points in one vector with room in front,
// read forwards or backwards, so that the shorter of two strokes is always the one copied.
struct Chain {
  std::vector<Point> buffer;
  std::size_t head = 0;  // buffer[head..] are the points
  bool reversed = false;

  std::size_t size() const { return buffer.size() - head; }
  Point raw(std::size_t i) const { return buffer[head + i]; }
  Point at(std::size_t i) const { return reversed ? raw(size() - 1 - i) : raw(i); }
  Point front() const { return at(0); }
  Point back() const { return at(size() - 1); }
  void rawPushFront(Point p) {
    if (head == 0) {  // double the room in front
      std::size_t room = std::max<std::size_t>(size(), 4);
      buffer.insert(buffer.begin(), room, Point{});
      head = room;
    }
    buffer[--head] = p;
  }
  void pushBack(Point p) { reversed ? rawPushFront(p) : buffer.push_back(p); }
  void pushFront(Point p) { reversed ? buffer.push_back(p) : rawPushFront(p); }
  void popBack() { reversed ? void(++head) : buffer.pop_back(); }
  void popFront() { reversed ? buffer.pop_back() : void(++head); }
  bool isClosed() const { return size() > 2 && front() == back(); }
  Stroke stroke() const {
    Stroke s(buffer.begin() + static_cast<long>(head), buffer.end());
    if (reversed) std::reverse(s.begin(), s.end());
    return s;
  }
};

// Joins strokes that meet end to end, as this rule gives: take the first stroke (in order) whose
// last point is an end of another open stroke, append the first such other stroke to it (turned
// if need be), merge a straight junction, and start again. Indexes of the ends keep every step
// logarithmic instead of a scan over all pairs.
std::vector<Stroke> joinStrokes(const std::vector<Stroke>& strokes) {
  std::vector<Chain> chains(strokes.size());
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    chains[i].buffer = simplify(strokes[i]);
  }
  auto eligible = [&](std::size_t i) { return chains[i].size() >= 2 && !chains[i].isClosed(); };
  struct Ends {
    std::set<std::uint32_t> all;    // strokes with an end here
    std::set<std::uint32_t> backs;  // strokes whose last point is here
    bool hot = false;               // listed in `ready` under hotId
    std::uint32_t hotId = 0;
  };
  std::unordered_map<std::uint64_t, Ends> ends;
  // (first stroke whose last point meets another stroke there, that point)
  std::set<std::pair<std::uint32_t, std::uint64_t>> ready;
  auto refresh = [&](std::uint64_t key) {
    Ends& e = ends[key];
    if (e.hot) ready.erase({e.hotId, key});
    e.hot = e.all.size() >= 2 && !e.backs.empty();
    if (e.hot) {
      e.hotId = *e.backs.begin();
      ready.insert({e.hotId, key});
    }
  };
  auto enter = [&](std::uint32_t id) {
    std::uint64_t f = pointKey(chains[id].front()), b = pointKey(chains[id].back());
    ends[f].all.insert(id);
    ends[b].all.insert(id);
    ends[b].backs.insert(id);
    refresh(f);
    refresh(b);
  };
  auto leave = [&](std::uint32_t id) {
    std::uint64_t f = pointKey(chains[id].front()), b = pointKey(chains[id].back());
    ends[f].all.erase(id);
    ends[b].all.erase(id);
    ends[b].backs.erase(id);
    refresh(f);
    refresh(b);
  };
  for (std::uint32_t i = 0; i < chains.size(); ++i)
    if (eligible(i)) enter(i);
  std::vector<bool> gone(chains.size(), false);
  while (!ready.empty()) {
    auto [a, key] = *ready.begin();
    const Ends& here = ends[key];
    auto it = here.all.begin();
    if (*it == a) ++it;
    std::uint32_t b = *it;
    leave(a);
    leave(b);
    Chain& x = chains[a];
    Chain& y = chains[b];
    Point p = x.back();
    if (!(y.front() == p)) y.reversed = !y.reversed;  // now y starts where x ends
    bool straight = collinearForward(x.at(x.size() - 2), p, y.at(1));
    if (x.size() >= y.size()) {
      if (straight) x.popBack();
      for (std::size_t k = 1; k < y.size(); ++k) x.pushBack(y.at(k));
    } else {
      if (straight) y.popFront();
      for (std::size_t k = x.size() - 1; k-- > 0;) y.pushFront(x.at(k));
      x = std::move(y);
    }
    chains[b] = Chain{};
    gone[b] = true;
    if (eligible(a)) enter(a);
  }
  std::vector<Stroke> out;
  for (std::size_t i = 0; i < chains.size(); ++i)
    if (!gone[i]) out.push_back(chains[i].stroke());
  return out;
}

// The points of strokes, searched for the one nearest a pen (Chebyshev distance, ties to the
// first stroke), with strokes taken out as they are drawn: a k-d tree over a fixed array,
// each node knowing the first stroke still in its part.
class NearestPoints {
 public:
  struct Entry {
    Point p;
    std::uint32_t id;
  };

  NearestPoints(std::vector<Entry> entries, std::size_t strokes)
      : e_(std::move(entries)), byId_(strokes) {
    std::size_t n = e_.size();
    box_.resize(n);
    first_.assign(n, kNone);
    alive_.assign(n, true);
    build(0, n, 0);
    for (std::size_t i = 0; i < n; ++i) byId_[e_[i].id].push_back(static_cast<std::uint32_t>(i));
  }

  // Every point of stroke `id` out.
  void erase(std::uint32_t id) {
    for (std::uint32_t pos : byId_[id]) {
      alive_[pos] = false;
      fix(0, e_.size(), pos);
    }
  }

  // (distance, stroke) of the nearest point, the first stroke among equals.
  std::pair<int, std::uint32_t> nearest(Point q) const {
    int bestD = std::numeric_limits<int>::max();
    std::uint32_t bestId = kNone;
    search(0, e_.size(), 0, q, bestD, bestId);
    return {bestD, bestId};
  }

 private:
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  struct Box {
    int x0, y0, x1, y1;
  };

  void build(std::size_t lo, std::size_t hi, int depth) {
    if (lo >= hi) return;
    std::size_t mid = lo + (hi - lo) / 2;
    auto less = [depth](const Entry& a, const Entry& b) {
      return depth % 2 == 0 ? std::pair{a.p.x, a.p.y} < std::pair{b.p.x, b.p.y}
                            : std::pair{a.p.y, a.p.x} < std::pair{b.p.y, b.p.x};
    };
    std::nth_element(e_.begin() + static_cast<long>(lo), e_.begin() + static_cast<long>(mid),
                     e_.begin() + static_cast<long>(hi), less);
    build(lo, mid, depth + 1);
    build(mid + 1, hi, depth + 1);
    Box b{e_[mid].p.x, e_[mid].p.y, e_[mid].p.x, e_[mid].p.y};
    for (std::size_t child : {childOf(lo, mid), childOf(mid + 1, hi)}) {
      if (child == kNoChild) continue;
      const Box& c = box_[child];
      b = {std::min(b.x0, c.x0), std::min(b.y0, c.y0), std::max(b.x1, c.x1), std::max(b.y1, c.y1)};
    }
    box_[mid] = b;
    update(lo, hi, mid);
  }

  static constexpr std::size_t kNoChild = std::numeric_limits<std::size_t>::max();
  static std::size_t childOf(std::size_t lo, std::size_t hi) {
    return lo < hi ? lo + (hi - lo) / 2 : kNoChild;
  }

  void update(std::size_t lo, std::size_t hi, std::size_t mid) {
    std::uint32_t f = alive_[mid] ? e_[mid].id : kNone;
    for (std::size_t child : {childOf(lo, mid), childOf(mid + 1, hi)})
      if (child != kNoChild) f = std::min(f, first_[child]);
    first_[mid] = f;
  }

  void fix(std::size_t lo, std::size_t hi, std::size_t pos) {
    std::size_t mid = lo + (hi - lo) / 2;
    if (pos < mid) fix(lo, mid, pos);
    if (pos > mid) fix(mid + 1, hi, pos);
    update(lo, hi, mid);
  }

  static int boxDistance(const Box& b, Point q) {
    int dx = q.x < b.x0 ? b.x0 - q.x : q.x > b.x1 ? q.x - b.x1 : 0;
    int dy = q.y < b.y0 ? b.y0 - q.y : q.y > b.y1 ? q.y - b.y1 : 0;
    return std::max(dx, dy);
  }

  void search(std::size_t lo, std::size_t hi, int depth, Point q, int& bestD,
              std::uint32_t& bestId) const {
    if (lo >= hi) return;
    std::size_t mid = lo + (hi - lo) / 2;
    if (first_[mid] == kNone) return;
    int bound = boxDistance(box_[mid], q);
    if (bound > bestD || (bound == bestD && first_[mid] >= bestId)) return;
    if (alive_[mid]) {
      int d = distance(q, e_[mid].p);
      if (d < bestD || (d == bestD && e_[mid].id < bestId)) bestD = d, bestId = e_[mid].id;
    }
    bool lowFirst = depth % 2 == 0 ? q.x <= e_[mid].p.x : q.y <= e_[mid].p.y;
    if (lowFirst) {
      search(lo, mid, depth + 1, q, bestD, bestId);
      search(mid + 1, hi, depth + 1, q, bestD, bestId);
    } else {
      search(mid + 1, hi, depth + 1, q, bestD, bestId);
      search(lo, mid, depth + 1, q, bestD, bestId);
    }
  }

  std::vector<Entry> e_;
  std::vector<Box> box_;
  std::vector<std::uint32_t> first_;  // the first stroke still in the node's part
  std::vector<bool> alive_;
  std::vector<std::vector<std::uint32_t>> byId_;  // positions of each stroke's points
};

}  // namespace

std::string encodeGlyph(const Glyph& glyph) {
  if (!glyph.defined) return {};
  std::size_t points = 0;
  for (const auto& s : glyph.strokes) points += s.size();
  if (points > kMaxGlyphPoints)
    throw FontSourceError({}, glyph.line,
                          "the glyph has more than " + std::to_string(kMaxGlyphPoints) +
                              " points, more than a line of a font can draw");
  std::vector<Stroke> left = joinStrokes(glyph.strokes);
  // Where each stroke may start (an end, or any corner of a closed one), and its ends.
  std::vector<NearestPoints::Entry> starts, endsOnly;
  for (std::uint32_t i = 0; i < left.size(); ++i) {
    const Stroke& s = left[i];
    if (closed(s)) {
      for (std::size_t v = 0; v + 1 < s.size(); ++v) starts.push_back({s[v], i});
    } else {
      starts.push_back({s.front(), i});
      starts.push_back({s.back(), i});
    }
    endsOnly.push_back({s.front(), i});
    endsOnly.push_back({s.back(), i});
  }
  NearestPoints startIndex(std::move(starts), left.size());
  NearestPoints endIndex(std::move(endsOnly), left.size());
  std::string out;
  Point pen{0, 0};
  std::size_t remaining = left.size();
  while (remaining > 0) {
    // The stroke that can be started nearest the pen, turned or rotated to start there.
    std::uint32_t bestIndex = startIndex.nearest(pen).second;
    Stroke s = std::move(left[bestIndex]);
    startIndex.erase(bestIndex);
    endIndex.erase(bestIndex);
    --remaining;
    if (closed(s)) {
      std::size_t start = 0;
      for (std::size_t v = 0; v + 1 < s.size(); ++v)
        if (distance(pen, s[v]) < distance(pen, s[start])) start = v;
      Stroke r(s.begin() + static_cast<long>(start), s.end() - 1);
      r.insert(r.end(), s.begin(), s.begin() + static_cast<long>(start) + 1);
      s = std::move(r);
    } else if (distance(pen, s.back()) < distance(pen, s.front())) {
      std::reverse(s.begin(), s.end());
    }
    if (!(s.front() == pen)) blindMove(out, s.front().x - pen.x, s.front().y - pen.y);
    pen = s.front();
    // A single line from the pen is drawn with N when the rest lies nearer to where it starts.
    if (s.size() == 2 && remaining > 0 && fitsOneMove(s[1].x - pen.x, s[1].y - pen.y) &&
        endIndex.nearest(pen).first < endIndex.nearest(s.back()).first) {
      out += 'N';
      move(out, s[1].x - pen.x, s[1].y - pen.y);
      continue;
    }
    if (s.size() == 1) out += "R0";
    for (std::size_t i = 1; i < s.size(); ++i) {
      drawnMove(out, s[i].x - pen.x, s[i].y - pen.y, glyph.line);
      pen = s[i];
    }
  }
  Point end{glyph.advance, 0};
  if (!(pen == end)) blindMove(out, end.x - pen.x, end.y - pen.y);
  return out;
}

std::string compileGlyph(const FontSource& font, const Glyph& glyph, std::string_view name) {
  std::string macro;
  try {
    macro = encodeGlyph(glyph);
  } catch (const FontSourceError& e) {
    throw FontSourceError(font.path, glyph.line, "glyph " + std::string(name) + ": " + e.cause());
  }
  if (macro.size() > kMaxGlyphMacro)
    throw FontSourceError(font.path, glyph.line,
                          "glyph " + std::string(name) + " makes a macro of " +
                              std::to_string(macro.size()) + " bytes, more than the " +
                              std::to_string(kMaxGlyphMacro) + " a line of a font may hold");
  return macro;
}

std::string glyphName(char32_t codePoint) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
  return name;
}

std::array<std::string, 256> compileGlyphs(const FontSource& font) {
  std::array<std::string, 256> glyphs;
  for (int code = 0; code < 256; ++code)
    glyphs[code] = compileGlyph(font, font.glyphs[code], std::to_string(code));
  return glyphs;
}

std::map<char32_t, std::string> compileUnicode(const FontSource& font) {
  const std::array<std::string, 256> bytes = compileGlyphs(font);
  std::map<char32_t, std::string> glyphs;
  for (int code = 1; code < 256; ++code)
    if (font.glyphs[code].defined) glyphs[cp437ToUnicode(static_cast<uint8_t>(code))] = bytes[code];
  for (const auto& [cp, glyph] : font.unicode)
    glyphs[cp] = compileGlyph(font, glyph, glyphName(cp));
  return glyphs;
}

std::string compileFont(const FontSource& font) {
  std::string out;
  for (const std::string& glyph : compileGlyphs(font)) {
    out += glyph;
    out += "\r\n";
  }
  return out;
}

}  // namespace vecfont::fontkit
