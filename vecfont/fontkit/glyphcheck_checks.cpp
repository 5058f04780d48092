// The font checks: scanning macros for forbidden commands and drawing each glyph on the
// machine.
#include "vecfont/fontkit/glyphcheck_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "vecfont/services/cp437.h"
#include "vecfont/toolbox/fontfile.h"

namespace vecfont::fontkit {

// ---- scanning for forbidden commands ----

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isSign(char c) {
  return c == '+' || c == '-';
}

// Walks a macro string token by token, the way the interpreter reads it. It does not
// validate: whatever the interpreter refuses shows up as a run-time error of the glyph.
struct MacroScanner {
  std::string_view s;
  size_t i = 0;

  void skipBlanks() {
    while (i < s.size() && isBlank(s[i])) ++i;
  }
  bool more() {
    skipBlanks();
    return i < s.size();
  }
  // A number: signs (blanks anywhere in between), then digits or "=" and a three-byte
  // variable reference; then an optional ";".
  void skipNumber() {
    while (i < s.size() && (isSign(s[i]) || isBlank(s[i]))) ++i;
    if (i < s.size() && s[i] == '=') {
      i = std::min(s.size(), i + 4);
    } else {
      while (i < s.size() && (isDigit(s[i]) || isBlank(s[i]))) ++i;
    }
    skipBlanks();
    if (i < s.size() && s[i] == ';') ++i;
  }
  void skipPair() {
    skipNumber();
    skipBlanks();
    if (i < s.size() && s[i] == ',') {
      ++i;
      skipNumber();
    }
  }
};

void addOnce(std::vector<std::string>& list, std::string_view item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.emplace_back(item);
}

}  // namespace

std::vector<std::string> forbiddenCommands(std::string_view macro) {
  std::vector<std::string> found;
  MacroScanner scan{macro};
  while (scan.more()) {
    char command = upper(macro[scan.i++]);
    switch (command) {
      case 'U':
      case 'D':
      case 'L':
      case 'R':
      case 'E':
      case 'F':
      case 'G':
      case 'H': scan.skipNumber(); break;
      case 'M': {
        scan.skipBlanks();
        bool relative = scan.i < macro.size() && isSign(macro[scan.i]);
        if (!relative) addOnce(found, "M");
        scan.skipPair();
        break;
      }
      case 'A':
        addOnce(found, "A");
        scan.skipNumber();
        break;
      case 'C':
        addOnce(found, "C");
        scan.skipNumber();
        break;
      case 'S':
        addOnce(found, "S");
        scan.skipNumber();
        break;
      case 'T':
        scan.skipBlanks();
        if (scan.i < macro.size() && upper(macro[scan.i]) == 'A') {
          ++scan.i;
          addOnce(found, "TA");
          scan.skipNumber();
        }
        break;
      case 'P': scan.skipPair(); break;
      case 'X':  // a string reference: three bytes that are no commands of this macro
        scan.skipBlanks();
        scan.i = std::min(macro.size(), scan.i + 3);
        break;
      default: break;  // B, N, ";" and stray bytes
    }
  }
  return found;
}

// ---- drawing ----

GlyphPen::GlyphPen(Machine& machine)
    : machine_(machine),
      sizeRef_(machine.varptr(size_)),
      colourRef_(machine.varptr(colour_)),
      angleRef_(machine.varptr(angle_)),
      sizeMacro_("s=" + sizeRef_),
      colourMacro_("c=" + colourRef_),
      angleMacro_("ta=" + angleRef_) {}

void GlyphPen::draw(int x, int y, std::string_view glyph, int size, int colour, int angle) {
  size_ = static_cast<int16_t>(size);
  colour_ = static_cast<int16_t>(colour);
  angle_ = static_cast<int16_t>(angle);
  machine_.pset(x, y, machine_.point(x, y));
  machine_.draw(sizeMacro_);
  machine_.draw(colourMacro_);
  machine_.draw(angleMacro_);
  machine_.draw(glyph);
}

