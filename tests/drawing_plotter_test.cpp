// HPGL and G-code of drawings, read back by a GRBL reader and by hp2xx.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "plotter_readers.h"
#include "test_support.h"
#include "vecfont/writers/drawing_plotter.h"
#include "vecfont/writers/page.h"

namespace vecfont {
namespace {

using testing::runGrbl;

// Runs the HPGL and G-code writers over small drawings and judges the text they return, either by
// searching it for commands or by playing it back through a GRBL reader or hp2xx. page() builds a
// drawing from a size and lines and leaves its other fields at their defaults. The GRBL and hp2xx
// tests loop over the shared cases of drawings(), and the pen test picks one of them by index.
// Drawings count y down from the top and both outputs count it up from the bottom, so an expected
// y is the page height minus the drawing's y.
Drawing page(double w, double h, std::vector<Polyline> lines) {
  Drawing d;
  d.width = w, d.height = h;
  d.lines = std::move(lines);
  return d;
}

constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255};

// Drawings that every writer must take: nothing, a dot, lines in colours, beyond the page.
std::vector<std::pair<const char*, Drawing>> drawings() {
  // Reds of 0, 20, ... 220 are twelve distinct colours; the last, 11 * 20, still fits a uint8_t. A
  // longer loop or a larger step could wrap round, and the pen counts expected elsewhere rest on
  // exactly twelve.
  std::vector<Polyline> many;
  for (int i = 0; i < 12; ++i)
    many.push_back({{{5.0 + i, 5}, {5.0 + i, 20}}, Rgb{uint8_t(i * 20), 0, 0}});
  // The order matters: the eight-pen test takes the twelve colours as element 4, so new cases
  // belong at the end.
  return {
      {"empty", page(100, 50, {})},
      {"dot", page(100, 50, {{{{10, 10}}, kBlack}, {{{20, 20}, {40, 20}}, kBlack}})},
      {"colours", page(100, 50,
                       {{{{10, 10}, {20, 10}, {20, 20}}, kRed},
                        {{{30, 30}, {40, 40}}, kBlue},
                        {{{50, 10}, {60, 10}}, kRed}})},
      {"beyond the page", page(100, 50, {{{{90, 40}, {150, 40}, {150, -20}, {95, 5}}, kBlack}})},
      {"twelve colours", page(100, 50, many)},
      {"A3 landscape",
       page(420, 297, {{{{0, 0}, {420, 297}}, kBlack}, {{{420, 0}, {0, 297}}, kBlack}})},
  };
}

TEST(GcodeOfDrawing, EveryFileRunsOnAFreshlyResetGrbl) {
  struct Setting {
    const char* name;
    PlotterSettings settings;
    bool laser;
  };
  // The four elements start value-initialised, so laser is false and the settings are the defaults
  // wherever nothing is assigned below.
  std::vector<Setting> settings(4);
  settings[0] = {"defaults", {}, false};
  // The power and the flag must be set together: the writer sees only the settings, and the flag
  // tells the reader and the checks below to expect a laser.
  settings[1].name = "laser", settings[1].settings.laserPower = 600, settings[1].laser = true;
  settings[2].name = "own pen lines";
  // The bracketed part is a G-code comment, so this also checks that a pen line carrying one still
  // runs.
  settings[2].settings.penUp = "G0 Z5 (lift)";
  settings[2].settings.penDown = "G1 Z-0.5";
  settings[2].settings.feed = 2500;
  settings[3].name = "preamble and postamble";
  settings[3].settings.preamble = {"G54", "G0 Z10"};
  settings[3].settings.postamble = {"G0 Z20"};
  for (const auto& [name, drawing] : drawings())
    for (const Setting& s : settings) {
      SCOPED_TRACE(std::string(name) + ", " + s.name);
      const PlotterFile file = gcodeOfDrawing(drawing, s.settings);
      ASSERT_EQ(file.error, "");
      const testing::GrblRun run = runGrbl(file.text, s.laser);
      EXPECT_EQ(run.error, "");
      EXPECT_TRUE(run.endsPenUp);
      EXPECT_EQ(run.end.x, 0);
      EXPECT_EQ(run.end.y, 0);
      // The header says the size, the units and the pens.
      EXPECT_NE(file.text.find("(page " + std::to_string(int(drawing.width))), std::string::npos);
      EXPECT_NE(file.text.find("units mm"), std::string::npos);
      // Pens are numbered from 1 in the header, so with n pens the entry n + 1 must be absent and,
      // below, entry n present. With no pens this looks for "(pen 1:".
      EXPECT_EQ(file.text.find("(pen " + std::to_string(file.penColours.size() + 1) + ":"),
                std::string::npos);
      if (!file.penColours.empty()) {
        EXPECT_NE(file.text.find("(pen " + std::to_string(file.penColours.size()) + ": #"),
                  std::string::npos);
      }
      // Every pen after the first is a pause to change it.
      EXPECT_EQ(run.penChanges, std::max<int>(0, int(file.penColours.size()) - 1));
      if (s.laser) {
        // The search covers the whole text, header comments included, so with a laser no capital Z
        // may appear anywhere in the file.
        EXPECT_EQ(file.text.find('Z'), std::string::npos);
        if (!drawing.lines.empty()) {
          EXPECT_NE(file.text.find("\nM3 S600\n"), std::string::npos);
        }
      }
    }
}

TEST(GcodeOfDrawing, MachineCoordinatesAreFromTheBottomLeftYUp) {
  const Drawing d = page(100, 50, {{{{10, 5}, {30, 5}, {30, 15}}, kBlack}, {{{70, 40}}, kBlack}});
  const testing::GrblRun run = runGrbl(gcodeOfDrawing(d).text);
  ASSERT_EQ(run.error, "");
  // The two segments of the first line count here; the dot draws no length and is looked for among
  // the touchdowns instead.
  ASSERT_EQ(run.drawn.size(), 2u);
  // Drawn either way round; both segments are there, at y = 50 - page y.
  std::vector<std::vector<double>> segments;
  for (const auto& s : run.drawn) {
    std::vector<double> v{s.a.x, s.a.y, s.b.x, s.b.y};
    // The writer may draw a segment from either end, so the smaller end is put first. Page points
    // (30, 5) and (30, 15) become (30, 45) and (30, 35), stored as 30, 35, 30, 45.
    if (std::make_pair(v[2], v[3]) < std::make_pair(v[0], v[1])) v = {v[2], v[3], v[0], v[1]};
    segments.push_back(v);
  }
  // Sorting makes the comparison independent of the order in which the segments were drawn.
  std::sort(segments.begin(), segments.end());
  EXPECT_EQ(segments[0], (std::vector<double>{10, 45, 30, 45}));
  EXPECT_EQ(segments[1], (std::vector<double>{30, 35, 30, 45}));
  // The dot: the pen lowered once where it is.
  bool dot = false;
  for (const auto& p : run.touchdowns) dot = dot || (p.x == 70 && p.y == 10);
  EXPECT_TRUE(dot);
}

// GRBL refuses a G1 while no feed rate is set, as after a reset, so the F line has to come first.
TEST(GcodeOfDrawing, AFeedIsInForceBeforeTheFirstG1) {
  const std::string g = gcodeOfDrawing(page(100, 50, {{{{1, 1}, {2, 2}}, kBlack}})).text;
  // The second search finds the first "G1" anywhere, even inside a comment or a longer word such
  // as G17, so any such text ahead of the feed line would fail the test.
  const size_t feed = g.find("\nF1000\n"), move = g.find("G1");
  ASSERT_NE(feed, std::string::npos);
  EXPECT_LT(feed, move);
}

TEST(GcodeOfDrawing, LaserMovesWithThePowerOffAtG0) {
  PlotterSettings s;
  s.laserPower = kDefaultLaserPower;
  const std::string g =
      gcodeOfDrawing(page(100, 50, {{{{1, 1}, {2, 2}}, kBlack}, {{{50, 1}, {60, 2}}, kBlack}}), s)
          .text;
  // Replays the file line by line, with the beam's state changed only by lines that are exactly
  // "M3 S1000" or "M5". The two separate strokes force a travel between them, where the beam must
  // be off.
  std::istringstream in(g);
  bool on = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "M3 S1000") on = true;
    if (line == "M5") on = false;
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    if (line.rfind("G0", 0) == 0) {
      EXPECT_FALSE(on) << line;
    }
    if (line.rfind("G1", 0) == 0) {
      EXPECT_TRUE(on) << line;
    }
  }
  EXPECT_FALSE(on);
}

