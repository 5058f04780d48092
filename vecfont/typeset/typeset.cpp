// The typesetter: characters to glyphs (with the plain fallbacks), paragraphs to lines
// (greedy wrapping at spaces, long words broken), lines to polylines on a page. Every step is
// one pass over the text or its glyphs' points.
#include "vecfont/typeset/typeset.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <type_traits>
#include <unordered_set>

#include "vecfont/services/screen.h"
#include "vecfont/toolbox/cp437text.h"

namespace vecfont::typeset {

namespace {

constexpr double kSlack = 1e-9;  // mm: a line that fits but for rounding still fits

// One character of the text as it is drawn: its glyph (nullptr: nothing to draw) and the
// pen's advance in mm, the letter spacing included.
struct Char {
  const Font::Glyph* glyph = nullptr;
  double advanceX = 0, advanceY = 0;
  bool space = false;  // a place where a line may break
};

// A word and the spaces before it: characters [gap, word) and [word, end).
struct Token {
  size_t gap = 0, word = 0, end = 0;
};

struct Line {
  size_t firstToken = 0, lastToken = 0;  // [firstToken, lastToken)
  bool dropGap = false;                  // the first token's spaces fell at the break
  bool wrapped = false;                  // ended by wrapping, not by the paragraph's end
  double natural = 0;                    // its width as set, mm
};

// A glyph the text uses whose macro could not be read; kept out of line, away from the loop
// over the text's characters.
[[noreturn, gnu::noinline, gnu::cold]] void unreadable(char32_t cp, const Font::Glyph& g) {
  throw TypesetError("the glyph of " + describeCodePoint(cp) + " cannot be read: " + g.error);
}

void requireNumber(double value, double lowest, double highest, const char* what) {
  if (!std::isfinite(value) || value < lowest || value > highest)
    throw TypesetError(std::string(what) + " must be a number from " + std::to_string(lowest) +
                       " to " + std::to_string(highest));
}

}  // namespace

std::u32string_view plainForm(char32_t codePoint) {
  switch (codePoint) {
    case U'\u201E':  // „
    case U'\u201C':  // “
    case U'\u201D':  // ”
      return U"\"";
    case U'\u201A':  // ‚
    case U'\u2018':  // ‘
    case U'\u2019':  // ’
      return U"'";
    case U'\u2013':  // –
    case U'\u2014':  // —
      return U"-";
    case U'\u2026':  // …
      return U"...";
    case U'\u00A0':  // non-breaking space
      return U" ";
    default: return {};
  }
}

double unitForCapHeight(const Font& font, double capHeight, double penWidth) {
  const double units = font.capHeight();
  if (units <= 0) throw TypesetError("the font has no ink to measure a cap height by");
  if (!std::isfinite(capHeight) || !std::isfinite(penWidth) || capHeight <= penWidth)
    throw TypesetError("a cap height must be more than the stroke width");
  return (capHeight - penWidth) / units;
}

Typeset typesetText(const Font& font, std::string_view utf8, const Style& style) {
  Typeset result;
  typesetText(font, utf8, style, result);
  return result;
}

namespace {

// The working lists of one setting, kept from call to call on each thread so that setting
// text after text allocates nothing once they have grown; a list grown past kKeep entries
// (a very long text) is given back afterwards.
// A glyph and the place of its origin on the page before the page's offset, mm.
struct Placed {
  const Font::Glyph* glyph = nullptr;
  double x = 0, y = 0;
};

struct Scratch {
  std::vector<Char> chars;
  std::vector<Placed> placed;
  std::vector<size_t> paragraphEnds;
  std::vector<Token> tokens;
  std::vector<Line> lines;
  static constexpr size_t kKeep = size_t{1} << 16;
  void clear() {
    chars.clear();
    paragraphEnds.clear();
    tokens.clear();
    lines.clear();
  }
  void trim() {
    auto trimOne = [](auto& list) {
      if (list.capacity() > kKeep) std::decay_t<decltype(list)>().swap(list);
    };
    trimOne(chars);
    trimOne(placed);
    trimOne(paragraphEnds);
    trimOne(tokens);
    trimOne(lines);
  }
};

}  // namespace

void typesetText(const Font& font, std::string_view utf8, const Style& style, Typeset& result) {
  requireNumber(style.unit, 1e-6, 1e4, "the glyph unit (mm)");
  requireNumber(style.width, 0, 1e6, "the line width (mm)");
  requireNumber(style.lineSpacing, 0, 1e3, "the line spacing");
  requireNumber(style.letterSpacing, -1e4, 1e4, "the letter spacing (mm)");
  requireNumber(style.angle, -1e6, 1e6, "the angle (degrees)");
  requireNumber(style.penWidth, 0, 1e4, "the stroke width (mm)");
  requireNumber(style.margin, 0, 1e6, "the margin (mm)");

  thread_local Scratch scratch;
  scratch.clear();
  struct Trim {
    Scratch& s;
    ~Trim() { s.trim(); }
  } trim{scratch};
  result.missing.clear();
  result.ink = {};
  result.hasInk = false;
  result.lines = 0;
  const double unit = style.unit, spacing = style.letterSpacing;
  const Font::Glyph* question = font.find(U'?');
  std::unordered_set<char32_t> missingSeen;

  // ---- characters to glyphs ----
  std::vector<Char>& chars = scratch.chars;
  chars.reserve(utf8.size());
  std::vector<size_t>& paragraphEnds = scratch.paragraphEnds;  // where each paragraph ends
  size_t strokeCount = 0;
  auto push = [&](char32_t cp, const Font::Glyph* g, bool space) {
    Char c;
    c.space = space;
    if (g) {
      if (!g->error.empty()) unreadable(cp, *g);
      strokeCount += g->strokeCount;
      c.glyph = g;
      c.advanceX = g->advance.x * unit + spacing;
      c.advanceY = g->advance.y * unit;
    }
    chars.push_back(c);
  };
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char byte = static_cast<unsigned char>(utf8[i]);
    const char32_t read = byte < 0x80 ? (++i, char32_t{byte}) : decodeUtf8At(utf8, i);
    if (read == U'\r' || read == U'\n') {
      if (read == U'\r' && i < utf8.size() && utf8[i] == '\n') ++i;
      paragraphEnds.push_back(chars.size());
      continue;
    }
    const char32_t cp = read == U'\t' ? U' ' : read;
    const bool space = cp == U' ';
    if (const Font::Glyph* g = font.find(cp)) {
      push(cp, g, space);
      continue;
    }
    const std::u32string_view plain = plainForm(cp);
    if (!plain.empty() && std::all_of(plain.begin(), plain.end(),
                                      [&](char32_t p) { return font.find(p) != nullptr; })) {
      for (char32_t p : plain) push(p, font.find(p), space);
      continue;
    }
    if (missingSeen.insert(cp).second) result.missing.push_back(cp);
    push(U'?', question, space);
  }
  paragraphEnds.push_back(chars.size());

