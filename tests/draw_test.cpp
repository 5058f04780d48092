// The graphics macro language: one table of macros and what they leave behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "vecfont/services/machine.h"
#include "vecfont/services/work_budget.h"

namespace vecfont {
namespace {

using Line = std::array<int, 4>;  // x0, y0, x1, y1 in screen pixels

struct DrawCase {
  // {i}: a reference to an integer holding 7; {s}: to the string "R5"; {ss}: to the string
  // "X{s}"; {self}: to the string "R1X{self}"; {stale}: a reference whose variable is gone.
  std::string macro;
  int mode = 12;
  int error = 0;                      // the BasicError number, 0 for none
  std::array<int, 2> pen{};           // whole pixels relative to the viewport, after the macro
  std::array<int, 2> frac{128, 128};  // in 1/256 pixel
  std::vector<Line> lines{};          // every line drawn, in order
  int colour = -1;                    // current colour afterwards; -1: not checked
  int scale = -1;                     // -1: not checked
  int flags = -1;                     // 1 B, 2 N pending; -1: not checked
  int count = -1;                     // >= 0: only the number of lines is checked
};

// Mode 12 starts with the pen at (320,240), mode 13 at (160,100), both fractions 1/2.
const DrawCase kCases[] = {
    // moves, their default length and directions
    {.macro = "", .pen = {320, 240}},
    {.macro = "U", .pen = {320, 239}, .lines = {{320, 240, 320, 239}}},
    {.macro = "U10", .pen = {320, 230}, .lines = {{320, 240, 320, 230}}},
    {.macro = "D5", .pen = {320, 245}, .lines = {{320, 240, 320, 245}}},
    {.macro = "L5", .pen = {315, 240}, .lines = {{320, 240, 315, 240}}},
    {.macro = "R5", .pen = {325, 240}, .lines = {{320, 240, 325, 240}}},
    {.macro = "E5", .pen = {325, 235}, .lines = {{320, 240, 325, 235}}},
    {.macro = "F5", .pen = {325, 245}, .lines = {{320, 240, 325, 245}}},
    {.macro = "G5", .pen = {315, 245}, .lines = {{320, 240, 315, 245}}},
    {.macro = "H5", .pen = {315, 235}, .lines = {{320, 240, 315, 235}}},
    {.macro = "E-5", .pen = {315, 245}, .lines = {{320, 240, 315, 245}}},
    {.macro = "R5D5", .pen = {325, 245}, .lines = {{320, 240, 325, 240}, {325, 240, 325, 245}}},
    // M absolute and relative
    {.macro = "M100,100", .pen = {100, 100}, .lines = {{320, 240, 100, 100}}},
    {.macro = "BM100,100 M+10,-5", .pen = {110, 95}, .lines = {{100, 100, 110, 95}}},
    {.macro = "BM100,100 M-10,5", .pen = {90, 105}, .lines = {{100, 100, 90, 105}}},
    {.macro = "BM,5", .pen = {0, 5}},
    {.macro = "BM-5,-5", .pen = {315, 235}},
    {.macro = "S8 BM10,10", .pen = {10, 10}},  // absolute: not scaled
    {.macro = "S8 BM+5,0", .pen = {330, 240}},
    {.macro = "TA90 BM+10,0", .pen = {320, 230}},
    {.macro = "TA45 BR10 BM100,100", .pen = {100, 100}, .frac = {128, 128}},
    // prefixes B and N, also across other commands, and cleared by the next DRAW
    {.macro = "BR10", .pen = {330, 240}, .flags = 0},
    {.macro = "NR10", .pen = {320, 240}, .lines = {{320, 240, 330, 240}}, .flags = 0},
    {.macro = "NBR10", .pen = {320, 240}, .flags = 0},
    {.macro = "BC4R10", .pen = {330, 240}, .colour = 4},
    {.macro = "B", .pen = {320, 240}, .flags = 1},
    {.macro = "N", .pen = {320, 240}, .flags = 2},
    // scale: d*S/4 toward zero
    {.macro = "S8R10", .pen = {340, 240}, .lines = {{320, 240, 340, 240}}, .scale = 8},
    {.macro = "S1BR10", .pen = {322, 240}},
    {.macro = "S3BL3", .pen = {318, 240}},
    {.macro = "S255BR1", .pen = {383, 240}, .scale = 255},
    {.macro = "S4BR7", .pen = {327, 240}},
    // turn angles
    {.macro = "TA90R10", .pen = {320, 230}, .lines = {{320, 240, 320, 230}}},
    {.macro = "TA-90BR10", .pen = {320, 250}},
    {.macro = "TA180BR10", .pen = {310, 240}},
    {.macro = "TA360BR10", .pen = {330, 240}},
    {.macro = "A1BR10", .pen = {320, 230}},
    {.macro = "A2BR10", .pen = {310, 240}},
    {.macro = "A3BR10", .pen = {320, 250}},
    {.macro = "A0BR10", .pen = {330, 240}},
    {.macro = "TA BR10", .pen = {330, 240}},
    {.macro = "S8TA90BR5", .pen = {320, 230}},
    // 10*cos 45 = 7.07 -> 1810/256; the remainder carries into the next move
    {.macro = "TA45R10", .pen = {327, 233}, .frac = {146, 110}, .lines = {{320, 240, 327, 233}}},
    {.macro = "TA45R10R10",
     .pen = {334, 226},
     .frac = {164, 92},
     .lines = {{320, 240, 327, 233}, {327, 233, 334, 226}}},
    {.macro = "TA30BR1", .pen = {321, 240}, .frac = {94, 0}},
    // mode 13: pixels 213/256 as wide as high; -106.5/256 goes to the even -106
    {.macro = "TA30BR1", .mode = 13, .pen = {161, 100}, .frac = {94, 22}},
    {.macro = "TA90BR10", .mode = 13, .pen = {160, 92}, .frac = {128, 46}},
    {.macro = "TA90BU10", .mode = 13, .pen = {148, 100}, .frac = {123, 128}},
    {.macro = "R5", .mode = 13, .pen = {165, 100}, .lines = {{160, 100, 165, 100}}},
    // number syntax
    {.macro = "R 1 0", .pen = {330, 240}, .lines = {{320, 240, 330, 240}}},
    {.macro = "\tr\t5", .pen = {325, 240}, .lines = {{320, 240, 325, 240}}},
    {.macro = "BR+-5", .pen = {315, 240}},
    {.macro = "BR--5", .pen = {325, 240}},
    {.macro = "BR - 5", .pen = {315, 240}},
    {.macro = "BR;", .pen = {321, 240}},
    {.macro = "BR5;BU5;", .pen = {325, 235}},
    {.macro = "BR0010", .pen = {330, 240}},
    {.macro = "BR00010", .pen = {330, 240}},
    {.macro = "BR00010 ", .pen = {330, 240}},
    {.macro = "BR00010U", .error = 5, .pen = {320, 240}},
    {.macro = "BR000010", .error = 5, .pen = {320, 240}},
    {.macro = "BM0,0 BR-32768", .pen = {-32768, 0}},
    {.macro = "BR40000", .error = 6, .pen = {320, 240}},
    {.macro = "BR-32769", .error = 6, .pen = {320, 240}},
    {.macro = "BR+", .error = 5, .pen = {320, 240}},
    {.macro = "BR-;", .error = 5, .pen = {320, 240}},
    // numbers left out
    {.macro = "M", .error = 5, .pen = {320, 240}},
    {.macro = "M5", .error = 5, .pen = {320, 240}},
    {.macro = "A", .error = 5, .pen = {320, 240}},
    {.macro = "A;", .error = 5, .pen = {320, 240}},
    {.macro = "AR", .error = 5, .pen = {320, 240}},
    {.macro = "C", .error = 5, .pen = {320, 240}},
    {.macro = "S", .error = 5, .pen = {320, 240}},
    {.macro = "P", .error = 5, .pen = {320, 240}},
    {.macro = "P,", .pen = {320, 240}},
    // ranges
    {.macro = "A4", .error = 5, .pen = {320, 240}},
    {.macro = "A-1", .error = 5, .pen = {320, 240}},
    {.macro = "TA361", .error = 5, .pen = {320, 240}},
    {.macro = "TA-361", .error = 5, .pen = {320, 240}},
    {.macro = "S0", .error = 5, .pen = {320, 240}},
    {.macro = "S256", .error = 5, .pen = {320, 240}},
    // colours: mode 12 above 15 and negative count as 15; mode 13 likewise 255
    {.macro = "C4R1", .pen = {321, 240}, .lines = {{320, 240, 321, 240}}, .colour = 4},
    {.macro = "C16", .pen = {320, 240}, .colour = 15},
    {.macro = "C-1", .pen = {320, 240}, .colour = 15},
    {.macro = "C0", .pen = {320, 240}, .colour = 0},
    {.macro = "C200", .mode = 13, .pen = {160, 100}, .colour = 200},
    {.macro = "C300", .mode = 13, .pen = {160, 100}, .colour = 255},
    {.macro = "C-1", .mode = 13, .pen = {160, 100}, .colour = 255},
    // stray characters and unknown letters; what came before stays
    {.macro = "Q", .error = 5, .pen = {320, 240}},
    {.macro = "R5Q", .error = 5, .pen = {325, 240}, .lines = {{320, 240, 325, 240}}},
    {.macro = "R5,", .error = 5, .pen = {325, 240}, .lines = {{320, 240, 325, 240}}},
    {.macro = ";R5", .error = 5, .pen = {320, 240}},
    {.macro = "T5", .error = 5, .pen = {320, 240}},
    {.macro = "R5\n", .error = 5, .pen = {325, 240}, .lines = {{320, 240, 325, 240}}},
    {.macro = "=", .error = 5, .pen = {320, 240}},
    // a pen pushed beyond 16 bits
    // (five digits only at the end of the macro, so the far points come by scale)
    {.macro = "BM0,0 BR32767", .pen = {32767, 0}},
    {.macro = "BM9000,0 S255 R9999", .error = 6, .pen = {9000, 0}},
    {.macro = "BM0,0 S255 BL9999", .error = 6, .pen = {0, 0}},
    {.macro = "BM0,0 S255 TA90 BD9999", .error = 6, .pen = {0, 0}},
    {.macro = "BM32767,0 R1", .error = 5, .pen = {320, 240}},
    // variable references
    {.macro = "BR={i}", .pen = {327, 240}},
    {.macro = "BR={i};BU={i};", .pen = {327, 233}},
    {.macro = "BR-={i}", .pen = {313, 240}},
    {.macro = "S={i}", .pen = {320, 240}, .scale = 7},
    {.macro = "C={i}", .pen = {320, 240}, .colour = 7},
    {.macro = "BM={i},={i}", .pen = {7, 7}},
    {.macro = "BR={s}", .error = 13, .pen = {320, 240}},
    {.macro = "BR={stale}", .error = 5, .pen = {320, 240}},
    {.macro = std::string("BR=\x02\xff\x7f", 6), .error = 5, .pen = {320, 240}},
    {.macro = std::string("BR=\x02", 4), .error = 5, .pen = {320, 240}},
    {.macro = "X{s}", .pen = {325, 240}, .lines = {{320, 240, 325, 240}}},
    {.macro = "X{s};BU2", .pen = {325, 238}, .lines = {{320, 240, 325, 240}}},
    {.macro = "x {ss}R1", .pen = {326, 240}, .lines = {{320, 240, 325, 240}, {325, 240, 326, 240}}},
    {.macro = "X{i}", .error = 13, .pen = {320, 240}},
    {.macro = "X{stale}", .error = 5, .pen = {320, 240}},
    {.macro = "X", .error = 5, .pen = {320, 240}},
    // X inside X 32 deep at most: R1 ran 32 times before the 33rd X; the B carried into the
    // first of them
    {.macro = "BX{self}", .error = 5, .pen = {352, 240}, .count = 31},
    // the text screen
    {.macro = "R5", .mode = 0, .error = 5, .pen = {0, 0}},
};

void PrintTo(const DrawCase& c, std::ostream* os) {
  *os << '"' << c.macro << "\" in mode " << c.mode;
}

class DrawTable : public ::testing::TestWithParam<DrawCase> {};

std::string expand(std::string macro, const std::string& token, std::string_view bytes) {
  for (size_t at; (at = macro.find(token)) != std::string::npos;)
    macro.replace(at, token.size(), bytes);
  return macro;
}

TEST_P(DrawTable, PenLinesAndErrors) {
  const DrawCase& c = GetParam();
  std::vector<Segment> log;
  MachineConfig config;
  config.segmentLog = &log;
  Machine m(config);
  m.screen(c.mode);

  int16_t integer = 7;
  std::string five = "R5", nested, self;
  auto i = m.varptr(integer);
  auto s = m.varptr(five);
  auto ss = m.varptr(nested);
  auto selfRef = m.varptr(self);
  nested = "X" + s;
  self = "R1X" + selfRef;
  std::string stale;
  {
    int16_t gone = 1;
    stale = std::string(m.varptr(gone).bytes());
  }
  std::string macro = expand(c.macro, "{i}", i);
  macro = expand(macro, "{ss}", ss);
  macro = expand(macro, "{s}", s);
  macro = expand(macro, "{self}", selfRef);
  macro = expand(macro, "{stale}", stale);

  int error = 0;
  try {
    m.draw(macro);
  } catch (const BasicError& e) {
    error = e.number();
  }
  const GraphicsState& g = m.graphics();
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(g.penX, c.pen[0]);
  EXPECT_EQ(g.penY, c.pen[1]);
  EXPECT_EQ(g.penFracX, c.frac[0]);
  EXPECT_EQ(g.penFracY, c.frac[1]);
  std::vector<Line> lines;
  for (const Segment& seg : log) lines.push_back({seg.x0, seg.y0, seg.x1, seg.y1});
  if (c.count >= 0) {
    EXPECT_EQ(static_cast<int>(lines.size()), c.count);
  } else {
    EXPECT_EQ(lines, c.lines);
  }
  if (c.colour >= 0) {
    EXPECT_EQ(g.colour, c.colour);
  }
  if (c.scale >= 0) {
    EXPECT_EQ(g.scale, c.scale);
  }
  if (c.flags >= 0) {
    EXPECT_EQ((g.blind ? 1 : 0) | (g.noUpdate ? 2 : 0), c.flags);
  }
}

INSTANTIATE_TEST_SUITE_P(Macros, DrawTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DrawCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

TEST(Draw, BlindCommandsDrawNothingAndFlagsClearAtEachDraw) {
  std::vector<Segment> log;
  MachineConfig config;
  config.segmentLog = &log;
  Machine m(config);
  m.screen(12);
  m.draw("B");
  m.draw("R5");  // the B of the last DRAW no longer counts
  EXPECT_EQ(log.size(), 1u);
}

TEST(Draw, ReferenceIsReadWhenTheMacroRuns) {
  Machine m;
  m.screen(12);
  int16_t size = 8;
  auto ref = m.varptr(size);
  std::string macro = "S=" + ref;
  m.draw(macro);
  EXPECT_EQ(m.graphics().scale, 8);
  size = 24;
  m.draw(macro);
  EXPECT_EQ(m.graphics().scale, 24);
}

TEST(Draw, LinesUseCurrentColourAndViewportOrigin) {
  std::vector<Segment> log;
  MachineConfig config;
  config.segmentLog = &log;
  Machine m(config);
  m.screen(12);
  m.view(100, 50, 199, 149, -1, -1);
  m.draw("C9 BM10,10 R5");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], (Segment{110, 60, 115, 60, 9, {100, 50, 199, 149}}));
  EXPECT_EQ(m.screenBuffer().at(110, 60), 9);
  EXPECT_EQ(m.screenBuffer().at(115, 60), 9);
  EXPECT_EQ(m.screenBuffer().at(116, 60), 0);
  EXPECT_EQ(m.point(0), 15.0f);
  EXPECT_EQ(m.point(1), 10.0f);
}

// `vecfont draw`, run as a program: its pen line, its error report and its picture.
using ToolRun = ::vecfont::testing::ProgramRun;

ToolRun runDrawTool(const std::string& arguments) {
  return ::vecfont::testing::runTool("draw " + arguments);
}

TEST(DrawTool, PrintsThePenAndReportsErrors) {
  ToolRun ok = runDrawTool("\"S8 U8 R4 D8 BR3\"");
  EXPECT_EQ(ok.exitCode, 0);
  EXPECT_EQ(ok.out, "pen 334 240\n");
  EXPECT_EQ(ok.err, "");

  ToolRun at = runDrawTool("--mode 13 --at 10,20 -- BR5 \"M-5,+3\"");
  EXPECT_EQ(at.exitCode, 0);
  EXPECT_EQ(at.out, "pen 10 23\n");

  const std::filesystem::path png = std::filesystem::temp_directory_path() /
                                    ("vecfont-draw-test-" + std::to_string(getpid()) + ".png");
  ToolRun bad = runDrawTool("--png " + png.string() + " R5 Q R5");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.out, "pen 325 240\n");
  EXPECT_EQ(bad.err, "error 5: Illegal function call (macro 2 \"Q\", byte 1)\n");
  EXPECT_TRUE(std::filesystem::exists(png));  // written after the error as well
  std::filesystem::remove(png);

