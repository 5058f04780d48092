// PRINT, LOCATE, WIDTH, scrolling, console text in the graphics modes, INPUT$ and BEEP.
#include <gtest/gtest.h>

#include "vecfont/writers/png.h"
#include "vecfont/services/console_font.h"
#include "vecfont/services/machine.h"

#include "test_support.h"

namespace vecfont {
namespace {

using ::vecfont::testing::errorOf;

// Each test drives a fresh Machine through calls such as print, locate, screen and input, then
// checks the cell grid, the cursor, the framebuffer or the back end's record. locate counts rows
// and columns from 1, while row, cell and the cursor fields count from 0. The row helper cuts
// trailing blanks; on a blank row the search gives npos, which plus one wraps to 0, so the result
// is "". Back ends are declared before the Machine that points to them and so are destroyed after
// it.
std::string row(const Machine& m, int r) {
  std::string text;
  for (int c = 0; c < m.console().columns; ++c)
    text.push_back(char(m.console().cell(r, c).character));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Keeps the scripted key supply and adds a record of output. Bytes are appended, so text that
// arrives in several calls adds up to one string.
struct Recorder : ScriptedKeys {
  using ScriptedKeys::ScriptedKeys;
  std::string printedText;
  int beeps = 0;
  void printed(std::string_view bytes) override { printedText.append(bytes); }
  void beep() override { ++beeps; }
};

TEST(Console, PrintWritesAtTheCursorAndLineEndsMoveToTheNextRow) {
  Machine m;
  // With false no line end follows, so "c" continues at column 2 and completes "abc".
  m.print("ab", false);
  EXPECT_EQ(m.console().cursorColumn, 2);
  m.print("c");
  m.print("");
  // A lone \r and a lone \n each start a new row: d, e and f land in rows 2, 3 and 4.
  m.print("d\re\nf", false);
  EXPECT_EQ(row(m, 0), "abc");
  EXPECT_EQ(row(m, 1), "");
  EXPECT_EQ(row(m, 2), "d");
  EXPECT_EQ(row(m, 3), "e");
  EXPECT_EQ(row(m, 4), "f");
  EXPECT_EQ(m.console().cell(0, 0).attribute, 7);
  EXPECT_EQ(m.console().cursorRow, 4);
  EXPECT_EQ(m.console().cursorColumn, 1);
}

TEST(Console, LocateAndWrapAtTheLastColumn) {
  Machine m;
  // Zero-based this is row 2, column 78: x and y fill columns 78 and 79, and z wraps to row 3.
  m.locate(3, 79);
  m.print("xyz");
  EXPECT_EQ(row(m, 2), std::string(78, ' ') + "xy");
  EXPECT_EQ(row(m, 3), "z");
  EXPECT_EQ(m.console().cursorRow, 4);
  m.locate(10, 1);
  m.print(std::string(80, 'w'));  // fills the row exactly: one line end, not two
  EXPECT_EQ(m.console().cursorRow, 10);
  EXPECT_EQ(m.console().cursorColumn, 0);
}

TEST(Console, LocateOutsideTheGridAndWidthOtherThan80AreIllegal) {
  struct Case {
    // number is the expected error, 0 for a call that succeeds.
    int mode, row, column, number;
  };
  const Case cases[] = {
      {0, 1, 1, 0},
      {0, 25, 80, 0},
      {0, 0, 1, kIllegalFunctionCall},
      {0, 26, 1, kIllegalFunctionCall},
      {0, 1, 81, kIllegalFunctionCall},
      {12, 30, 80, 0},
      {12, 31, 1, kIllegalFunctionCall},
      {13, 25, 40, 0},
      {13, 1, 41, kIllegalFunctionCall},
  };
  for (const Case& c : cases) {
    Machine m;
    m.screen(c.mode);
    EXPECT_EQ(errorOf([&] { m.locate(c.row, c.column); }), c.number)
        << c.mode << ": " << c.row << "," << c.column;
  }
  Machine m;
  EXPECT_EQ(errorOf([&] { m.width(80); }), 0);
  EXPECT_EQ(errorOf([&] { m.width(40); }), kIllegalFunctionCall);
  m.screen(12);
  EXPECT_EQ(errorOf([&] { m.width(80); }), 0);
  EXPECT_EQ(m.console().rows, 30);
}

TEST(Console, TextScrollsWhenTheCursorPassesTheLastRow) {
  Machine m;
  m.print("first");
  m.print("second");
  // The line end after "last" passes row index 24, so the grid moves up by one: "first" drops out,
  // "second" reaches row 0 and "last" row 23.
  m.locate(25, 1);
  m.print("last");
  EXPECT_EQ(row(m, 0), "second");
  EXPECT_EQ(row(m, 23), "last");
  EXPECT_EQ(row(m, 24), "");
  EXPECT_EQ(m.console().cursorRow, 24);
}

TEST(Console, ScreenAndClsSetTheGridOfTheMode) {
  struct Case {
    int mode, rows, columns, cellHeight;
  };
  for (const Case& c : {Case{12, 30, 80, 16}, Case{13, 25, 40, 8}, Case{0, 25, 80, 16}}) {
    Machine m;
    m.print("text");
    // The mode 0 case goes through mode 12 first, so its second call leaves a graphics mode; the
    // others set the same mode twice.
    m.screen(c.mode == 0 ? 12 : c.mode);
    m.screen(c.mode);
    EXPECT_EQ(m.console().rows, c.rows);
    EXPECT_EQ(m.console().columns, c.columns);
    EXPECT_EQ(m.console().cellHeight, c.cellHeight);
    EXPECT_EQ(m.console().cells.size(), size_t(c.rows * c.columns));
    EXPECT_EQ(row(m, 0), "");
    m.locate(5, 5);
    m.print("x");
    m.cls();
    EXPECT_EQ(m.console().cursorRow, 0);
    EXPECT_EQ(m.console().cursorColumn, 0);
    EXPECT_EQ(row(m, 4), "");
  }
}

// Characters go into the framebuffer in colour 15 on 0, in the cell of the cursor.
TEST(Console, GraphicsModesDrawTheConsoleFont) {
  for (int mode : {12, 13}) {
    Machine m;
    m.screen(mode);
    const int height = mode == 12 ? 16 : 8;
    // The box puts colour 4 under the target cell, so clear glyph bits pass only if they are drawn
    // as 0.
    m.line(0, 0, 100, 40, 4, LineStyle::FilledBox);
    m.locate(2, 3);
    m.print("\x8E", false);  // Ä
    // One byte per pixel row, the highest bit leftmost. Column 3 starts at x = 2 * 8 = 16, and row
    // 2 at y = height.
    const uint8_t* glyph = consoleGlyph(0x8E, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(m.screenBuffer().at(16 + x, height + y), (glyph[y] & (0x80 >> x)) ? 15 : 0)
            << mode << ": " << x << "," << y;
    EXPECT_EQ(m.screenBuffer().at(15, height), 4);  // the cell beside is untouched
    EXPECT_EQ(row(m, 1), "  \x8E");
  }
}

TEST(Console, GraphicsModesScrollThePictureByOneCellRow) {
  Machine m;
  m.screen(13);
  // A cell row is 8 pixels high here, so y 199 moves to 191 and y 12 to 4.
  m.pset(100, 199, 9);
  m.pset(6, 12, 10);
  m.locate(25, 1);
  m.print("z");
  EXPECT_EQ(m.screenBuffer().at(100, 191), 9);
  EXPECT_EQ(m.screenBuffer().at(6, 4), 10);
  EXPECT_EQ(m.screenBuffer().at(6, 12), 0);
  // The uncovered bottom cell row must be cleared to 0.
  for (int y = 192; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(m.screenBuffer().at(x, y), 0) << x << "," << y;
  EXPECT_EQ(row(m, 23), "z");
}

TEST(Keyboard, ScriptedKeysThenFallbackOrEnd) {
  Recorder keys("ab\x1B");
  Machine m({.backend = &keys});
  m.print("prompt", false);
  EXPECT_EQ(m.input(1), "a");
  EXPECT_EQ(m.input(2), "b\x1B");
  // The script is used up, so the fallback answers, a blank unless set otherwise.
  EXPECT_EQ(m.input(1), " ");
  keys.fallback = 'q';
  EXPECT_EQ(m.input(1), "q");
  // One wait per character returned: 1 + 2 + 1 + 1.
  EXPECT_EQ(keys.waits(), 5u);
  EXPECT_EQ(row(m, 0), "prompt");  // nothing echoed
  EXPECT_EQ(m.console().cursorColumn, 6);
  EXPECT_EQ(errorOf([&] { m.input(0); }), kIllegalFunctionCall);

  // With true, a used-up script throws ProgramEnd instead of giving the fallback.
  Recorder ending("x", true);
  Machine e({.backend = &ending});
  EXPECT_EQ(e.input(1), "x");
  try {
    e.input(1);
    FAIL() << "no end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode(), 3);
  }
}

TEST(Keyboard, WithoutABackEndEveryKeyIsABlankAndBeepsAreSilent) {
  Machine m;
  EXPECT_EQ(m.input(3), "   ");
  m.beep();
}

TEST(Console, BackEndSeesPrintedBytesAndBeeps) {
  Recorder out;
  Machine m({.backend = &out});
  m.print("a\rb", false);
  m.print("c");
  m.beep();
  // The back end gets \r as \n, and the line end that print adds.
  EXPECT_EQ(out.printedText, "a\nbc\n");
  EXPECT_EQ(out.beeps, 1);
}

}  // namespace
}  // namespace vecfont