  // ---- paragraphs to lines ----
  std::vector<Token>& tokens = scratch.tokens;
  std::vector<Line>& lines = scratch.lines;
  auto sum = [&](size_t from, size_t to) {
    double w = 0;
    for (size_t k = from; k < to; ++k) w += chars[k].advanceX;
    return w;
  };
  size_t start = 0;
  for (size_t paragraph = 0; paragraph < paragraphEnds.size(); ++paragraph) {
    const size_t end = paragraphEnds[paragraph];
    const size_t firstToken = tokens.size();
    // Words and the spaces before them; spaces at the end draw nothing and are dropped.
    for (size_t k = start; k < end;) {
      Token t;
      t.gap = k;
      while (k < end && chars[k].space) ++k;
      t.word = k;
      while (k < end && !chars[k].space) ++k;
      t.end = k;
      if (t.word == t.end) break;
      // A word longer than the line: pieces that each fill a line, the first with its spaces.
      if (style.width > 0 && sum(t.word, t.end) - spacing > style.width + kSlack) {
        size_t from = t.word;
        while (from < t.end) {
          size_t to = from;
          double w = 0;
          while (to < t.end && w + chars[to].advanceX - spacing <= style.width + kSlack)
            w += chars[to++].advanceX;
          if (to == from) {
            throw TypesetError("a line of " + std::to_string(style.width) +
                               " mm is narrower than one of its characters (" +
                               std::to_string(chars[from].advanceX - spacing) + " mm wide)");
          }
          tokens.push_back({from == t.word ? t.gap : from, from, to});
          from = to;
        }
      } else {
        tokens.push_back(t);
      }
    }
    // Greedy lines.
    Line line{firstToken, firstToken, false, false, 0};
    double w = 0;  // the advances of the line so far
    auto close = [&](bool wrapped) {
      line.wrapped = wrapped;
      line.natural = line.lastToken > line.firstToken ? w - spacing : 0;
      lines.push_back(line);
    };
    for (size_t t = firstToken; t < tokens.size(); ++t) {
      const Token& token = tokens[t];
      const double gapW = sum(token.gap, token.word), wordW = sum(token.word, token.end);
      if (line.lastToken == line.firstToken) {
        w = (line.dropGap ? 0 : gapW) + wordW;
        line.lastToken = t + 1;
      } else if (style.width == 0 || w + gapW + wordW - spacing <= style.width + kSlack) {
        w += gapW + wordW;
        line.lastToken = t + 1;
      } else {
        close(true);
        line = Line{t, t + 1, true, false, 0};
        w = wordW;
      }
    }
    close(false);
    start = end;
  }

