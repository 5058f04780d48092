// The sheet of a font: all 256 codes in a grid of 8 rows by 32 columns on one screen.
#include <algorithm>
#include <array>
#include <cmath>

#include "vecfont/fontkit/glyphcheck_report.h"
#include "vecfont/fontkit/glyphcheck_sheet.h"

namespace vecfont::fontkit {

namespace {

// Digits of 3x5 pixels, one row a byte, the left pixel in bit 2.
constexpr std::array<std::array<uint8_t, 5>, 10> kDigits{{
    {7, 5, 5, 5, 7},  // 0
    {2, 6, 2, 2, 7},  // 1
    {7, 1, 7, 4, 7},  // 2
    {7, 1, 7, 1, 7},  // 3
    {5, 5, 7, 1, 1},  // 4
    {7, 4, 7, 1, 7},  // 5
    {7, 4, 7, 5, 7},  // 6
    {7, 1, 1, 1, 1},  // 7
    {7, 5, 7, 5, 7},  // 8
    {7, 5, 7, 1, 7},  // 9
}};
constexpr int kDigitWidth = 3, kDigitHeight = 5, kDigitPitch = 4;
constexpr int kLabelWidth = 3 * kDigitPitch - 1;  // three digits
constexpr int kLabelBand = kDigitHeight + 2;      // a label and the gap below it
constexpr int kGap = 3, kNarrowGap = 1;           // between neighbouring cells
constexpr int kMarkerBand = 2;                    // the advance marker under the glyphs
constexpr int kMargin = 2;
constexpr int kRowLabelBand = kLabelWidth + 4;  // row labels left of the grid

// A number in the 3x5 digits, drawn as lines: every run of two or more pixels down a column or
// along a row is one line, a pixel in no such run a dot. The pixels are those of the digits.
void drawNumber(Machine& machine, int x, int y, int number, int colour) {
  std::string digits = std::to_string(number);
  for (char d : digits) {
    const auto& rows = kDigits[static_cast<size_t>(d - '0')];
    const auto set = [&rows](int r, int c) {
      return r >= 0 && r < kDigitHeight && c >= 0 && c < kDigitWidth &&
             (rows[static_cast<size_t>(r)] & (4 >> c)) != 0;
    };
    std::array<std::array<bool, kDigitWidth>, kDigitHeight> drawn{};
    for (int c = 0; c < kDigitWidth; ++c)
      for (int r = 0; r < kDigitHeight; ++r) {
        if (!set(r, c) || set(r - 1, c)) continue;
        int end = r;
        while (set(end + 1, c)) ++end;
        if (end == r) continue;
        machine.line(x + c, y + r, x + c, y + end, colour);
        for (int k = r; k <= end; ++k) drawn[k][c] = true;
      }
    for (int r = 0; r < kDigitHeight; ++r)
      for (int c = 0; c < kDigitWidth; ++c) {
        if (!set(r, c) || set(r, c - 1)) continue;
        int end = c;
        while (set(r, end + 1)) ++end;
        if (end > c) {
          machine.line(x + c, y + r, x + end, y + r, colour);
        } else if (!drawn[r][c]) {
          machine.pset(x + c, y + r, colour);
        }
      }
    x += kDigitPitch;
  }
}

int floorDiv(int a, int b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
int ceilDiv(int a, int b) {
  return -floorDiv(-a, b);
}

// The cell contents in units at size 4, relative to the start: the ink of every sound glyph,
// the start itself and the advance. A faulty glyph (an absolute move, a scale) would make
// every cell as large as its own mistake, so it is left out.
std::array<int, 4> cellExtent(const FontReport& report) {
  std::array<int, 4> extent{0, 0, 0, 0};
  bool any = false;
  for (int pass = 0; pass < 2 && !any; ++pass) {
    for (const GlyphReport& g : report.glyphs) {
      if (g.code > 255 || !g.bbox || (pass == 0 && g.faulty())) continue;
      const auto& b = *g.bbox;
      int advance = g.advance ? (*g.advance)[0] : 0;
      extent = {std::min({extent[0], b[0], 0}), std::min({extent[1], b[1], 0}),
                std::max({extent[2], b[2], advance - 1}), std::max({extent[3], b[3], 0})};
      any = true;
    }
  }
  if (!any) extent = {0, 0, 5, 7};
  return extent;
}

struct Geometry {
  int width, height, titleHeight;
};

Geometry geometryOf(int mode) {
  return mode == 13 ? Geometry{320, 200, 8} : Geometry{640, 480, 16};
}

// The layout at one size with one label style, or nothing when it does not fit.
std::optional<SheetLayout> tryLayout(const std::array<int, 4>& extent, const Geometry& geo,
                                     int size, bool cellLabels, int gap) {
  int x0 = floorDiv(extent[0] * size, 4), y0 = floorDiv(extent[1] * size, 4);
  int x1 = ceilDiv((extent[2] + 1) * size, 4), y1 = ceilDiv((extent[3] + 1) * size, 4);
  int cellW = x1 - x0, cellH = y1 - y0;
  SheetLayout layout;
  layout.size = size;
  layout.cellLabels = cellLabels;
  layout.top = geo.titleHeight + 4;
  layout.left = kMargin;
  if (cellLabels) {
    layout.pitchX = std::max(cellW, kLabelWidth) + gap;
    layout.pitchY = kLabelBand + cellH + kMarkerBand + gap;
    layout.originY = kLabelBand - y0;
    layout.markerY = kLabelBand + cellH + 1;
  } else {
    layout.pitchX = std::max(cellW + gap, 2 * kDigitPitch + 1);
    layout.pitchY = std::max(cellH + kMarkerBand + gap, kDigitHeight + 2);
    layout.markerY = cellH + 1;
    layout.left += kRowLabelBand;
    layout.top += kLabelBand;
    layout.originY = -y0;
  }
  layout.originX = -x0;
  const int spare = geo.width - kMargin - (layout.left + 32 * layout.pitchX);
  if (spare < 0) return {};
  const int spareY = geo.height - kMargin - (layout.top + 8 * layout.pitchY);
  if (spareY < 0) return {};
  layout.left += spare / 2;
  // Room to spare keeps the rows apart, so that a marker is not read as the next row's.
  // Four text rows stay free for the summary under the grid.
  layout.pitchY += std::clamp((spareY - 4 * geo.titleHeight) / 8, 0, 6);
  return layout;
}

// Per label style, the roomy gap first, then the narrow one, before a smaller size is tried.
std::optional<SheetLayout> layoutAt(const std::array<int, 4>& extent, const Geometry& geo,
                                    int size) {
  for (bool cellLabels : {true, false})
    for (int gap : {kGap, kNarrowGap})
      if (auto layout = tryLayout(extent, geo, size, cellLabels, gap)) return layout;
  return {};
}

// What the sheet says under its grid, each line at most `columns` characters.
std::vector<std::string> summaryLines(const FontReport& report, size_t columns) {
  const FontSummary& s = report.summary;
  auto range = [](const std::optional<std::array<int, 2>>& r) {
    return r ? std::to_string((*r)[0]) + ".." + std::to_string((*r)[1]) : std::string("-");
  };
  std::vector<std::string> lines = {
      std::to_string(s.glyphs) + " glyphs in " + std::to_string(s.lines) + " lines, advance " +
          range(s.advance) + ", height " + range(s.height) + " (units at size 4)",
      "empty: " + (s.empty.empty() ? std::string("none") : codeRanges(s.empty)),
  };
  if (report.ok()) {
    lines.push_back("no errors, no rule breaks");
  } else {
    if (!s.errors.empty()) lines.push_back("errors: " + codeRanges(s.errors));
    if (!s.breaking.empty()) lines.push_back("rule breaks: " + codeRanges(s.breaking));
    if (report.loadError) lines.push_back("more than 257 lines: LOADFONT stops with error 9");
  }
  for (std::string& line : lines)
    if (line.size() > columns) line = line.substr(0, columns - 3) + "...";
  return lines;
}

}  // namespace

SheetLayout sheetLayout(const FontReport& report, const SheetOptions& options) {
  const Geometry geo = geometryOf(options.mode);
  const std::array<int, 4> extent = cellExtent(report);
  const std::string screen = std::to_string(geo.width) + "x" + std::to_string(geo.height);

  // Candidates from the largest down: multiples of 4 first (whole pixels per unit), then
  // the sizes below 4.
  int largest = options.size ? *options.size : 64;
  if (options.size) {
    if (auto layout = layoutAt(extent, geo, largest)) return *layout;
  }
  for (int size = largest / 4 * 4; size >= 4; size -= 4) {
    if (size == largest && options.size) continue;
    if (auto layout = layoutAt(extent, geo, size)) {
      if (options.size)
        layout->note = "size " + std::to_string(*options.size) + " does not fit " + screen +
                       "; drawn at size " + std::to_string(size);
      return *layout;
    }
  }
  for (int size = std::min(3, largest); size >= 1; --size) {
    if (size == largest && options.size) continue;
    if (auto layout = layoutAt(extent, geo, size)) {
      layout->note = "the glyphs fit " + screen + " only at size " + std::to_string(size);
      return *layout;
    }
  }
  // Even size 1 is too large: squeeze the pitch, and the cells overlap.
  SheetLayout layout;
  layout.size = 1;
  layout.cellLabels = false;
  layout.fits = false;
  layout.left = kMargin + kRowLabelBand;
  layout.top = geo.titleHeight + 4 + kLabelBand;
  layout.pitchX = (geo.width - kMargin - layout.left) / 32;
  layout.pitchY = (geo.height - kMargin - layout.top) / 8;
  layout.originX = -floorDiv(extent[0], 4);
  layout.originY = -floorDiv(extent[1], 4);
  layout.markerY = std::min(layout.pitchY - 1, layout.originY + ceilDiv(extent[3] + 1, 4));
  layout.note = "the glyphs are too large for " + screen + " even at size 1; cells overlap";
  return layout;
}

void drawSheet(Machine& machine, const FontFile& font, const FontReport& report,
               const SheetLayout& layout, int mode) {
  constexpr int kGlyphColour = 15, kMarkerColour = 8, kLabelColour = 7, kFaultColour = 12;
  machine.screen(mode);
  machine.cls();

  std::string title = report.file;
  if (auto slash = title.find_last_of('/'); slash != std::string::npos)
    title = title.substr(slash + 1);
  title += "  size " + std::to_string(layout.size);
  if (mode == 12) title += "  mode 12   grey: advance   red: error or rule break";
  const size_t columns = mode == 13 ? 40 : 80;
  if (title.size() > columns) title.resize(columns);
  machine.locate(1, 1);
  machine.print(title, false);

  if (!layout.cellLabels) {
    // Two-digit labels need 7 pixels and some room: narrow columns are labelled every
    // second or fourth one.
    int step = 1;
    while (step < 4 && step * layout.pitchX < 2 * kDigitPitch + 3) step *= 2;
    for (int column = 0; column < 32; column += step)
      drawNumber(machine, layout.left + column * layout.pitchX, layout.top - kLabelBand, column,
                 kLabelColour);
    for (int row = 0; row < 8; ++row)
      drawNumber(machine, layout.left - kRowLabelBand,
                 layout.top + row * layout.pitchY +
                     std::clamp(layout.originY - kDigitHeight, 0, layout.pitchY - kDigitHeight),
                 row * 32, kLabelColour);
  }

  // Each glyph is drawn on the sheet itself under a viewport of its cell, from the cell's
  // origin: the viewport clips it to its cell and keeps a fill out of the labels, and what it
  // draws stays lines (in the stroke log too). Its marker and label come after it, where a
  // sound glyph never reaches. A glyph that fails only at the sheet's size (its pen runs out of
  // range, or out of work) is shown at size 4 instead; a faulty one keeps what it drew.
  GlyphPen pen(machine);
  const Screen& screen = machine.screenBuffer();
  for (int code = 0; code < 256; ++code) {
    const int cellX = layout.left + (code % 32) * layout.pitchX;
    const int cellY = layout.top + (code / 32) * layout.pitchY;
    const int x = cellX + layout.originX, y = cellY + layout.originY;
    const GlyphReport* glyph =
        static_cast<size_t>(code) < report.glyphs.size() ? &report.glyphs[code] : nullptr;
    // Faulty by the report, or stopped here by the work budget.
    bool faulty = glyph && glyph->faulty();
    // The cell's pixels on the screen: one pitch wide and high, never off the screen.
    const int right = std::min(cellX + layout.pitchX, screen.width) - 1;
    const int bottom = std::min(cellY + layout.pitchY, screen.height) - 1;

    if (glyph && !glyph->empty && cellX >= 0 && cellY >= 0 && cellX <= right && cellY <= bottom) {
      const std::string& line = font.lines[static_cast<size_t>(code)];
      machine.view(cellX, cellY, right, bottom, -1, -1);
      const auto stopped = [&](const BasicError& error) {
        machine.noteOverrun(error, code);
        faulty |= error.number() == kWorkLimitExceeded;
      };
      try {
        pen.draw(x - cellX, y - cellY, line, layout.size, kGlyphColour, 0);
      } catch (const BasicError& error) {
        if (!faulty && layout.size != 4) {
          machine.view(cellX, cellY, right, bottom, 0, -1);  // what it drew goes
          try {
            pen.draw(x - cellX, y - cellY, line, 4, kGlyphColour, 0);
          } catch (const BasicError& again) {
            stopped(again);
          }
        } else {
          stopped(error);
        }
      }
      machine.view();
    }

    // The advance as a line under the cell, from the start to the next character's start,
    // cut at the cell's right edge.
    const int markerY = cellY + layout.markerY;
    const long long advance = glyph && glyph->advance
                                  ? static_cast<long long>((*glyph->advance)[0]) * layout.size / 4
                                  : 0;
    if (glyph) {
      int colour = faulty ? kFaultColour : kMarkerColour;
      const long long end = std::min<long long>(x + advance - 1, std::max(right, x));
      if (end > x)
        machine.line(x, markerY, static_cast<double>(end), markerY, colour);
      else
        machine.pset(x, markerY, colour);
    }
    if (layout.cellLabels)
      drawNumber(machine, cellX, cellY, code,
                 faulty  ? kFaultColour
                 : glyph ? kLabelColour
                         : kMarkerColour);
  }

  // The summary in console text below the grid, where there is room.
  const Console& console = machine.console();
  const int gridBottom = layout.top + 8 * layout.pitchY;
  int row = gridBottom / console.cellHeight + 2;  // 1-based, one text row of space
  for (const std::string& line : summaryLines(report, columns)) {
    if (row > console.rows) break;
    machine.locate(row++, 1);
    machine.print(line, false);
  }
}

}  // namespace vecfont::fontkit