  ToolRun overflow = runDrawTool("-- -32769");
  EXPECT_EQ(overflow.exitCode, 1);
  EXPECT_EQ(overflow.err,
            "error 5: Illegal function call (macro 1 \"-32769\", byte 1)\n");  // no command
  ToolRun big = runDrawTool("R40000");
  EXPECT_EQ(big.err, "error 6: Overflow (macro 1 \"R40000\", byte 6)\n");
  ToolRun place = runDrawTool("\"R10 Q5\"");
  EXPECT_EQ(place.err, "error 5: Illegal function call (macro 1 \"R10 Q5\", byte 5)\n");
  // A hostile macro ends quickly under the tool's work limit: repeated fills of an unchanged
  // area are skipped, so this one is done at once.
  std::string fills;
  for (int i = 0; i < 40000; ++i) fills += "P,1";  // 120 KB, within one argument's limit
  ToolRun repeated = runDrawTool(fills);
  EXPECT_EQ(repeated.exitCode, 0);
  EXPECT_EQ(repeated.out, "pen 320 240\n");
  ToolRun wide = runDrawTool("\"" + std::string(60, 'R') + "\x01\"");
  EXPECT_EQ(wide.err, "error 5: Illegal function call (macro 1 \"" + std::string(40, 'R') +
                          "...\", byte 61)\n");
}

}  // namespace
}  // namespace vecfont