TEST(GcodeLineProblem, OneLineGrblHolds) {
  // Exactly as long as the limit, so with "G1" in front it is two characters over even after the
  // space is dropped. The cases with kGcodeLineLimit - 2 digits land exactly on the limit and must
  // pass.
  const std::string longest(kGcodeLineLimit, 'X');
  struct Case {
    std::string line;
    bool good;
  };
  const Case cases[] = {
      {"G0 Z2", true},
      {"M3 S30", true},
      {"G1 Z0 (down slowly, the comment does not count)", true},
      {"G1 " + longest, false},
      {"G1" + std::string(kGcodeLineLimit - 2, '1'), true},
      {"G1 " + std::string(kGcodeLineLimit - 2, '1') + "         ", true},  // spaces are dropped
      {"", false},
      {"   ", false},
      {"(only a comment)", false},
      {"G0 (open", false},
      {"G0\nM2", false},
      {"G0 \x1b", false},
      {"G0 Z\xc3\xa9", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gcodeLineProblem(c.line).empty(), c.good)
        << '"' << c.line << "\" " << gcodeLineProblem(c.line);
}

TEST(HpglOfDrawing, Hp2xxDrawsEveryFileWithoutAWarning) {
  if (!testing::haveHp2xx()) GTEST_SKIP() << "hp2xx is not installed";
  testing::TempDir dir("hpgl");
  for (const auto& [name, drawing] : drawings()) {
    SCOPED_TRACE(name);
    if (drawing.lines.empty()) continue;  // hp2xx has no size for a drawing of nothing
    const PlotterFile file = hpglOfDrawing(drawing);
    ASSERT_EQ(file.error, "");
    const testing::Hp2xxRun run = testing::runHp2xx(file.text, dir.path());
    EXPECT_TRUE(run.clean()) << run.log;
  }
}

TEST(HpglOfDrawing, DotsArePenDownInPlace) {
  const std::string h =
      hpglOfDrawing(page(100, 50, {{{{10, 10}}, kBlack}, {{{10, 10}, {10, 10}}, kBlack}})).text;
  // HPGL has 40 units to the millimetre: x is 10 * 40 = 400 and y is (50 - 10) * 40 = 1600. The
  // pen goes down without coordinates, both for a single point and for two equal ones.
  EXPECT_NE(h.find("PU400,1600;PD;\n"), std::string::npos) << h;
  EXPECT_EQ(h.find("PD400,1600"), std::string::npos) << h;
}

TEST(HpglOfDrawing, EightPensUnlessToldAndOneWarning) {
  const Drawing d = drawings()[4].second;  // twelve colours
  PlotterFile file = hpglOfDrawing(d);
  EXPECT_EQ(file.penColours.size(), 8u);
  ASSERT_EQ(file.warnings.size(), 1u);
  // Only the start of the warning is fixed; the rest of its wording is free to change.
  EXPECT_EQ(file.warnings[0].rfind("12 colours on 8 pens: colours 9 to 12", 0), 0u)
      << file.warnings[0];
  EXPECT_NE(file.text.find("SP8;"), std::string::npos);
  EXPECT_EQ(file.text.find("SP9;"), std::string::npos);
  // Each pen is taken once: colours sharing a pen are drawn together.
  for (int pen = 1; pen <= 8; ++pen) {
    // The semicolon keeps "SP1;" from matching inside "SP12;". The first and last matches coincide
    // when a pen is selected once.
    const std::string select = "SP" + std::to_string(pen) + ";";
    EXPECT_EQ(file.text.find(select), file.text.rfind(select)) << select;
  }
  PlotterSettings twelve;
  twelve.pens = 12;
  file = hpglOfDrawing(d, twelve);
  EXPECT_EQ(file.penColours.size(), 12u);
  EXPECT_TRUE(file.warnings.empty());
  EXPECT_NE(file.text.find("SP12;"), std::string::npos);
}

TEST(HpglOfDrawing, APageBeyondSixteenBitsIsAnErrorNamingItsSize) {
  const PlotterFile file = hpglOfDrawing(page(900, 600, {{{{1, 1}, {2, 2}}, kBlack}}));
  EXPECT_TRUE(file.text.empty());
  EXPECT_NE(file.error.find("900 x 600 mm"), std::string::npos) << file.error;
  EXPECT_NE(file.error.find("819.1 mm"), std::string::npos) << file.error;
  // The far corner is at 819 * 40 = 32760 units, just under the signed 16-bit limit of 32767,
  // whereas 900 mm would need 36000.
  EXPECT_EQ(hpglOfDrawing(page(819, 819, {{{{1, 1}, {819, 819}}, kBlack}})).error, "");
}

TEST(HpglOfDrawing, CoordinatesInPlotterUnitsFromTheBottomLeft) {
  // 30.02 mm is 1200.8 units and must be rounded to 1201, not truncated to 1200. Either drawing
  // direction is accepted.
  const std::string h = hpglOfDrawing(page(100, 50, {{{{10, 5}, {30.02, 5}}, kBlack}})).text;
  EXPECT_TRUE(h.find("PU400,1800;PD1201,1800;") != std::string::npos ||
              h.find("PU1201,1800;PD400,1800;") != std::string::npos)
      << h;
}

TEST(PlotterFiles, GeometryIsCutAtThePage) {
  const Drawing d = page(100, 50, {{{{90, 40}, {150, 40}}, kBlack}, {{{200, 10}}, kBlack}});
  const testing::GrblRun run = runGrbl(gcodeOfDrawing(d).text);
  ASSERT_EQ(run.error, "");
  ASSERT_EQ(run.drawn.size(), 1u);
  // The line runs from 90 to 150 on a page 100 wide, so what is left spans 90 to 100; max and min
  // allow for either direction.
  EXPECT_EQ(std::max(run.drawn[0].a.x, run.drawn[0].b.x), 100);
  EXPECT_EQ(std::min(run.drawn[0].a.x, run.drawn[0].b.x), 90);
  EXPECT_EQ(run.touchdowns.size(), 1u);  // the dot beyond the page is gone
}

// A file past its bound is refused as soon as it is, with no text, in either format; one within
// it is written whole.
TEST(PlotterFiles, AFileLargerThanItsBoundIsRefused) {
  // The lines are laid 90 to a row by integer division, reaching x = 91 and y = 23 at most. All of
  // them lie on the 100 x 50 page, so none is cut.
  std::vector<Polyline> lines;
  for (int k = 0; k < 2000; ++k)
    lines.push_back({{{1.0 + k % 90, 1.0 + k / 90}, {2.0 + k % 90, 1.0 + k / 90}}, kBlack});
  const Drawing d = page(100, 50, lines);
  struct Case {
    const char* format;
    // Default arguments do not carry through a function pointer, so the settings are passed
    // explicitly on every call.
    PlotterFile (*write)(const Drawing&, const PlotterSettings&);
  };
  for (const Case& c : {Case{"HPGL", hpglOfDrawing}, Case{"G-code", gcodeOfDrawing}}) {
    SCOPED_TRACE(c.format);
    PlotterSettings settings;
    const size_t whole = c.write(d, settings).text.size();
    ASSERT_GT(whole, 10000u);
    // The bound is inclusive: a file of exactly this many bytes is written, and one byte less
    // refuses it.
    settings.mostBytes = whole;
    EXPECT_EQ(c.write(d, settings).text.size(), whole);
    settings.mostBytes = whole - 1;
    const PlotterFile refused = c.write(d, settings);
    EXPECT_TRUE(refused.text.empty());
    EXPECT_NE(refused.error.find(std::string("the ") + c.format + " would be larger than"),
              std::string::npos)
        << refused.error;
    EXPECT_NE(refused.error.find("(" + std::to_string(whole - 1) + " bytes)"), std::string::npos)
        << refused.error;
  }
}

}  // namespace
}  // namespace vecfont
