// SVG fonts: every glyph drawn through DRAW with the segment log on, its lines joined into
// polylines and written as path data in font units.
#include "vecfont/fontkit/svgfont.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

#include "vecfont/services/cp437.h"
#include "vecfont/services/errors.h"

namespace vecfont::fontkit {

std::string xmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The loop has no step of its own: decodeUtf8 moves i past what it has read, well formed or not.
  for (size_t i = 0; i < text.size();) {
    // A malformed sequence: one replacement for its longest well-formed prefix.
    const char32_t c = decodeUtf8(text, i).value_or(0xFFFD);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      // Tab, line feed and carriage return have left through the cases above, so c < 0x20 catches
      // the controls that XML 1.0 cannot hold even as references.
      default: appendUtf8(out, c < 0x20 || c == 0xFFFE || c == 0xFFFF ? char32_t{0xFFFD} : c);
    }
  }
  return out;
}

std::string xmlName(std::string_view text) {
  std::string name;
  for (size_t i = 0; i < text.size();) {
    const std::optional<char32_t> c = decodeUtf8(text, i);
    // The test for ASCII comes first because isalnum is defined just for the values of an unsigned
    // char and EOF. A character of several bytes is decoded as one and so gives a single '_'.
    const bool kept = c && *c < 0x80 &&
                      (std::isalnum(static_cast<int>(*c)) || *c == '-' || *c == '.' || *c == '_');
    name.push_back(kept ? static_cast<char>(*c) : '_');
  }
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
    name.insert(0, name.empty() ? "font" : "font-");
  return name;
}

namespace {

// Where a glyph is drawn: far enough from the screen's edges that nothing needs clipping for
// the lines' ends to be known (the log holds them before clipping in any case).
constexpr int kStartX = 320, kStartY = 240;

// After a failure segments is empty and advance 0, whatever the macro had drawn before it.
struct Drawn {
  std::vector<Segment> segments;  // relative to the start, in glyph units
  int advance = 0;
  bool failed = false;
  bool stopped = false;  // failed for running over the work limit
};

// Each call builds a Machine of its own, so no drawing state passes from one glyph to the next;
// what the glyphs share is the budget.
Drawn drawGlyph(const std::string& macro, WorkBudget* budget) {
  Drawn d;
  // Declared before the machine, which reaches it through config.segmentLog, so that it outlives
  // it.
  std::vector<Segment> log;
  MachineConfig config;
  config.segmentLog = &log;
  config.workLimit = kSvgGlyphWorkLimit;
  config.budget = budget;
  Machine machine(config);
  machine.screen(12);
  try {
    GlyphPen pen(machine);
    pen.draw(kStartX, kStartY, macro, 4, 15, 0);
  } catch (const BasicError& error) {
    d.failed = true;
    d.stopped = error.number() == kWorkLimitExceeded;
    return d;
  }
  for (Segment s : log) {
    // A logged line from (320,240) to (324,232) becomes (0,0) to (4,-8); y still grows downwards
    // here.
    s.x0 -= kStartX, s.x1 -= kStartX, s.y0 -= kStartY, s.y1 -= kStartY;
    d.segments.push_back(s);
  }
  // The advance is where the macro leaves the pen, so a blank that draws no line still has a
  // width.
  d.advance = machine.graphics().penX - kStartX;
  return d;
}

}  // namespace

// Turns codes into characters, hands them to the overload below, and turns the lists it returns
// back into codes in place.
SvgFont exportSvgFont(const FontFile& font, const std::string& family, WorkBudget* budget) {
  std::vector<SvgFontEntry> entries;
  for (size_t code = 1; code < font.lines.size() && code < 256; ++code)
    entries.push_back({cp437ToUnicode(static_cast<uint8_t>(code)), "cp" + std::to_string(code),
                       font.lines[code]});
  SvgFont out = exportSvgFont(entries, family, budget);
  // Skipped glyphs by their code.
  for (int& c : out.skipped) c = unicodeToCp437(static_cast<char32_t>(c)).value_or(0);
  // The overload works by character, so the budget is told of overruns here, where the code is
  // known again.
  for (int& c : out.stopped) {
    c = unicodeToCp437(static_cast<char32_t>(c)).value_or(0);
    if (budget) budget->overran(c);
  }
  return out;
}

