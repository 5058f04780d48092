// One work budget for a whole command: every way a glyph is drawn spends from it, machines that
// share it share it, a spent budget still lets cheap glyphs through and stops costly ones, and
// every command of the tool ends on a font whose every glyph stays just under the per-glyph
// limit, naming the glyphs it stopped.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "vecfont/services/machine.h"
#include "vecfont/services/work_budget.h"
#include "vecfont/toolbox/vecfont.h"

namespace vecfont {
namespace {

using testing::errorOf;
using testing::runTool;
using testing::TempDir;

TEST(WorkBudget, AllowanceIsTheLimitCutToWhatIsLeftButNeverBelowTheFloor) {
  WorkBudget budget(1000, 50);
  EXPECT_EQ(budget.allowance(0), 1000u);
  EXPECT_EQ(budget.allowance(300), 300u);
  budget.spend(900);
  EXPECT_EQ(budget.allowance(300), 100u);
  EXPECT_FALSE(budget.exhausted());
  budget.spend(200);
  EXPECT_TRUE(budget.exhausted());
  EXPECT_EQ(budget.allowance(300), 50u);
  EXPECT_EQ(budget.allowance(20), 20u);  // the statement's own limit still holds
  budget.spend(UINT64_MAX);
  EXPECT_EQ(budget.spent(), UINT64_MAX);  // saturates
  EXPECT_EQ(budget.allowance(0), 50u);
}

TEST(WorkBudget, OverrunsAreNamedOnceInTheOrderTheyHappened) {
  WorkBudget budget(1000, 50);
  EXPECT_EQ(budget.overrunText(0), "");
  for (int code : {66, 65, 66, 300, -1}) budget.overran(code);
  EXPECT_EQ(budget.overruns(), (std::vector<int>{66, 65}));
  EXPECT_EQ(budget.overrunText(500),
            "glyphs stopped by the work limit: 66 ('B'), 65 ('A') (a glyph may do 500 units of "
            "work, the command 1000 in all, then 50 a glyph)");
  for (int code = 0; code < 40; ++code) budget.overran(code);
  const std::string text = budget.overrunText(0);
  EXPECT_NE(text.find(" and 30 more ("), std::string::npos) << text;
  EXPECT_NE(text.find("1 ('\u263a')"), std::string::npos)
      << text;  // a control code as CP437 shows it
}

// A glyph text drawn over and over on machines that share one small budget, by each way the
// machine draws glyphs: each must spend, so that the budget stops the text, and the glyph that
// ran over is named.
TEST(WorkBudget, EveryWayOfDrawingGlyphsSpendsFromTheBudget) {
  struct Case {
    const char* name;
    bool compiled;
    bool turned;    // drawGlyphsTurned (steps) instead of drawGlyphs (forms)
    bool oneByOne;  // DRAW per glyph (the macro cache) instead of a whole text
    bool fill;      // the glyph fills its box (the fill's pixels count)
  };
  const Case cases[] = {
      {"interpreter", false, false, false, false},
      {"glyph forms", true, false, false, false},
      {"glyph steps", true, true, false, false},
      {"macro cache", true, false, true, false},
      {"macro cache with a fill", true, false, true, true},
      {"interpreter with a fill", false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> glyphs(256);
    glyphs['A'] = c.fill ? "BM+0,0R20D20L20U20BF1P3,15BH1BR30" : "R20D20L20U20BR30";
    const std::string text(200, 'A');
    WorkBudget budget(20000, 10);
    Machine first({.compiledMacros = c.compiled, .budget = &budget});
    Machine second({.compiledMacros = c.compiled, .budget = &budget});
    GlyphForms forms1, forms2;
    first.screen(12);
    second.screen(12);
    const auto drawOn = [&](Machine& m, GlyphForms& forms) {
      m.pset(10, 10, 15);
      for (int k = 0; k < 20; ++k) {
        if (c.oneByOne) {
          for (char byte : text) m.draw(glyphs[static_cast<unsigned char>(byte)]);
        } else if (c.turned) {
          m.drawGlyphsTurned(forms, glyphs.data(), text);
        } else {
          m.drawGlyphs(forms, glyphs.data(), text);
        }
        m.pset(10, 10 + k, 15);
      }
    };
    // The first machine spends most of the budget, the second what is left and runs over.
    EXPECT_EQ(errorOf([&] { drawOn(first, forms1); }), kWorkLimitExceeded);
    EXPECT_TRUE(budget.exhausted());
    EXPECT_LT(budget.spent(), 20000u + 1000u);  // stopped soon after it ran out
    EXPECT_EQ(errorOf([&] { drawOn(second, forms2); }), kWorkLimitExceeded);
    if (!c.oneByOne) {
      EXPECT_EQ(budget.overruns(), std::vector<int>{'A'});
    }
    // Once spent, what costs less than the floor still runs.
    EXPECT_EQ(errorOf([&] { second.draw("R3"); }), 0);
  }
}

TEST(WorkBudget, WithoutABudgetTheStatementLimitAloneHolds) {
  Machine m({.workLimit = 1000});
  m.screen(12);
  for (int k = 0; k < 100; ++k) {
    m.pset(0, 0, 15);
    EXPECT_EQ(errorOf([&] { m.draw("R400"); }), 0);
  }
  m.pset(0, 0, 15);
  EXPECT_EQ(errorOf([&] { m.draw("R400L400R400"); }), kWorkLimitExceeded);
}

// A font of 256 lines whose every glyph fills the whole screen over and over, just under the
// per-glyph limit in mode 12, about 138 KB; `boxed`: each fills a box of 400 units that it
// draws first, ending where it started, for pictures sized to the ink.
std::filesystem::path writeCostlyFont(const std::filesystem::path& folder, const char* name,
                                      bool boxed = false) {
  std::string glyph = boxed ? "C15BM-200,-200R400D400L400U400BF1" : "";
  for (int k = 0; k < (boxed ? 50 : 54); ++k) glyph += "P1,15P2,15";
  if (boxed) glyph += "BM+199,199";
  std::string font = "\r\n";
  for (int code = 1; code < 256; ++code) font += glyph + "\r\n";
  const std::filesystem::path path = folder / name;
  std::ofstream(path, std::ios::binary) << font;
  return path;
}

// Each command of the tool on the costly fonts; a case of its own, so that the slow ones (a
// minute under the sanitizers) run side by side.
struct CostlyCommand {
  const char* command;
  const char* named;  // what the message names; empty: a run-time error alone
};

const CostlyCommand kCostlyCommands[] = {
    {"check", "3 ('\u2665')"}, {"sheet", "3 ('\u2665')"}, {"export", "1 ('\u263a')"},
    {"render", "65 ('A')"},    {"text", "65 ('A')"},      {"draw", ""},
};

// The command line of `command` on the costly fonts, written into `folder`.
std::string costlyCommandLine(const std::string& command, const std::filesystem::path& folder) {
  const std::string font = writeCostlyFont(folder, "COSTLY.VEC").string();
  const std::string boxed = writeCostlyFont(folder, "BOXED.VEC", true).string();
  const std::string text(200, 'A');
  std::string macros;
  for (int k = 0; k < 40; ++k) macros += " 'P1,15P2,15P1,15P2,15P1,15P2,15P1,15P2,15P1,15P2,15'";
  const std::string out = (folder / command).string();
  if (command == "check") return "check '" + font + "'";
  if (command == "sheet") return "sheet '" + font + "' --png '" + out + ".png'";
  if (command == "export") return "export '" + font + "' -o '" + out + ".svg'";
  if (command == "render")
    return "render --font '" + font + "' --png '" + out + ".png' outtext " + text + " 0 100 4 15 0";
  if (command == "text")
    return "text --pixels --size 4 --font '" + boxed + "' -o '" + out + ".png' " + text;
  return "draw --png '" + out + ".png'" + macros + macros + macros;
}

void PrintTo(const CostlyCommand& c, std::ostream* os) {
  *os << c.command;
}

class EveryCommandOnACostlyFont : public ::testing::TestWithParam<CostlyCommand> {};

TEST_P(EveryCommandOnACostlyFont, EndsNamingTheGlyphsItStopped) {
  TempDir dir("budget");
  const CostlyCommand& c = GetParam();
  const std::string args = costlyCommandLine(c.command, dir.path());
  SCOPED_TRACE(args);
  const testing::ProgramRun run = runTool(args);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  if (*c.named == 0) {
    EXPECT_NE(run.err.find("error 256: Work limit exceeded"), std::string::npos) << run.err;
  } else {
    EXPECT_NE(run.err.find("glyphs stopped by the work limit: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(WorkBudget, EveryCommandOnACostlyFont,
                         ::testing::ValuesIn(kCostlyCommands),
                         [](const ::testing::TestParamInfo<CostlyCommand>& info) {
                           return std::string(info.param.command);
                         });

// `fonts` measures the cap height of every font of the folder: all of them within one budget,
// so that a folder of costly fonts lists in bounded time, the later ones without a cap height.
TEST(WorkBudget, TheFontListingSharesOneBudget) {
  TempDir dir("budget");
  for (const char* name : {"C1.VEC", "C2.VEC", "C3.VEC", "C4.VEC", "C5.VEC", "C6.VEC"})
    writeCostlyFont(dir.path(), name);
  const testing::ProgramRun run = runTool("fonts --json", dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const size_t last = run.out.find("\"name\": \"C6\"");
  ASSERT_NE(last, std::string::npos) << run.out;
  const std::string entry = run.out.substr(last, run.out.find('\n', last) - last);
  EXPECT_NE(entry.find("\"capHeight\": null"), std::string::npos) << entry;
}

}  // namespace
}  // namespace vecfont
