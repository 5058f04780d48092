// The demonstration script: start-up, adapter probe, the pages with their key prompts and page
// changes, and the hand-over to the closing animation.
#include <string>

#include "demo/demo.h"
#include "demo/pages.h"

namespace vecfont::demo {

namespace {

constexpr std::string_view kStartMessage = "Vektordaten werden eingelesen ...";
constexpr std::string_view kPrompt =
    "Beliebige Taste zum Fortfahren dr\x81"
    "cken...";
constexpr char kEscape = 27;

// The title line of page 1, each byte exclusive-or its position from 1; it is restored just
// before it is drawn, and the tests hold its wording.
constexpr char kScrambledTitle[] =
    "\x52\x61\x6B\x76\x6C\x60\x73\x28\x64\x63\x7F\x2C\x5E\x6D\x67\x67\x64\x7C\x74\x34\x33\x36"
    "\x44\x6C\x70\x76\x3A";
static_assert(sizeof kScrambledTitle - 1 == 27);

constexpr std::string_view kNoVga[] = {
    "Diese Demonstration ben\x94tigt eine VGA-Karte.",
    "",
    "Die Routinen dieser Toolbox arbeiten aber",
    "mit jeder Grafikkarte, die von Quick Basic",
    "unterst\x81tzt werden.",
};

// Back to an 80-column text screen, cleared, and the end of the program.
[[noreturn]] void endInTextScreen(Machine& m) {
  m.screen(0);
  m.width(80);
  m.cls();
  m.end(0);
}

// Reached only from the probe's trap: the explanation, one key (any), END.
[[noreturn]] void noVgaPage(Machine& m) {
  m.screen(0);
  m.width(80);
  m.cls();
  for (std::string_view line : kNoVga) m.print(line);
  m.input(1);
  m.end(0);
}

// The character set page's grid: 8 rows of 32 cells, each the marker "_" in colour 8 and the
// glyph of its code over it in colour 9. Both calls receive the page's own x and y.
void characterSetGrid(Toolbox& tb) {
  int16_t x = 0;
  int16_t y = kGridTop;
  int16_t k = 0;
  for (int rowStart = 0; rowStart <= 255; rowStart += 32) {
    for (int code = rowStart; code <= rowStart + 31; ++code) {
      k = add16(k, 1);
      x = add16(kGridLeft - kGridColumnStep, kGridColumnStep * k);
      OUTTEXT(tb, "_", x, y, 8, 8, 0);
      const char glyph = static_cast<char>(code);
      OUTTEXT(tb, std::string_view(&glyph, 1), x, y, 8, 9, 0);
    }
    y = add16(y, kGridRowStep);
    k = 0;
  }
}

void closePage(Toolbox& tb, Closing closing) {
  Machine& m = tb.machine;
  switch (closing) {
    case Closing::NewPage12: NEWPAGE(tb, 12); break;
    case Closing::NewPage13: NEWPAGE(tb, 13); break;
    case Closing::ReloadStandard:
      WAITKEY(tb);
      LOADFONT(tb, "ASCII.VEC");
      m.screen(12);
      m.cls();
      break;
    case Closing::BlankBelowHeader:
      WAITKEY(tb);
      m.line(0, 50, 639, 479, 0, LineStyle::FilledBox);
      break;
  }
}

[[noreturn]] void script(Machine& m) {
  m.randomize(10);
  Toolbox tb(m);  // GLYPHTABLE, every entry empty
  m.screen(0);
  m.width(80);
  m.print(kStartMessage, false);
  LOADFONT(tb, "ASCII.VEC");

  // The adapter probe, the program's only trap.
  try {
    m.screen(12);
    m.screen(13);
  } catch (const BasicError&) {
    noVgaPage(m);
  }

  m.screen(12);
  m.cls();
  for (const Page& page : pages()) {
    drawItems(tb, page.items);
    closePage(tb, page.closing);
  }
  closingAnimation(tb);
}

}  // namespace

std::string_view scrambledTitleLine() {
  return {kScrambledTitle, sizeof kScrambledTitle - 1};
}

void unscramble(std::string& line) {
  const size_t n = line.size();
  for (size_t i = 1; i <= n; ++i)
    line[i - 1] = static_cast<char>(static_cast<uint8_t>(line[i - 1]) ^ static_cast<uint8_t>(i));
}

void WAITKEY(Toolbox& tb) {
  OUTTEXT(tb, kPrompt, 2, 465, 4, 15, 0);
  const std::string key = tb.machine.input(1);
  if (key == std::string_view(&kEscape, 1)) endInTextScreen(tb.machine);
}

void NEWPAGE(Toolbox& tb, int mode) {
  WAITKEY(tb);
  tb.machine.screen(mode);
  tb.machine.cls();
}

// Every number goes to the routine as a temporary copy of the table's constant (an int), so
// that what a routine writes back never reaches another call.
void drawItems(Toolbox& tb, std::span<const Item> items) {
  Machine& m = tb.machine;
  for (const Item& item : items) {
    const auto n = [&item](size_t i) { return int{item.n[i]}; };
    switch (item.routine) {
      case Routine::Outtext: OUTTEXT(tb, item.text, n(0), n(1), n(2), n(3), n(4)); break;
      case Routine::Xouttext: XOUTTEXT(tb, item.text, n(0), n(1), n(2), n(3), n(4), n(5)); break;
      case Routine::Circtext: CIRCTEXT(tb, item.text, n(0), n(1), n(2), n(3)); break;
      case Routine::Sintext: SINTEXT(tb, item.text, n(0), n(1), n(2), n(3), n(4), n(5)); break;
      case Routine::TitleLine: {
        std::string line(scrambledTitleLine());
        unscramble(line);
        XOUTTEXT(tb, line, n(0), n(1), n(2), n(3), n(4), n(5));
        break;
      }
      case Routine::Loadfont: LOADFONT(tb, std::string(item.text)); break;
      case Routine::ConsoleText:
        m.locate(n(0), n(1));
        m.print(item.text, false);
        break;
      case Routine::Box: m.line(n(0), n(1), n(2), n(3), n(4), LineStyle::Box); break;
      case Routine::View: m.view(n(0), n(1), n(2), n(3), n(4), n(5)); break;
      case Routine::ViewOff: m.view(); break;
      case Routine::CharacterSet: characterSetGrid(tb); break;
    }
  }
}

int run(Machine& machine) {
  try {
    script(machine);
  } catch (const ProgramEnd& end) {
    return end.exitCode();
  } catch (const BasicError& error) {
    return machine.reportError(error);
  }
}

}  // namespace vecfont::demo