namespace {

// Where a glyph drew on a screen that was blank: within the box of the lines it logged (on
// the screen), or anywhere when it may fill, as a fill can reach past its lines.
ClipRect drawnArea(const Screen& screen, const std::vector<Segment>& lines,
                   std::string_view glyph) {
  const ClipRect whole{0, 0, screen.width - 1, screen.height - 1};
  if (glyph.find_first_of("Pp") != std::string_view::npos) return whole;
  ClipRect box{screen.width, screen.height, -1, -1};
  for (const Segment& s : lines) {
    box.left = std::min({box.left, s.x0, s.x1});
    box.top = std::min({box.top, s.y0, s.y1});
    box.right = std::max({box.right, s.x0, s.x1});
    box.bottom = std::max({box.bottom, s.y0, s.y1});
  }
  return {std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, whole.right),
          std::min(box.bottom, whole.bottom)};
}

// Blanks what drawnArea says a glyph drew, as CLS would with everything else already blank;
// the state CLS resets is set anew before every glyph. The log starts empty again.
void clearDrawn(Machine& machine, std::vector<Segment>& lines, std::string_view glyph) {
  const ClipRect area = drawnArea(machine.screenBuffer(), lines, glyph);
  if (area.left <= area.right && area.top <= area.bottom)
    machine.line(area.left, area.top, area.right, area.bottom, 0, LineStyle::FilledBox);
  lines.clear();
}

// The box of all pixels that are not colour 0 within `area`, relative to (ox, oy); none if
// there are none.
std::optional<std::array<int, 4>> inkBox(const Machine& machine, const ClipRect& area, int ox,
                                         int oy) {
  const Screen& screen = machine.screenBuffer();
  if (screen.pixels.size() < static_cast<size_t>(screen.width) * screen.height) return {};
  if (area.left > area.right || area.top > area.bottom) return {};
  // Blank rows are passed over a whole row at a time.
  static constexpr std::array<uint8_t, 640> kBlankRow{};
  const int width = area.right - area.left + 1;
  const bool wholeRows = static_cast<size_t>(width) <= kBlankRow.size();
  int x0 = screen.width, y0 = screen.height, x1 = -1, y1 = -1;
  for (int y = area.top; y <= area.bottom; ++y) {
    auto row = screen.pixels.begin() + static_cast<ptrdiff_t>(y) * screen.width + area.left;
    auto rowEnd = row + width;
    if (wholeRows && std::memcmp(&*row, kBlankRow.data(), static_cast<size_t>(width)) == 0)
      continue;
    auto first = std::find_if(row, rowEnd, [](uint8_t p) { return p != 0; });
    if (first == rowEnd) continue;
    auto last = std::find_if(std::make_reverse_iterator(rowEnd), std::make_reverse_iterator(row),
                             [](uint8_t p) { return p != 0; });
    x0 = std::min(x0, area.left + static_cast<int>(first - row));
    x1 = std::max(x1, area.left + static_cast<int>(last.base() - row) - 1);
    y0 = std::min(y0, y);
    y1 = y;
  }
  if (x1 < 0) return {};
  return std::array<int, 4>{x0 - ox, y0 - oy, x1 - ox, y1 - oy};
}

RunError runError(const BasicError& error, std::string run) {
  return RunError{error.number(), error.message(), std::move(run)};
}

bool blankOnly(std::string_view line) {
  return std::all_of(line.begin(), line.end(), isBlank);
}

FontSummary summarize(const FontReport& report) {
  FontSummary s;
  s.lines = static_cast<int>(report.glyphs.size());
  for (const GlyphReport& g : report.glyphs) {
    if (g.empty) {
      s.empty.push_back(g.code);
      continue;
    }
    ++s.glyphs;
    if (g.error) s.errors.push_back(g.code);
    if (!g.breaks.empty()) s.breaking.push_back(g.code);
    if (g.advance) {
      int ax = (*g.advance)[0];
      if (!s.advance) s.advance = {ax, ax};
      (*s.advance)[0] = std::min((*s.advance)[0], ax);
      (*s.advance)[1] = std::max((*s.advance)[1], ax);
    }
    if (g.bbox) {
      const auto& b = *g.bbox;
      int h = b[3] - b[1] + 1;
      if (!s.height) s.height = {h, h};
      (*s.height)[0] = std::min((*s.height)[0], h);
      (*s.height)[1] = std::max((*s.height)[1], h);
      if (!s.bbox) s.bbox = b;
      auto& u = *s.bbox;
      u = {std::min(u[0], b[0]), std::min(u[1], b[1]), std::max(u[2], b[2]), std::max(u[3], b[3])};
    }
  }
  return s;
}

}  // namespace