// Works in two passes: the glyphs are all drawn first, because baseline and em depend on the
// extents of all of them, and only then is a coordinate written.
SvgFont exportSvgFont(const std::vector<SvgFontEntry>& glyphs, const std::string& family,
                      WorkBudget* budget) {
  SvgFont out;
  std::map<char32_t, Drawn> drawn;
  std::map<char32_t, const SvgFontEntry*> entryOf;
  std::vector<char32_t> order;  // as given
  // Starting both at 0 counts the start row itself, so a font that draws no line gets baseline,
  // ascent and descent 0.
  int minY = 0, maxY = 0;
  std::optional<int> xFoot;
  for (const SvgFontEntry& entry : glyphs) {
    const std::string& line = entry.macro;
    const char32_t code = entry.character;
    // A character enters drawn only when its glyph succeeds, so a later entry for one that failed
    // is still tried.
    if (line.find_first_not_of(" \t") == std::string::npos || drawn.count(code)) continue;
    Drawn d = drawGlyph(line, budget);
    if (d.failed) {
      out.skipped.push_back(static_cast<int>(code));
      if (d.stopped) out.stopped.push_back(static_cast<int>(code));
      continue;
    }
    entryOf[code] = &entry;
    order.push_back(code);
    for (const auto& s : d.segments) {
      minY = std::min({minY, s.y0, s.y1});
      maxY = std::max({maxY, s.y0, s.y1});
      if (code == U'X') xFoot = std::max(xFoot.value_or(s.y0), std::max(s.y0, s.y1));
    }
    drawn[code] = std::move(d);
  }
  const int k = kSvgUnitsPerGlyphUnit;
  // With minY 0, the foot of 'X' at 8 and maxY 10, the baseline is 8, the ascent 800, the descent
  // 200 and the em 1000.
  out.baseline = xFoot.value_or(maxY);
  out.ascent = (out.baseline - minY) * k;
  out.descent = (maxY - out.baseline) * k;
  // Without the lower bound a font of no height would get an em of 0, which parseSvgFont refuses.
  out.unitsPerEm = std::max(out.ascent + out.descent, k);
  // The font's default advance: that of the blank, else the widest.
  int defaultAdvance = 0;
  if (drawn.count(U' ')) {
    defaultAdvance = drawn.at(U' ').advance;
  } else {
    for (const auto& [c, d] : drawn) defaultAdvance = std::max(defaultAdvance, d.advance);
  }
  auto X = [&](int x) { return std::to_string(x * k); };
  auto Y = [&](int y) { return std::to_string((out.baseline - y) * k); };
  std::string name = xmlEscape(family);
  std::string& t = out.text;
  t += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  t += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\">\n";
  t += "<defs>\n";
  t += "<font id=\"" + xmlName(family) + "\" horiz-adv-x=\"" + X(defaultAdvance) + "\">\n";
  t += "<font-face font-family=\"" + name + "\" units-per-em=\"" + std::to_string(out.unitsPerEm) +
       "\" ascent=\"" + std::to_string(out.ascent) + "\" descent=\"" + std::to_string(out.descent) +
       "\"";
  // An 'X' that drew no line leaves xFoot empty, and the attribute is then left out.
  if (xFoot && drawn.count(U'X')) {
    int top = out.baseline;
    for (const auto& s : drawn.at(U'X').segments) top = std::min({top, s.y0, s.y1});
    t += " cap-height=\"" + std::to_string((out.baseline - top) * k) + "\"";
  }
  t += "/>\n";
  t += "<missing-glyph horiz-adv-x=\"" + X(defaultAdvance) + "\"/>\n";
  // Follows order rather than drawn, whose keys are sorted by code point, to keep the caller's
  // sequence.
  for (const char32_t code : order) {
    const Drawn& d = drawn.at(code);
    std::string ch;
    appendUtf8(ch, code);
    t += "<glyph unicode=\"" + xmlEscape(ch) + "\" glyph-name=\"" + xmlEscape(entryOf[code]->name) +
         "\" horiz-adv-x=\"" + X(d.advance) + "\"";
    std::string path;
    std::optional<std::pair<int, int>> pen;
    // A new M is written where a line does not start at the last one's end. With the baseline at
    // 8, (0,8)-(4,0) and (4,0)-(8,8) give "M0 0 L400 800 L800 0".
    for (const auto& s : d.segments) {
      if (!pen || pen->first != s.x0 || pen->second != s.y0) {
        if (!path.empty()) path += ' ';
        path += "M" + X(s.x0) + " " + Y(s.y0);
      }
      path += " L" + X(s.x1) + " " + Y(s.y1);
      pen = {s.x1, s.y1};
    }
    if (!path.empty()) t += " d=\"" + path + "\"";
    t += "/>\n";
    ++out.glyphs;
  }
  t += "</font>\n</defs>\n</svg>\n";
  return out;
}

}  // namespace vecfont::fontkit