  // ---- lines to polylines ----
  double longest = 0;
  for (const Line& l : lines) longest = std::max(longest, l.natural);
  const double measure = style.width > 0 ? style.width : longest;
  const double align = style.align == Align::Left ? 0 : style.align == Align::Centre ? 0.5 : 1;
  const double pitch = font.lineHeight() * unit * style.lineSpacing;
  const double radians = style.angle * (3.14159265358979323846 / 180.0);
  const double cosA = style.angle == 0 ? 1 : std::cos(radians);
  const double sinA = style.angle == 0 ? 0 : std::sin(radians);
  auto turned = [&](double x, double y) {
    return PagePoint{x * cosA + y * sinA, -x * sinA + y * cosA};
  };
  const std::array<Rgb, 256>& vga = palette16();
  const std::vector<Font::Stroke>& strokes = font.strokes();
  const std::vector<GlyphPoint>& points = font.points();
  bool any = false;
  PageBox box;
  auto include = [&](const PagePoint& p, double grow) {
    if (!any) box = {p.x, p.y, p.x, p.y};
    box = {std::min(box.left, p.x - grow), std::min(box.top, p.y - grow),
           std::max(box.right, p.x + grow), std::max(box.bottom, p.y + grow)};
    any = true;
  };
  // Where each glyph goes, in drawing order: the page's offset is known only once every
  // glyph has a place, and the points are then written once, where they end.
  // Written through a pointer into a list that only grows: one entry at most per character.
  if (scratch.placed.size() < chars.size()) scratch.placed.resize(chars.size());
  Placed* const firstPlaced = scratch.placed.data();
  Placed* nextPlaced = firstPlaced;
  size_t pointCount = 0;
  for (size_t n = 0; n < lines.size(); ++n) {
    const Line& line = lines[n];
    const double top = static_cast<double>(n) * pitch;
    size_t gaps = 0;
    for (size_t t = line.firstToken + 1; t < line.lastToken; ++t)
      gaps += tokens[t].gap < tokens[t].word;
    double extra = 0;
    if (style.justify && line.wrapped && gaps > 0 && style.width > 0)
      extra = (style.width - line.natural) / static_cast<double>(gaps);
    double x = extra > 0 ? 0 : (measure - line.natural) * align, y = top;
    for (size_t t = line.firstToken; t < line.lastToken; ++t) {
      const Token& token = tokens[t];
      const size_t from = t == line.firstToken && line.dropGap ? token.word : token.gap;
      for (size_t k = from; k < token.end; ++k) {
        if (k == token.word && t > line.firstToken && token.gap < token.word) x += extra;
        const Char& c = chars[k];
        if (c.glyph && c.glyph->strokeCount > 0) {
          *nextPlaced++ = {c.glyph, x, y};
          pointCount += c.glyph->pointCount;
        }
        x += c.advanceX;
        y += c.advanceY;
      }
    }
  }
  const std::span<const Placed> placed(firstPlaced, nextPlaced);
  if (pointCount > kMaxPoints)
    throw TypesetError("the text makes more than " + std::to_string(kMaxPoints) +
                       " points: set a shorter one");
  // The box of the points as placed. Unturned, a glyph's points span its ink box moved to
  // its place: adding and scaling by a positive unit keep the order of coordinates, so the
  // extremes are the same numbers the points get. Turned, every point is looked at.
  constexpr double kHuge = 1e300;
  PagePoint low{kHuge, kHuge}, high{-kHuge, -kHuge};
  if (style.angle == 0) {
    for (const Placed& g : placed) {
      const UnitBox& b = *g.glyph->ink;
      low = {std::min(low.x, g.x + b.left * unit), std::min(low.y, g.y + b.top * unit)};
      high = {std::max(high.x, g.x + b.right * unit), std::max(high.y, g.y + b.bottom * unit)};
    }
  } else {
    for (const Placed& g : placed) {
      const Font::Stroke& first = strokes[g.glyph->firstStroke];
      const GlyphPoint* q = points.data() + first.first;
      for (uint32_t k = 0; k < g.glyph->pointCount; ++k) {
        const PagePoint p = turned(g.x + q[k].x * unit, g.y + q[k].y * unit);
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
      }
    }
  }
  result.lines = static_cast<int>(lines.size());
  const double half = style.penWidth / 2;
  if (!placed.empty()) {
    box = {low.x - half, low.y - half, high.x + half, high.y + half};
    any = true;
  }
  result.hasInk = any;
  const PageBox inkBox = box;
  // The lines' own box: the width they were set in, or, without ink, where they lie.
  if (style.width > 0 || !any) {
    const std::optional<UnitBox> fontInk = font.ink();
    const double top = fontInk ? fontInk->top * unit : 0;
    const double bottom = static_cast<double>(lines.size() - 1) * pitch +
                          (fontInk ? fontInk->bottom * unit : 8 * unit);
    for (const PagePoint& corner : {PagePoint{0, top}, PagePoint{measure, top},
                                    PagePoint{0, bottom}, PagePoint{measure, bottom}})
      include(turned(corner.x, corner.y), 0);
  }
  const double dx = style.margin - box.left, dy = style.margin - box.top;