bool FontReport::ok() const noexcept {
  if (loadError) return false;
  return std::none_of(glyphs.begin(), glyphs.end(),
                      [](const GlyphReport& g) { return g.faulty(); });
}

int exitCodeFor(const FontReport& report) {
  return report.ok() ? 0 : 1;
}

FontReport checkFont(const FontFile& font, std::optional<int> maxAdvance, uint64_t workLimit,
                     WorkBudget* budget) {
  FontReport report;
  report.file = font.name;
  report.loadError = font.loadError;
  report.maxAdvance = maxAdvance;

  // Starts well inside both screens, so that every glyph of a sane font is drawn whole.
  constexpr int kX12 = kCheckStart12[0], kY12 = kCheckStart12[1];
  constexpr int kX13 = kCheckStart13[0], kY13 = kCheckStart13[1];
  // Each screen logs its lines, so that only what a glyph drew is scanned and cleared.
  std::vector<Segment> lines12, lines13;
  Machine mode12({.segmentLog = &lines12, .workLimit = workLimit, .budget = budget}),
      mode13({.segmentLog = &lines13, .workLimit = workLimit, .budget = budget});
  mode12.screen(12);
  mode13.screen(13);
  GlyphPen pen12(mode12), pen13(mode13);

  struct TurnedRun {
    int angle;
    const char* name;
  };
  constexpr TurnedRun kTurned[] = {{90, "mode 12 size 4 turned 90"},
                                   {45, "mode 12 size 4 turned 45"}};

  for (size_t code = 0; code < font.lines.size(); ++code) {
    const std::string& line = font.lines[code];
    GlyphReport g;
    g.code = static_cast<int>(code);
    g.empty = blankOnly(line);
    g.lineFeeds = line.find('\n') != std::string::npos;
    g.breaks = forbiddenCommands(line);
    if (g.empty) {
      g.advance = std::array<int, 2>{0, 0};
    } else {
      try {
        pen12.draw(kX12, kY12, line, 4, 15, 0);
        g.advance =
            std::array<int, 2>{mode12.graphics().penX - kX12, mode12.graphics().penY - kY12};
        g.bbox = inkBox(mode12, drawnArea(mode12.screenBuffer(), lines12, line), kX12, kY12);
      } catch (const BasicError& error) {
        g.error = runError(error, "mode 12 size 4");
        mode12.noteOverrun(error, g.code);
      }
      clearDrawn(mode12, lines12, line);
      for (const TurnedRun& run : kTurned) {
        if (g.error) break;
        try {
          pen12.draw(kX12, kY12, line, 4, 15, run.angle);
        } catch (const BasicError& error) {
          g.error = runError(error, run.name);
          mode12.noteOverrun(error, g.code);
        }
        clearDrawn(mode12, lines12, line);
      }
      if (!g.error) {
        try {
          pen13.draw(kX13, kY13, line, 4, 15, 0);
        } catch (const BasicError& error) {
          g.error = runError(error, "mode 13 size 4");
          mode13.noteOverrun(error, g.code);
        }
        clearDrawn(mode13, lines13, line);
      }
    }
    if (g.advance && (*g.advance)[1] != 0) addOnce(g.breaks, kBreakOffLine);
    if (g.advance && maxAdvance && (*g.advance)[0] > *maxAdvance) addOnce(g.breaks, kBreakTooWide);
    report.glyphs.push_back(std::move(g));
  }
  report.summary = summarize(report);
  return report;
}

}  // namespace vecfont::fontkit
