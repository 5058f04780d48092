// PRINT, LOCATE, WIDTH, INPUT$ and BEEP: the text cells, the cursor, scrolling, and the
// characters drawn into the framebuffer in the graphics modes.
#include <algorithm>
#include <cstring>

#include "vecfont/services/console_font.h"
#include "vecfont/services/machine.h"
#include "vecfont/services/strokes.h"

namespace vecfont {

namespace {

// The colours of console text in a graphics mode, and the attribute of the text screen.
constexpr uint8_t kGraphicsForeground = 15, kGraphicsBackground = 0;
constexpr uint8_t kTextAttribute = 7;

bool graphicsMode(const Screen& screen) {
  return screen.mode != 0 && screen.width > 0 &&
         screen.pixels.size() == static_cast<size_t>(screen.width) * screen.height;
}

// A line end: the cursor to the start of the next row; past the last row everything moves up
// one row (in a graphics mode the framebuffer by one cell height) and the last row is blank.
void nextLine(Console& c, Screen& screen, StrokeLog* log) {
  c.cursorColumn = 0;
  if (c.cursorRow + 1 < c.rows) {
    ++c.cursorRow;
    return;
  }
  const auto columns = static_cast<size_t>(c.columns);
  std::copy(c.cells.begin() + static_cast<std::ptrdiff_t>(columns), c.cells.end(), c.cells.begin());
  const TextCell blank{' ', screen.mode == 0 ? kTextAttribute : kGraphicsForeground};
  std::fill(c.cells.end() - static_cast<std::ptrdiff_t>(columns), c.cells.end(), blank);
  if (graphicsMode(screen)) {
    const size_t band = static_cast<size_t>(c.cellHeight) * screen.width;
    const size_t used = std::min(screen.pixels.size(), band * c.rows);
    if (used > band) {
      std::memmove(screen.pixels.data(), screen.pixels.data() + band, used - band);
      std::fill(screen.pixels.begin() + static_cast<std::ptrdiff_t>(used - band),
                screen.pixels.begin() + static_cast<std::ptrdiff_t>(used), kGraphicsBackground);
      if (log)
        log->scroll(c.cellHeight, static_cast<int>(used / screen.width), kGraphicsBackground);
    }
  }
}

// One character at the cursor: into the cells (the picture in mode 0, a record of the text in
// the graphics modes) and, in a graphics mode, into the framebuffer, colour 15 on 0. A cursor
// past the last column first moves to the next line.
void putCharacter(Console& c, Screen& screen, uint8_t character, StrokeLog* log) {
  if (c.cursorColumn >= c.columns) nextLine(c, screen, log);
  TextCell& cell = c.cells[static_cast<size_t>(c.cursorRow) * c.columns + c.cursorColumn];
  cell.character = character;
  if (graphicsMode(screen)) {
    cell.attribute = kGraphicsForeground;
    const uint8_t* glyph = consoleGlyph(character, c.cellHeight);
    const int left = c.cursorColumn * c.cellWidth, top = c.cursorRow * c.cellHeight;
    if (left + c.cellWidth <= screen.width && top + c.cellHeight <= screen.height) {
      for (int y = 0; y < c.cellHeight; ++y) {
        uint8_t* out = &screen.pixels[static_cast<size_t>(top + y) * screen.width + left];
        for (int x = 0; x < c.cellWidth; ++x)
          out[x] = (glyph[y] & (0x80 >> x)) ? kGraphicsForeground : kGraphicsBackground;
      }
      if (log)
        log->character(left, top, character, c.cellWidth, c.cellHeight, kGraphicsForeground,
                       kGraphicsBackground);
    }
  } else {
    cell.attribute = kTextAttribute;
  }
  ++c.cursorColumn;
}

}  // namespace

void Machine::resetConsole() {
  Console& c = console_;
  c.cellWidth = 8;
  switch (screen_.mode) {
    case 12: c.rows = 30, c.columns = 80, c.cellHeight = 16; break;
    case 13: c.rows = 25, c.columns = 40, c.cellHeight = 8; break;
    case kCanvasMode:  // as many 8x16 cells as fit, at least one
      c.rows = std::max(1, screen_.height / 16), c.columns = std::max(1, screen_.width / 8);
      c.cellHeight = 16;
      break;
    default: c.rows = 25, c.columns = 80, c.cellHeight = 16; break;
  }
  c.cursorRow = c.cursorColumn = 0;
  const uint8_t attribute = screen_.mode == 0 ? kTextAttribute : kGraphicsForeground;
  // Every cell blank: the first set, then copied onto twice as many cells each time (a screen
  // is cleared at every CLS, and cell by cell that costs more than the rest of a CLS).
  const size_t cells = static_cast<size_t>(c.rows) * c.columns;
  c.cells.resize(cells);
  c.cells[0] = TextCell{' ', attribute};
  for (size_t done = 1; done < cells; done *= 2)
    std::memcpy(c.cells.data() + done, c.cells.data(),
                std::min(done, cells - done) * sizeof(TextCell));
}

void Machine::print(std::string_view text, bool lineEnd) {
  Backend* out = backend();
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte == '\r' || byte == '\n') {  // either one ends the line
      if (out) {
        out->printed(text.substr(start, i - start));
        out->printed("\n");
      }
      start = i + 1;
      nextLine(console_, screen_, config_.strokeLog);
    } else {
      putCharacter(console_, screen_, byte, config_.strokeLog);
    }
  }
  if (lineEnd) nextLine(console_, screen_, config_.strokeLog);
  if (out) {
    out->printed(text.substr(start));
    if (lineEnd) out->printed("\n");
    if (screen_.mode != 0) out->drawn(*this);
  }
}

void Machine::locate(int row, int column) {
  if (row < 1 || row > console_.rows || column < 1 || column > console_.columns)
    raiseError(kIllegalFunctionCall, "LOCATE");
  console_.cursorRow = row - 1;
  console_.cursorColumn = column - 1;
}

void Machine::width(int columns) {
  // Every mode here keeps its own column count; 80 is what modes 0 and 12 have.
  if (columns != 80 || console_.columns != 80) raiseError(kIllegalFunctionCall, "WIDTH");
}

std::string Machine::input(int count) {
  if (count < 1 || count > 32767) raiseError(kIllegalFunctionCall, "INPUT$");
  std::string keys;
  keys.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    keys.push_back(static_cast<char>(backend() ? backend()->readKey(*this) : ' '));
  return keys;
}

void Machine::beep() {
  if (backend()) backend()->beep();
}

uint8_t ScriptedKeys::readKey(const Machine&) {
  ++waits_;
  if (next_ < keys_.size()) return static_cast<uint8_t>(keys_[next_++]);
  if (endWhenEmpty_) throw ProgramEnd(3);
  return fallback;
}

}  // namespace vecfont
