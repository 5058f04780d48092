// The sheet of a font: all 256 codes in a grid of 8 rows by 32 columns on one screen.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "vecfont/fontkit/fontsource.h"
#include "vecfont/fontkit/glyphcheck_report.h"
#include "vecfont/fontkit/glyphcheck_sheet.h"
#include "vecfont/fontkit/registry.h"
#include "vecfont/services/screen.h"

namespace vecfont::fontkit {

namespace {

// Digits of 3x5 pixels, one row a byte, the left pixel in bit 2; then the hex digits, U and +
// of the code point labels.
constexpr std::string_view kLabelCharacters = "0123456789ABCDEFU+";
constexpr std::array<std::array<uint8_t, 5>, kLabelCharacters.size()> kDigits{{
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
    {2, 5, 7, 5, 5},  // A
    {6, 5, 6, 5, 6},  // B
    {3, 4, 4, 4, 3},  // C
    {6, 5, 5, 5, 6},  // D
    {7, 4, 6, 4, 7},  // E
    {7, 4, 6, 4, 4},  // F
    {5, 5, 5, 5, 7},  // U
    {0, 2, 7, 2, 0},  // +
}};
constexpr int kDigitWidth = 3, kDigitHeight = 5, kDigitPitch = 4;
constexpr int kLabelWidth = 3 * kDigitPitch - 1;  // three digits
constexpr int kLabelBand = kDigitHeight + 2;      // a label and the gap below it
constexpr int kGap = 3, kNarrowGap = 1;           // between neighbouring cells
constexpr int kMarkerBand = 2;                    // the advance marker under the glyphs
constexpr int kMargin = 2;
constexpr int kRowLabelBand = kLabelWidth + 4;  // row labels left of the grid

// A label in the 3x5 characters, drawn as lines: every run of two or more pixels down a column
// or along a row is one line, a pixel in no such run a dot. The pixels are those of the
// characters; one outside kLabelCharacters leaves a blank.
void drawLabel(Machine& machine, int x, int y, std::string_view label, int colour) {
  for (char d : label) {
    const size_t index = kLabelCharacters.find(d);
    if (index == std::string_view::npos) {
      x += kDigitPitch;
      continue;
    }
    const auto& rows = kDigits[index];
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

void drawNumber(Machine& machine, int x, int y, int number, int colour) {
  drawLabel(machine, x, y, std::to_string(number), colour);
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
// Only codes 0-255 count: a 257th line of a .VEC is no glyph.
std::array<int, 4> cellExtent(const std::vector<GlyphReport>& glyphs) {
  std::array<int, 4> extent{0, 0, 0, 0};
  bool any = false;
  for (int pass = 0; pass < 2 && !any; ++pass) {
    for (const GlyphReport& g : glyphs) {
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

// One cell of a sheet: pixels of the screen, and where its glyph starts and its marker lies.
struct CellBox {
  int x, y, width, height;
};
struct CellPlaces {
  int originX, originY, markerY;
};

// Draws a glyph in its cell under a viewport of the cell, from the cell's origin: the viewport
// clips it to its cell and keeps a fill out of the labels, and what it draws stays lines (in
// the stroke log too). Its marker comes after it, where a sound glyph never reaches: the
// advance as a line from the start to the next character's start, cut at the cell's right
// edge (grey, red for a faulty glyph). A glyph that fails only at `size` (its pen runs out of
// range, or out of work) is shown at size 4 instead; a faulty one keeps what it drew. No
// report: a code the font does not define, nothing drawn. Returns whether the machine's work
// limit stopped the glyph (then marked as faulty, and noted in its budget under `code` when
// that is 0 or more).
bool drawCell(Machine& machine, GlyphPen& pen, CellBox cell, CellPlaces at, int size,
              std::string_view line, const GlyphReport* glyph, int code = -1) {
  constexpr int kGlyphColour = 15, kMarkerColour = 8, kFaultColour = 12;
  const Screen& screen = machine.screenBuffer();
  const int cellX = cell.x, cellY = cell.y;
  const int x = cellX + at.originX, y = cellY + at.originY;
  bool faulty = glyph && glyph->faulty(), stopped = false;
  const auto failed = [&](const BasicError& error) {
    if (error.number() != kWorkLimitExceeded) return;
    if (code >= 0) machine.noteOverrun(error, code);
    faulty = stopped = true;
  };
  // The cell's pixels on the screen: one pitch wide and high, never off the screen.
  const int right = std::min(cellX + cell.width, screen.width) - 1;
  const int bottom = std::min(cellY + cell.height, screen.height) - 1;

  if (glyph && !glyph->empty && cellX >= 0 && cellY >= 0 && cellX <= right && cellY <= bottom) {
    machine.view(cellX, cellY, right, bottom, -1, -1);
    try {
      pen.draw(x - cellX, y - cellY, line, size, kGlyphColour, 0);
    } catch (const BasicError& error) {
      if (!faulty && size != 4) {
        machine.view(cellX, cellY, right, bottom, 0, -1);  // what it drew goes
        try {
          pen.draw(x - cellX, y - cellY, line, 4, kGlyphColour, 0);
        } catch (const BasicError& again) {
          failed(again);
        }
      } else {
        failed(error);
      }
    }
    machine.view();
  }

  const int markerY = cellY + at.markerY;
  const long long advance =
      glyph && glyph->advance ? static_cast<long long>((*glyph->advance)[0]) * size / 4 : 0;
  if (glyph) {
    int colour = faulty ? kFaultColour : kMarkerColour;
    const long long end = std::min<long long>(x + advance - 1, std::max(right, x));
    if (end > x)
      machine.line(x, markerY, static_cast<double>(end), markerY, colour);
    else
      machine.pset(x, markerY, colour);
  }
  return stopped;
}

}  // namespace

SheetLayout sheetLayout(const FontReport& report, const SheetOptions& options) {
  const Geometry geo = geometryOf(options.mode);
  const std::array<int, 4> extent = cellExtent(report.glyphs);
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
  constexpr int kMarkerColour = 8, kLabelColour = 7, kFaultColour = 12;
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

  // Each glyph is drawn on the sheet itself under a viewport of its cell (see drawCell).
  GlyphPen pen(machine);
  for (int code = 0; code < 256; ++code) {
    const int cellX = layout.left + (code % 32) * layout.pitchX;
    const int cellY = layout.top + (code / 32) * layout.pitchY;
    const GlyphReport* glyph =
        static_cast<size_t>(code) < report.glyphs.size() ? &report.glyphs[code] : nullptr;
    // Faulty by the report, or stopped here by the work budget.
    const bool faulty = drawCell(machine, pen, {cellX, cellY, layout.pitchX, layout.pitchY},
                                 {layout.originX, layout.originY, layout.markerY}, layout.size,
                                 glyph && static_cast<size_t>(code) < font.lines.size()
                                     ? std::string_view(font.lines[static_cast<size_t>(code)])
                                     : std::string_view(),
                                 glyph, code) ||
                        (glyph && glyph->faulty());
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

// ---- the sheet of every glyph ----

namespace {

constexpr int kSheetGap = 6;         // between neighbouring cells of a glyph sheet
constexpr int kSheetMargin = 8;      // round the canvas
constexpr int kTextRow = 16;         // a console text row on a canvas
constexpr int kSheetMinWidth = 320;  // room for the title and summary of a small font

// The glyphs' middle ink height, glyph units: the cap height of a font without capitals.
std::optional<int> middleHeight(const std::vector<GlyphReport>& checks) {
  std::vector<int> heights;
  for (const GlyphReport& g : checks)
    if (g.bbox && !g.faulty()) heights.push_back((*g.bbox)[3] - (*g.bbox)[1]);
  if (heights.empty()) return {};
  std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
  return heights[heights.size() / 2];
}

// The smallest size at which `cap` units are kSheetCapPixels or more.
int legibleSize(int cap) {
  if (cap <= 0) return 4;
  const int needed = (4 * kSheetCapPixels + cap - 1) / cap;
  return needed <= 4 ? needed : std::min(255, (needed + 3) / 4 * 4);
}

// The grid of `sheet` at its size: cells, canvas and how many glyphs it shows.
void layOut(GlyphSheet& sheet, const std::array<int, 4>& extent, std::size_t labelChars) {
  const int size = sheet.size;
  const int x0 = floorDiv(extent[0] * size, 4), y0 = floorDiv(extent[1] * size, 4);
  const int x1 = ceilDiv((extent[2] + 1) * size, 4), y1 = ceilDiv((extent[3] + 1) * size, 4);
  const int labelWidth = static_cast<int>(labelChars) * kDigitPitch - 1;
  sheet.pitchX = std::max(x1 - x0, labelWidth) + kSheetGap;
  sheet.pitchY = kLabelBand + (y1 - y0) + kMarkerBand + kSheetGap;
  sheet.originX = -x0;
  sheet.originY = kLabelBand - y0;
  sheet.markerY = kLabelBand + (y1 - y0) + 1;
  const int count = static_cast<int>(sheet.glyphs.size());
  sheet.columns = std::clamp(count, 1, kSheetColumns);
  while (sheet.columns > 1 && 2 * kSheetMargin + sheet.columns * sheet.pitchX > kCanvasMaxSide)
    --sheet.columns;
  sheet.left = kSheetMargin;
  sheet.top = kTextRow + kSheetMargin;
  sheet.width = std::min(kCanvasMaxSide,
                         std::max(kSheetMinWidth, 2 * kSheetMargin + sheet.columns * sheet.pitchX));
  // Below the grid: a free text row, the summary, a row for a note and the margin.
  const int below = (2 + static_cast<int>(sheet.summary.size())) * kTextRow + kSheetMargin;
  const long maxHeight = std::min<long>(kCanvasMaxSide, kCanvasMaxPixels / sheet.width);
  const int rows = (count + sheet.columns - 1) / sheet.columns;
  const long roomRows = std::max<long>(0, (maxHeight - sheet.top - below) / sheet.pitchY);
  const int shownRows = static_cast<int>(std::min<long>(rows, roomRows));
  sheet.shown = std::min<std::size_t>(sheet.glyphs.size(),
                                      static_cast<std::size_t>(shownRows) * sheet.columns);
  // The text rows start at a multiple of 16 pixels: the grid ends on one.
  const int gridBottom = sheet.top + shownRows * sheet.pitchY;
  sheet.height = static_cast<int>(
      std::min<long>(maxHeight, (gridBottom + kTextRow - 1) / kTextRow * kTextRow + below));
}

std::string labelList(const GlyphSheet& sheet, const std::vector<std::size_t>& which) {
  std::string out;
  for (std::size_t k = 0; k < which.size(); ++k) {
    if (k == 8) return out + " and " + std::to_string(which.size() - 8) + " more";
    out += (k ? ", " : "") + sheet.glyphs[which[k]].label;
  }
  return out;
}

std::vector<std::string> glyphSummary(const GlyphSheet& sheet) {
  std::vector<std::size_t> errors, breaking;
  std::optional<std::array<int, 2>> advance;
  for (std::size_t k = 0; k < sheet.checks.size(); ++k) {
    const GlyphReport& g = sheet.checks[k];
    if (g.error) errors.push_back(k);
    if (!g.breaks.empty()) breaking.push_back(k);
    if (g.advance && !g.faulty()) {
      const int a = (*g.advance)[0];
      advance = advance ? std::array<int, 2>{std::min((*advance)[0], a), std::max((*advance)[1], a)}
                        : std::array<int, 2>{a, a};
    }
  }
  std::string first = std::to_string(sheet.glyphs.size()) + " glyphs";
  const int d = sheet.divisor;
  if (advance && d == 1)
    first += ", advance " + std::to_string((*advance)[0]) + ".." + std::to_string((*advance)[1]) +
             " units";
  first += sheet.capHeight ? ", cap height " + std::to_string(*sheet.capHeight) + " units (" +
                                 std::to_string(*sheet.capPixels()) + " px at size " +
                                 std::to_string(sheet.size) + ")"
                           : std::string(", no capitals");
  if (d > 1) first += ", drawn at 1/" + std::to_string(d) + " of the font's units";
  std::vector<std::string> lines{first};
  if (errors.empty() && breaking.empty()) lines.push_back("no errors, no rule breaks");
  if (!errors.empty()) lines.push_back("errors: " + labelList(sheet, errors));
  if (!breaking.empty()) lines.push_back("rule breaks: " + labelList(sheet, breaking));
  return lines;
}

}  // namespace

std::optional<int> GlyphSheet::capPixels() const {
  if (!capHeight) return {};
  return static_cast<int>(static_cast<long long>(*capHeight) * size / (4LL * divisor));
}

bool GlyphSheet::ok() const noexcept {
  return std::none_of(checks.begin(), checks.end(),
                      [](const GlyphReport& g) { return g.faulty(); });
}

std::string codePointLabel(char32_t code) {
  return glyphName(code);
}

GlyphSheet glyphSheet(std::string title, std::vector<SheetGlyph> glyphs,
                      std::optional<int> capHeight, std::optional<int> size, uint64_t workLimit,
                      int divisor, WorkBudget* budget) {
  GlyphSheet sheet;
  sheet.divisor = std::max(1, divisor);
  sheet.title = std::move(title);
  sheet.glyphs = std::move(glyphs);
  // Measured as checkFont measures a font, 256 glyphs a run: the first code of a run is as any
  // other (no 257th line).
  for (std::size_t first = 0; first < sheet.glyphs.size(); first += 256) {
    FontFile part;
    part.name = sheet.title;
    for (std::size_t k = first; k < std::min(sheet.glyphs.size(), first + 256); ++k)
      part.lines.push_back(sheet.glyphs[k].macro);
    FontReport report = checkFont(part, std::nullopt, workLimit, budget);
    for (GlyphReport& g : report.glyphs) {
      g.code = 0;  // all count for the cells
      sheet.checks.push_back(std::move(g));
    }
  }
  const std::array<int, 4> extent = cellExtent(sheet.checks);
  for (std::size_t k = 0; k < sheet.checks.size(); ++k) sheet.checks[k].code = static_cast<int>(k);

  sheet.capHeight = capHeight;
  const std::optional<int> cap =
      capHeight ? std::optional<int>(*capHeight / sheet.divisor) : middleHeight(sheet.checks);
  sheet.size = size ? std::clamp(*size, 1, 255) : legibleSize(cap.value_or(0));
  std::size_t labelChars = 1;
  for (const SheetGlyph& g : sheet.glyphs) labelChars = std::max(labelChars, g.label.size());
  sheet.summary = glyphSummary(sheet);
  layOut(sheet, extent, labelChars);
  // Too large for the largest canvas: smaller sizes, then the rows that fit.
  while (sheet.shown < sheet.glyphs.size() && sheet.size > 1) {
    sheet.size = sheet.size > 4 ? sheet.size - 4 : sheet.size - 1;
    layOut(sheet, extent, labelChars);
  }
  const int asked = size ? *size : legibleSize(cap.value_or(0));
  if (sheet.size != asked)
    sheet.note = "size " + std::to_string(asked) + " makes a sheet larger than a canvas holds; " +
                 "drawn at size " + std::to_string(sheet.size);
  if (sheet.shown < sheet.glyphs.size())
    sheet.note = "the sheet holds " + std::to_string(sheet.shown) + " of the " +
                 std::to_string(sheet.glyphs.size()) + " glyphs even at size 1; from " +
                 sheet.glyphs[sheet.shown].label + " on they are left out";
  sheet.summary = glyphSummary(sheet);  // the cap height in pixels at the size drawn
  if (!sheet.note.empty()) sheet.summary.push_back(sheet.note);
  return sheet;
}

GlyphSheet glyphSheet(const LoadedFont& font, std::optional<int> size) {
  std::vector<SheetGlyph> glyphs;
  glyphs.reserve(font.glyphs.size());
  for (const auto& [code, macro] : font.glyphs) glyphs.push_back({codePointLabel(code), macro});
  std::string title = font.path.filename().string();
  return glyphSheet(std::move(title), std::move(glyphs), font.capHeight, size);
}

void drawGlyphSheet(Machine& machine, const GlyphSheet& sheet) {
  constexpr int kMarkerColour = 8, kLabelColour = 7, kFaultColour = 12;
  machine.canvas(sheet.width, sheet.height);
  const std::size_t columns = static_cast<std::size_t>(machine.console().columns);
  const auto fit = [columns](std::string line) {
    if (line.size() > columns) line = line.substr(0, columns > 3 ? columns - 3 : 0) + "...";
    return line;
  };
  machine.locate(1, 1);
  machine.print(fit(sheet.title + "  size " + std::to_string(sheet.size) +
                    "  grey: advance   red: error or rule break"),
                false);

  GlyphPen pen(machine);
  for (std::size_t k = 0; k < sheet.shown; ++k) {
    const int cellX = sheet.left + static_cast<int>(k) % sheet.columns * sheet.pitchX;
    const int cellY = sheet.top + static_cast<int>(k) / sheet.columns * sheet.pitchY;
    const GlyphReport& glyph = sheet.checks[k];
    drawCell(machine, pen, {cellX, cellY, sheet.pitchX, sheet.pitchY},
             {sheet.originX, sheet.originY, sheet.markerY}, sheet.size, sheet.glyphs[k].macro,
             &glyph);
    drawLabel(machine, cellX, cellY, sheet.glyphs[k].label,
              glyph.faulty() ? kFaultColour
              : glyph.empty  ? kMarkerColour
                             : kLabelColour);
  }

  const int rows = static_cast<int>((sheet.shown + sheet.columns - 1) / sheet.columns);
  const int gridBottom = sheet.top + rows * sheet.pitchY;
  int row = (gridBottom + kTextRow - 1) / kTextRow + 2;  // 1-based, one text row of space
  for (const std::string& line : sheet.summary) {
    if (row > machine.console().rows) break;
    machine.locate(row++, 1);
    machine.print(fit(line), false);
  }
}

}  // namespace vecfont::fontkit