  // The polylines of an earlier setting are reused, their points overwritten but not freed.
  Drawing& drawing = result.drawing;
  size_t used = 0;
  struct Count {
    Drawing& d;
    size_t& used;
    ~Count() { d.lines.resize(used); }
  } count{drawing, used};
  if (drawing.lines.size() < strokeCount) drawing.lines.reserve(strokeCount);
  // Each point as turned() places it, then moved by the page's offset: the same arithmetic
  // for every angle, with the turn's products left out where there is none.
  auto write = [&](auto turn) {
    for (const Placed& g : placed) {
      for (uint32_t s = g.glyph->firstStroke; s < g.glyph->firstStroke + g.glyph->strokeCount;
           ++s) {
        const Font::Stroke& stroke = strokes[s];
        if (used == drawing.lines.size()) drawing.lines.emplace_back();
        Polyline& line = drawing.lines[used++];
        line.colour = stroke.colour < 0 ? style.ink : vga[static_cast<size_t>(stroke.colour)];
        line.points.resize(stroke.count);
        PagePoint* out = line.points.data();
        const GlyphPoint* q = points.data() + stroke.first;
        for (uint32_t k = 0; k < stroke.count; ++k) {
          const PagePoint p = turn(g.x + q[k].x * unit, g.y + q[k].y * unit);
          out[k] = {p.x + dx, p.y + dy};
        }
      }
    }
  };
  if (style.angle == 0)
    write([](double x, double y) { return PagePoint{x, y}; });
  else
    write(turned);
  drawing.lines.resize(used);
  const PageBox& ink = result.hasInk ? inkBox : box;
  result.ink = {ink.left + dx, ink.top + dy, ink.right + dx, ink.bottom + dy};
  drawing.width = box.right - box.left + 2 * style.margin;
  drawing.height = box.bottom - box.top + 2 * style.margin;
  drawing.penWidth = style.penWidth;
  drawing.background = style.background;
}

}  // namespace vecfont::typeset
