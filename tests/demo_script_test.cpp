// The demonstration's script as a whole: how it ends (Escape at a prompt, the last key, a
// missing adapter, a font that cannot be loaded, a broken glyph), its title line and the
// arithmetic of the closing animation.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo_support.h"

namespace vecfont::demo {
namespace {

using namespace demotest;

// After END in the text screen: mode 0, 80 columns, every cell blank.
void expectClearedTextScreen(const Machine& m) {
  EXPECT_EQ(m.screenMode(), 0);
  EXPECT_EQ(m.console().columns, 80);
  for (int row = 0; row < m.console().rows; ++row)
    ASSERT_EQ(textRow(m.console(), row), "") << "row " << row;
}

TEST(DemoScript, EscapeAtEachPromptEndsInAClearedTextScreen) {
  for (int prompt = 1; prompt <= 11; ++prompt) {
    SCOPED_TRACE("Escape at prompt " + std::to_string(prompt));
    // Keys that run out end the run with code 3, so a missed Escape cannot pass.
    ScriptedKeys keys(std::string(prompt - 1, ' ') + "\x1B", true);
    Machine m({.directory = fontsDir(), .backend = &keys});
    EXPECT_EQ(run(m), 0);
    EXPECT_EQ(keys.waits(), static_cast<size_t>(prompt));
    expectClearedTextScreen(m);
  }
}

TEST(DemoScript, AllPagesAndTheAnimationEndInAClearedTextScreen) {
  // Escape at the animation's last key wait ends it like any other key.
  for (char last : {' ', '\x1B'}) {
    ScriptedKeys keys(std::string(kKeyWaits - 1, ' ') + last, true);
    Machine m({.directory = fontsDir(), .backend = &keys});
    EXPECT_EQ(run(m), 0);
    EXPECT_EQ(keys.waits(), static_cast<size_t>(kKeyWaits));
    expectClearedTextScreen(m);
  }
}

TEST(DemoScript, MissingAdapterPage) {
  const std::vector<std::vector<int>> displays = {{12}, {13}, {}};
  for (const auto& modes : displays) {
    std::string offered = "modes offered:";
    for (int mode : modes) offered += " " + std::to_string(mode);
    SCOPED_TRACE(offered);
    for (char key : {' ', '\x1B'}) {
      ScriptedKeys keys(std::string(1, key), true);
      Machine m({.modes = modes, .directory = fontsDir(), .backend = &keys});
      EXPECT_EQ(run(m), 0);
      EXPECT_EQ(keys.waits(), 1u);
      EXPECT_EQ(m.screenMode(), 0);
      EXPECT_EQ(m.console().columns, 80);
      const Console& c = m.console();
      EXPECT_EQ(textRow(c, 0), "Diese Demonstration ben\x94tigt eine VGA-Karte.");
      EXPECT_EQ(textRow(c, 1), "");
      EXPECT_EQ(textRow(c, 2), "Die Routinen dieser Toolbox arbeiten aber");
      EXPECT_EQ(textRow(c, 3), "mit jeder Grafikkarte, die von Quick Basic");
      EXPECT_EQ(textRow(c, 4), "unterst\x81tzt werden.");
      for (int row = 5; row < c.rows; ++row) EXPECT_EQ(textRow(c, row), "") << "row " << row;
    }
  }
}

TEST(DemoScript, StandardFontThatCannotBeLoaded) {
  for (bool existsEmpty : {false, true}) {
    SCOPED_TRACE(existsEmpty ? "empty ASCII.VEC" : "no ASCII.VEC");
    TempDir dir;
    if (existsEmpty) std::ofstream(dir.path() / "ASCII.VEC");
    ScriptedKeys keys("\x1B", true);  // any key ends it, Escape too
    Machine m({.directory = dir.path(), .backend = &keys});
    EXPECT_EQ(run(m), 1);
    EXPECT_EQ(keys.waits(), 1u);
    EXPECT_EQ(m.screenMode(), 0);  // no graphics mode was set
    const Console& c = m.console();
    EXPECT_EQ(textRow(c, 0), "Vektordaten werden eingelesen ...");
    EXPECT_EQ(textRow(c, 1), "Vektorzeichensatz 'ASCII.VEC' kann nicht geladen werden!");
    EXPECT_EQ(textRow(c, 2),
              "Taste dr\x81"
              "cken...");
    EXPECT_FALSE(fs::exists(dir.path() / "ASCII.VEC"));
  }
}

TEST(DemoScript, GlyphThatIsNoMacroStringEndsWithTheErrorReport) {
  // o-umlaut first appears on page 2 ("Schriftgr\x94\xE1e 4 ..."), after one key wait.
  TempDir dir;
  writeBoxFonts(dir.path(), 0x94);
  CapturingKeys keys(" ", true);
  Machine m({.directory = dir.path(), .backend = &keys});
  EXPECT_EQ(run(m), 255);
  EXPECT_EQ(keys.waits(), 1u);
  EXPECT_NE(keys.text.find("Illegal function call"), std::string::npos) << keys.text;
  EXPECT_EQ(m.screenMode(), 12);  // the picture stays: page 2's first line was drawn
  bool headerDrawn = false;
  for (int x = 100; x < 640 && !headerDrawn; ++x)
    for (int y = 0; y <= 10; ++y) headerDrawn |= m.screenBuffer().at(x, y) == 12;
  EXPECT_TRUE(headerDrawn);
}

TEST(DemoScript, TitleLineIsRestoredFromItsScrambledForm) {
  std::string line(scrambledTitleLine());
  ASSERT_EQ(line.size(), 27u);
  unscramble(line);
  EXPECT_EQ(line, "Schrift mit Schwung & Stil!");
  for (size_t i = 0; i < line.size(); ++i)
    EXPECT_EQ(static_cast<uint8_t>(scrambledTitleLine()[i]),
              static_cast<uint8_t>(line[i]) ^ (i + 1));
}

TEST(DemoAnimation, ShiftsRoundHalvesToEven) {
  std::vector<int> shifts;
  for (int16_t d = kFirstShift; shifts.size() < 11; d = nextShift(d)) shifts.push_back(d);
  EXPECT_EQ(shifts, (std::vector<int>{-3, 0, 4, 8, 12, 16, 20, 24, 28, 32, 36}));
}

TEST(DemoAnimation, SizesOfTheFortyOneSteps) {
  Flight flight;
  std::vector<int> sizes;
  for (int step = 0; step < kFlightSteps; ++step) {
    flight.step(kFirstShift);
    sizes.push_back(flight.size);
  }
  EXPECT_EQ(sizes, (std::vector<int>{1,  1,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  3,  3,
                                     3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  9,  10, 11,
                                     12, 13, 14, 15, 17, 18, 20, 22, 24, 26, 28, 31, 34}));
}

TEST(DemoAnimation, FirstCopyAndLandingOfEveryLetter) {
  const int expectedX[] = {5, 53, 117, 181, 246, 310, 374, 438, 502, 567, 631};
  const double unroundedX[] = {4.97,   53.11,  117.29, 181.48, 245.66, 309.85,
                               374.03, 438.22, 502.40, 566.59, 630.77};
  int16_t d = kFirstShift;
  for (int letter = 0; letter < 11; ++letter, d = nextShift(d)) {
    SCOPED_TRACE("letter " + std::to_string(letter + 1));
    Flight flight;
    flight.step(d);
    EXPECT_NEAR(flight.x, d + 611.86, 0.01);
    EXPECT_NEAR(flight.y, 447.66, 0.01);
    for (int step = 1; step < kFlightSteps; ++step) flight.step(d);
    EXPECT_NEAR(flight.x, unroundedX[letter], 0.005);
    EXPECT_EQ(flight.landingX(), expectedX[letter]);
    EXPECT_EQ(flight.landingY(), 30);
    EXPECT_EQ(flight.size, 34);
  }
}

}  // namespace
}  // namespace vecfont::demo