namespace vecfont {
namespace {

// Random macros from the language's commands; one in five with a slip (a wrong letter, a
// number out of range, a stray character, a long number).
std::string randomMacro(std::mt19937& random) {
  auto n = [&](int below) { return std::to_string(random() % below); };
  std::string m;
  const int commands = 1 + static_cast<int>(random() % 12);
  for (int i = 0; i < commands; ++i) {
    if (random() % 3 == 0) m += random() % 2 ? "B" : "N";
    switch (random() % 16) {
      case 0: m += "C" + n(20); break;
      case 1: m += "S" + std::to_string(1 + random() % 40); break;
      case 2: m += "A" + n(4); break;
      case 3: m += "ta" + std::string(random() % 2 ? "-" : "") + n(361); break;
      case 4: m += "M" + n(300) + "," + n(200); break;
      case 5: m += "M" + std::string(random() % 2 ? "+" : "-") + n(30) + ",-" + n(30); break;
      case 6:
        if (random() % 4 == 0) m += "P" + n(16) + "," + n(16);
        break;
      default:
        m += "UDLREFGHudlrefgh"[random() % 16];
        if (random() % 5) m += (random() % 4 == 0 ? "-" : "") + n(30);
        if (random() % 6 == 0) m += ";";
        if (random() % 6 == 0) m += " ";
    }
  }
  if (random() % 5 == 0) {
    static const char* const kSlips[] = {"Q", ",",  "S0", "A4",     "TA400", "R12345",   "R1234",
                                         "C", "M5", "T",  "R40000", "-",     "S255R9999"};
    m.insert(random() % (m.size() + 1), kSlips[random() % std::size(kSlips)]);
  }
  return m;
}

void expectSameState(const Machine& a, const Machine& b, const std::string& macro) {
  const GraphicsState &ga = a.graphics(), &gb = b.graphics();
  ASSERT_EQ(ga.penX, gb.penX) << macro;
  ASSERT_EQ(ga.penY, gb.penY) << macro;
  ASSERT_EQ(ga.penFracX, gb.penFracX) << macro;
  ASSERT_EQ(ga.penFracY, gb.penFracY) << macro;
  ASSERT_EQ(ga.scale, gb.scale) << macro;
  ASSERT_EQ(ga.turnSet, gb.turnSet) << macro;
  ASSERT_EQ(ga.turnDegrees, gb.turnDegrees) << macro;
  ASSERT_EQ(ga.turnXX, gb.turnXX) << macro;
  ASSERT_EQ(ga.turnXY, gb.turnXY) << macro;
  ASSERT_EQ(ga.turnYX, gb.turnYX) << macro;
  ASSERT_EQ(ga.turnYY, gb.turnYY) << macro;
  ASSERT_EQ(ga.blind, gb.blind) << macro;
  ASSERT_EQ(ga.noUpdate, gb.noUpdate) << macro;
  ASSERT_EQ(ga.colour, gb.colour) << macro;
  ASSERT_TRUE(a.screenBuffer().pixels == b.screenBuffer().pixels) << macro;
}

// The error number and the position DRAW gave with it; {0, 0} without an error.
std::pair<int, int> drawOrError(Machine& m, std::string_view macro) {
  try {
    m.draw(macro);
  } catch (const BasicError& e) {
    return {e.number(), e.position()};
  }
  return {0, 0};
}

// The compiled replay of macros seen before and the plain scan give the same pixels, pen,
// state, errors and recorded lines, whatever the pen, fraction, scale, turn and viewport.
TEST(Draw, CompiledMacrosMatchThePlainScan) {
  std::mt19937 random(2024);
  for (int round = 0; round < 300; ++round) {
    std::vector<Segment> logA, logB;
    MachineConfig ca, cb;
    ca.segmentLog = &logA;
    cb.segmentLog = &logB;
    cb.compiledMacros = false;
    // Now and then a work limit that some macros meet: the replay must then stop where the
    // scan stops.
    if (round % 4 == 3) ca.workLimit = cb.workLimit = 40 + random() % 400;
    Machine a(ca), b(cb);
    const int mode = round % 3 == 0 ? 13 : 12;
    a.screen(mode);
    b.screen(mode);
    if (round % 2) {
      int x = static_cast<int>(random() % 100), y = static_cast<int>(random() % 80);
      a.view(x, y, x + 150, y + 90, -1, 3);
      b.view(x, y, x + 150, y + 90, -1, 3);
    }
    std::vector<std::string> macros;
    for (int i = 0; i < 8; ++i) macros.push_back(randomMacro(random));
    for (int step = 0; step < 60; ++step) {
      const std::string& macro = macros[random() % macros.size()];
      if (random() % 4 == 0) {  // a new start: pen anywhere, now and then far out
        int x = static_cast<int>(random() % 400) - 100, y = static_cast<int>(random() % 300) - 50;
        if (random() % 10 == 0) x = 32767 - static_cast<int>(random() % 50);
        a.pset(x, y, 14);
        b.pset(x, y, 14);
      }
      ASSERT_EQ(drawOrError(a, macro), drawOrError(b, macro)) << macro;
      expectSameState(a, b, macro);
      if (HasFatalFailure()) return;
    }
    ASSERT_EQ(logA, logB);
  }
}

// More distinct macros, scales and turns than the cache holds, in an order that keeps missing
// it: eviction, the credit and the ghosts change nothing that is drawn.
TEST(Draw, CompiledMacrosMatchThePlainScanWhenTheyOutnumberTheCache) {
  std::mt19937 random(99);
  std::vector<Segment> logA, logB;
  MachineConfig ca, cb;
  ca.segmentLog = &logA;
  cb.segmentLog = &logB;
  cb.compiledMacros = false;
  Machine a(ca), b(cb);
  a.screen(12);
  b.screen(12);
  std::vector<std::string> macros;
  for (int i = 0; i < 300; ++i) macros.push_back(randomMacro(random));
  for (int step = 0; step < 6000; ++step) {
    // Mostly a sweep through all of them, now and then one of a few favourites.
    const std::string& macro = macros[random() % 3 == 0 ? random() % 8 : step % macros.size()];
    const std::string setting = "S" + std::to_string(4 + random() % 3 * 4) + "TA" +
                                std::to_string(static_cast<int>(random() % 61) - 30);
    if (step % 50 == 0) {
      a.pset(320, 240, 14);
      b.pset(320, 240, 14);
    }
    ASSERT_EQ(drawOrError(a, setting), drawOrError(b, setting));
    ASSERT_EQ(drawOrError(a, macro), drawOrError(b, macro)) << macro;
    expectSameState(a, b, macro);
    if (HasFatalFailure()) return;
  }
  ASSERT_EQ(logA, logB);
}

// Without logs a macro of plain lines is replayed from its polylines after one box test
// against the viewport; the same pixels and state as the scan, for glyph-like macros (one
// colour or several, blind and N moves, spans, a fill, an absolute move, turns and scales set
// inside) under every scale and turn, in both modes and a canvas, inside the viewport, across
// its edges and the screen's, far outside, and at the edge of 16 bits; with no limit, a work
// limit and a shared budget.
TEST(Draw, ReplayedPolylinesMatchThePlainScan) {
  const char* const macros[] = {
      "U8BR5D8BM-5,-4R5BM+2,4",
      "BU1F1R3E1U2H1L3H1U2E1R3F1BD7BR2",
      "C4U8R3F2D4G2L3BR7",         // one colour set first: still one colour
      "U8C4R5C2D8",                // colours that change: the general replay
      "NU8NR8ND8NL8NE6NF6NG6NH6",  // a star of lines that leave the pen
      "R40D1L40",                  // spans, written at once
      "U30E20G20BM+9,9",
      "S8U4R4TA15U3",  // scale and turn set inside
      "R6D6L6U6BF2P4,4",
      "M100,100R9",  // an absolute point
      "BR5BU3",      // draws nothing
  };
  struct Setting {
    const char* macro;
  } settings[] = {{"TA0"}, {"S4TA0"}, {"S24TA0"}, {"S4TA30"}, {"S12TA-135"}, {"TA90"}, {"S255"}};
  struct Pen {
    int x, y;
  } pens[] = {{320, 240}, {2, 5}, {636, 470}, {-5, 100}, {150, 478}, {-900, -900}, {32760, 8}};
  struct Limit {
    uint64_t work;
    bool budget;
  } limits[] = {{0, false}, {60, false}, {0, true}};
  for (const int mode : {12, 13, kCanvasMode})
    for (const bool viewport : {false, true})
      for (const Limit& limit : limits) {
        // (A replay spends the most its lines may set, a scan what they set: the budgets are
        // large enough that neither runs out.)
        WorkBudget budgetA(1 << 24, 30), budgetB(1 << 24, 30);
        Machine a({.workLimit = limit.work, .budget = limit.budget ? &budgetA : nullptr});
        Machine b({.compiledMacros = false,
                   .workLimit = limit.work,
                   .budget = limit.budget ? &budgetB : nullptr});
        for (Machine* m : {&a, &b}) {
          if (mode == kCanvasMode)
            m->canvas(300, 200);
          else
            m->screen(mode);
          if (viewport) m->view(40, 30, 250, 180, -1, 3);
        }
        for (const Setting& setting : settings)
          for (const Pen& pen : pens)
            for (const char* macro : macros)
              for (int again = 0; again < 2; ++again) {  // the second from the cache, moved on
                SCOPED_TRACE(::testing::Message()
                             << "mode " << mode << (viewport ? " in a viewport" : "") << " limit "
                             << limit.work << (limit.budget ? " with a budget" : "") << ", "
                             << setting.macro << " from " << pen.x << "," << pen.y);
                a.pset(pen.x + again * 3, pen.y, 14);
                b.pset(pen.x + again * 3, pen.y, 14);
                ASSERT_EQ(drawOrError(a, setting.macro), drawOrError(b, setting.macro));
                ASSERT_EQ(drawOrError(a, macro), drawOrError(b, macro)) << macro;
                expectSameState(a, b, macro);
                if (HasFatalFailure()) return;
              }
      }
}

// The raster chosen afresh between pictures: a macro compiled while the screen had pixels is
// replayed onto a picture without them as the scan draws it there, counted, not drawn.
TEST(Draw, ReplayFollowsTheRasterOfEachPicture) {
  const std::string glyph = "U8R4D8L4BR6";
  for (const bool first : {true, false}) {
    std::vector<Segment> logA, logB;
    Machine a({.segmentLog = &logA, .raster = first});
    Machine b({.segmentLog = &logB, .compiledMacros = false, .raster = first});
    Machine plainA({.raster = first}), plainB({.compiledMacros = false, .raster = first});
    for (Machine* m : {&a, &b, &plainA, &plainB}) {
      m->screen(12);
      m->draw(glyph);
      m->draw(glyph);
      m->screen(0);
      m->setRaster(!first);
      m->screen(12);
      for (int i = 0; i < 3; ++i) m->draw(glyph);
    }
    expectSameState(a, b, glyph);
    expectSameState(plainA, plainB, glyph);
    EXPECT_EQ(logA, logB);
    EXPECT_EQ(plainA.screenBuffer().pixels.empty(), first);
  }
}

// Lines compiled for one canvas are walked in its bytes a row: on a canvas of another width
// (the same mode to the cache) the same macros are drawn as the scan draws them there.
TEST(Draw, ReplayOnACanvasOfAnotherWidth) {
  const char* const macros[] = {"U8BR5D8BM-5,-4R5BM+2,4", "R40D1L40", "E9F9G9H9", "BR3"};
  Machine a, b({.compiledMacros = false});
  for (const int width : {300, 517, 64, 300}) {
    for (Machine* m : {&a, &b}) {
      m->canvas(width, 120);
      m->draw("S8C9");
    }
    for (const char* macro : macros)
      for (int again = 0; again < 2; ++again) {
        a.pset(10 + again * 5, 60, 3);
        b.pset(10 + again * 5, 60, 3);
        a.draw(macro);
        b.draw(macro);
        expectSameState(a, b, macro);
        if (HasFatalFailure()) return;
      }
  }
}

// A macro's string written in place, at the same address and of the same length, is drawn as
// it now reads, never as the cache compiled it before.
TEST(Draw, MacroWrittenInPlaceIsDrawnAsItNowReads) {
  Machine a, b({.compiledMacros = false});
  for (Machine* m : {&a, &b}) {
    m->screen(12);
    m->draw("S8C14");
  }
  std::string macro = "U8R4D8L4BR6";
  char buffer[] = "E5F5G5H5BR9";  // bytes that are not a std::string
  const std::string_view fixed(buffer, sizeof buffer - 1);
  const char* const data = macro.data();
  struct Edit {
    size_t at;
    char byte;
  } edits[] = {{1, '6'}, {2, 'L'}, {9, 'L'}, {0, 'D'}, {10, '0'}, {4, 'E'}, {6, 'F'}};
  for (const Edit& edit : edits) {
    for (Machine* m : {&a, &b}) {
      m->pset(100, 100, 2);
      m->draw(macro);
      m->draw(macro);  // now from the cache
      m->draw(fixed);
      m->draw(fixed);
    }
    expectSameState(a, b, macro);
    if (HasFatalFailure()) return;
    macro[edit.at] = edit.byte;
    buffer[edit.at] = edit.byte;
    ASSERT_EQ(macro.data(), data);
    for (Machine* m : {&a, &b}) {
      m->pset(300, 100, 2);
      m->draw(macro);
      m->draw(fixed);
    }
    expectSameState(a, b, macro);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace vecfont

namespace vecfont {
namespace {

// The work limit: pixels written plus macro bytes scanned. A statement that passes it stops
// right after the move or fill that passed it (or before a string that would); the same in
// the scan and in the replay of a compiled macro.
struct WorkCase {
  std::string macro;
  uint64_t limit;
  int error = 0;             // 0 or kWorkLimitExceeded
  int position = 0;          // where DRAW stopped, with the error
  std::array<int, 2> pen{};  // afterwards
};

const WorkCase kWorkCases[] = {
    {.macro = "R100", .limit = 0, .pen = {420, 240}},    // no limit
    {.macro = "R100", .limit = 105, .pen = {420, 240}},  // 4 bytes and 101 pixels
    {.macro = "R100", .limit = 104, .error = kWorkLimitExceeded, .position = 4, .pen = {420, 240}},
    {.macro = "BR100R5", .limit = 13, .pen = {425, 240}},
    {.macro = "BR100R5",
     .limit = 12,
     .error = kWorkLimitExceeded,
     .position = 7,
     .pen = {425, 240}},
    {.macro = "R5R5R5", .limit = 5, .error = kWorkLimitExceeded, .position = 0, .pen = {320, 240}},
    {.macro = "BM0,0BU100R50", .limit = 13, .pen = {50, -100}},  // nothing visible
    {.macro = "R3D3L3U3BF1P2,15", .limit = 1000, .pen = {321, 241}},
    {.macro = "R3D3L3U3BF1P2,15",
     .limit = 33,
     .error = kWorkLimitExceeded,
     .position = 16,
     .pen = {321, 241}},  // 16 bytes, 16 pixels of lines, 4 of the fill
};

void PrintTo(const WorkCase& c, std::ostream* os) {
  *os << '"' << c.macro << "\" under " << c.limit;
}

class WorkTable : public ::testing::TestWithParam<WorkCase> {};

TEST_P(WorkTable, StopsWhereTheLimitIsPassed) {
  const WorkCase& c = GetParam();
  for (bool compiled : {false, true}) {
    Machine m({.compiledMacros = compiled, .workLimit = c.limit});
    m.screen(12);
    for (int run = 0; run < 4; ++run) {  // the later runs replay where a compiled form exists
      m.pset(320, 240, 15);
      const auto [error, position] = drawOrError(m, c.macro);
      EXPECT_EQ(error, c.error) << c.macro << " run " << run;
      if (c.error) {
        EXPECT_EQ(position, c.position) << c.macro;
      }
      EXPECT_EQ(m.graphics().penX, c.pen[0]) << c.macro;
      EXPECT_EQ(m.graphics().penY, c.pen[1]) << c.macro;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Work, WorkTable, ::testing::ValuesIn(kWorkCases));

// Strings run by X cost their bytes each time: work that doubles with each level of X ends
// with the error under the tools' limit, and within the string DRAW was given the error points
// just after the outermost X.
TEST(Draw, WorkThatMultipliesThroughXEndsAtTheLimit) {
  struct Case {
    const char* name;
    int levels, references;  // strings, and X references in each to the next one
    uint64_t limit;
    int error;
  };
  const Case cases[] = {
      {"26 levels of two references", 26, 2, kToolWorkLimit, kWorkLimitExceeded},
      {"three strings of 1,000 references", 3, 1000, kToolWorkLimit, kWorkLimitExceeded},
      {"5 levels of two references without a limit", 5, 2, 0, 0},
  };
  for (const Case& c : cases) {
    Machine m({.workLimit = c.limit});
    m.screen(12);
    std::vector<std::string> strings(static_cast<size_t>(c.levels) + 1);
    std::vector<VarRef> refs;
    for (std::string& s : strings) refs.push_back(m.varptr(s));
    strings.back() = "R1L1";
    for (int i = c.levels - 1; i >= 0; --i)
      for (int k = 0; k < c.references; ++k) strings[i] += "X" + std::string(refs[i + 1].bytes());
    const std::string macro = "BR2X" + std::string(refs[0].bytes());
    const auto [error, position] = drawOrError(m, macro);
    EXPECT_EQ(error, c.error) << c.name;
    if (error) {
      EXPECT_EQ(position, static_cast<int>(macro.size())) << c.name;
    }
  }
}

// A fill that would repaint the area of the fill before it, unchanged, is skipped; whatever
// was drawn in between, or another area or colour, fills again. Inside a box of colour 1 from
// (100,100) to (200,200), the pen at (150,150).
TEST(Draw, RepeatedFillsPaintWhatOneFillPaints) {
  struct Case {
    std::string macro;
    std::vector<std::array<int, 3>> pixels;  // x, y, colour afterwards
  };
  const Case cases[] = {
      {"P2,1P2,1", {{150, 150, 2}, {101, 199, 2}, {50, 50, 0}, {100, 150, 1}}},
      {"P2,1P3,1", {{150, 150, 3}, {101, 101, 3}}},
      {"P2,1 C5BM120,120R10 BM150,150P2,1", {{125, 120, 2}, {150, 150, 2}}},
      {"P2,1 BM50,50P2,1", {{50, 50, 2}, {150, 150, 2}, {100, 150, 1}}},
      {"P2,1 BM50,50P2,1 BM150,150P2,1", {{50, 50, 2}, {150, 150, 2}}},
      {"P1,1", {{150, 150, 1}, {50, 50, 0}}},
  };
  for (const Case& c : cases)
    for (bool compiled : {false, true}) {
      Machine m({.compiledMacros = compiled, .workLimit = kToolWorkLimit});
      m.screen(12);
      for (int run = 0; run < 3; ++run) {
        m.cls();
        m.line(100, 100, 200, 200, 1, LineStyle::Box);
        m.draw("BM150,150");
        m.draw(c.macro);
        for (const auto& [x, y, colour] : c.pixels)
          EXPECT_EQ(m.point(x, y), colour) << c.macro << " at " << x << "," << y;
      }
    }
}

}  // namespace
}  // namespace vecfont
