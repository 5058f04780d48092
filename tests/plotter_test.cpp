// The screen as a drawing and its plotter files: coordinates, pens, what is seen drawn once,
// clipping, ordering.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "plotter_readers.h"
#include "vecfont/services/strokes.h"
#include "vecfont/writers/drawing_plotter.h"
#include "vecfont/writers/plotter.h"

namespace vecfont {
namespace {

// The segments an HPGL file draws, each with its pen, ends sorted, in plotter units.
using Drawn = std::tuple<int, long, long, long, long>;
std::multiset<Drawn> hpglSegments(const std::string& hpgl, double* travel = nullptr) {
  std::multiset<Drawn> out;
  std::stringstream in(hpgl);
  std::string command;
  int pen = 0;
  long x = 0, y = 0;
  if (travel) *travel = 0;
  while (std::getline(in, command, ';')) {
    while (!command.empty() && (command[0] == '\n')) command.erase(0, 1);
    if (command.rfind("SP", 0) == 0) pen = std::stoi(command.substr(2));
    std::string rest = command.size() > 2 ? command.substr(2) : "";
    for (char& c : rest)
      if (c == ',') c = ' ';
    std::stringstream numbers(rest);
    if (command == "PD") {  // a dot: the pen lowered where it stands
      out.insert({pen, x, y, x, y});
      continue;
    }
    if (command.rfind("PU", 0) == 0) {
      long nx, ny;
      if (numbers >> nx >> ny) {
        if (travel) *travel += std::hypot(double(nx - x), double(ny - y)) / 40.0;
        x = nx, y = ny;
      }
    } else if (command.rfind("PD", 0) == 0) {
      long nx, ny;
      while (numbers >> nx >> ny) {
        auto a = std::make_pair(x, y), b = std::make_pair(nx, ny);
        if (b < a) std::swap(a, b);
        out.insert({pen, a.first, a.second, b.first, b.second});
        x = nx, y = ny;
      }
    }
  }
  return out;
}

struct Scene {
  StrokeLog log;
  Machine m{{.strokeLog = &log}};
  explicit Scene(int mode = 12) { m.screen(mode); }
  std::string hpgl(PlotterFile* report = nullptr, ScreenDrawingOptions options = {}) {
    PlotterFile file = hpglOfDrawing(screenDrawing(m, log, options));
    if (report) *report = file;
    return file.text;
  }
};

TEST(Plotter, HpglInPlotterUnitsYUp) {
  Scene d;
  d.m.draw("BM100,100 R10 D10");
  // 0.25 mm a pixel, 40 units a millimetre: pixel centre 100.5 is 1005 units; y counts up
  // from the bottom of the 480-pixel screen.
  // The stroke starts at its end nearer the origin (the bottom left corner).
  EXPECT_EQ(d.hpgl(), "IN;\nSP1;\nPU1105,3695;PD1105,3795,1005,3795;\nPU;SP0;\n");
}

TEST(Plotter, ScaleAndTallPixels) {
  struct Case {
    int mode;
    double scale;
    const char* want;
  };
  const std::vector<Case> cases = {
      {12, 1.0, "PU4020,15220;PD4420,15220;"},  // 100.5 px * 40; (480 - 99.5) * 40
      {13, 0.5, "PU2010,2412;PD2210,2412;"},    // y: (200 - 99.5) * 0.5 * 1.2 * 40
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Scene d(c.mode);
    d.m.draw("BM100,99 R10");
    ScreenDrawingOptions options;
    options.scale = c.scale;
    EXPECT_NE(d.hpgl(nullptr, options).find(c.want), std::string::npos) << d.hpgl(nullptr, options);
  }
}

// Retraced lines, the same glyph drawn twice, and a glyph recoloured on its own points: each
// segment is drawn once, in the colour the screen shows.
TEST(Plotter, EachStrokeOnceInItsLastColour) {
  const std::vector<std::pair<const char*, std::multiset<Drawn>>> cases = {
      {"C14 BM100,100 R10 L10", {{1, 1005, 3795, 1105, 3795}}},
      {"C14 BM100,100 R10 BM100,100 R10", {{1, 1005, 3795, 1105, 3795}}},
      {"C14 BM100,100 R10 C4 BM100,100 R10", {{1, 1005, 3795, 1105, 3795}}},
      {"C14 BM100,100 R10 D10 C4 BM110,110 U10",
       {{1, 1005, 3795, 1105, 3795}, {2, 1105, 3695, 1105, 3795}}},
      // Drawn in the background colour, a line is gone from the paper.
      {"C14 BM100,100 R10 C0 BM100,100 R10", {}},
  };
  for (const auto& [macro, want] : cases) {
    SCOPED_TRACE(macro);
    Scene d;
    d.m.draw(macro);
    EXPECT_EQ(hpglSegments(d.hpgl()), want);
  }
}

// A picture on a paper of another attribute (a text on its own background): lines in that
// attribute are not drawn, and colour 0 is ink.
TEST(Plotter, ThePaperCanBeAnyAttribute) {
  Scene d;
  d.m.draw("C14 BM100,100 R10 C0 BM100,110 R10");
  ScreenDrawingOptions options;
  options.paper = 14;
  EXPECT_EQ(hpglSegments(d.hpgl(nullptr, options)),
            (std::multiset<Drawn>{{1, 1005, 3695, 1105, 3695}}));
}

TEST(Plotter, LinesAreCutAtTheirViewport) {
  Scene d;
  d.m.view(100, 100, 199, 199, -1, -1);
  d.m.draw("BM50,50 R100");  // from (150,150) across the right edge at x = 200 (screen)
  ScreenDrawingOptions options;
  options.scale = 1.0;
  // x from 150.5 to the viewport's right edge, 200: 6020 to 8000 units.
  EXPECT_EQ(hpglSegments(d.hpgl(nullptr, options)),
            (std::multiset<Drawn>{{1, 6020, 13180, 8000, 13180}}));
}

// Strokes drawn far apart in a poor order: the file holds the same segments with less travel,
// and lines that continue one another stay one pen-down run.
TEST(Plotter, OrderedToKeepTravelShort) {
  Scene d;
  for (int i = 0; i < 12; ++i) {
    const int x = (i % 2) ? 20 + 10 * i : 600 - 10 * i;
    d.m.draw("BM" + std::to_string(x) + "," + std::to_string(40 + 30 * i) + " R5 D5");
  }
  PlotterFile report;
  double travel = 0;
  const std::string hpgl = d.hpgl(&report);
  const auto segments = hpglSegments(hpgl, &travel);
  EXPECT_EQ(segments.size(), 24u);
  EXPECT_EQ(report.strokes, 12);
  EXPECT_EQ(report.penColours, (std::vector<Rgb>{{255, 255, 255}}));
  EXPECT_LT(report.travel.ordered, report.travel.drawingOrder / 2);
  EXPECT_NEAR(travel, report.travel.ordered, 0.1);
  EXPECT_NEAR(report.drawnMm, 12 * 10 * 0.25, 1e-9);
  // The same segments as drawn in the screen's own order.
  Scene plain;
  for (int i = 0; i < 12; ++i) {
    const int x = (i % 2) ? 20 + 10 * i : 600 - 10 * i;
    plain.m.draw("BM" + std::to_string(x) + "," + std::to_string(40 + 30 * i) + " R5 D5");
  }
  EXPECT_EQ(hpglSegments(plain.hpgl()), segments);
}

TEST(Plotter, GcodeMovesPenCommandsAndPenChanges) {
  Scene d;
  d.m.draw("C14 BM10,10 R4 C9 BM20,10 R4");
  PlotterSettings settings;
  settings.feed = 600;
  settings.penUp = "M5";
  settings.penDown = "M3 S90";
  const std::string g = gcodeOfDrawing(screenDrawing(d.m, d.log), settings).text;
  EXPECT_EQ(g,
            "(vecfont: G-code for GRBL 1.1)\n"
            "(page 160 x 120 mm, units mm, origin bottom left, y up)\n"
            "(pen: lifted and lowered by the lines below)\n"
            "(pen 1: #ffff55)\n"
            "(pen 2: #5555ff)\n"
            "G21\nG90\nG94\nF600\nM5\n"
            "G0 X2.625 Y117.375\nM3 S90\nG1 X3.625 Y117.375\nM5\n"
            "M0 (pen 2: #5555ff)\n"
            "G0 X5.125 Y117.375\nM3 S90\nG1 X6.125 Y117.375\nM5\n"
            "G0 X0 Y0\nM2\n");
  EXPECT_EQ(testing::runGrbl(g, true).error, "");
}

TEST(Plotter, FillsAndTextOnlyWhenAsked) {
  Scene d;
  d.m.print("A");
  d.m.line(100, 100, 103, 101, 4, LineStyle::FilledBox);
  d.m.draw("C2 BM200,200 R10 D10 L10 U10 BF2 P 6,2");
  ScreenDrawingOptions options;
  EXPECT_EQ(hpglSegments(d.hpgl(nullptr, options)).size(), 4u);  // the square's edges
  options.raster = true;
  const auto all = hpglSegments(d.hpgl(nullptr, options));
  // Pens by first use: the letter (1), the box (2), the square (3), the fill (4). The box as two
  // rows, the fill's nine rows inside the square, and the letter's pixel runs.
  EXPECT_EQ(
      std::count_if(all.begin(), all.end(), [](const Drawn& s) { return std::get<0>(s) == 2; }), 2);
  EXPECT_EQ(
      std::count_if(all.begin(), all.end(), [](const Drawn& s) { return std::get<0>(s) == 4; }), 9);
  EXPECT_GT(
      std::count_if(all.begin(), all.end(), [](const Drawn& s) { return std::get<0>(s) == 1; }), 5);
}

TEST(Plotter, PenCommandsAreOneLineOfPrintableText) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"G0 Z2", true},      {"M3 S90", true},        {"", false},
      {"G0 Z2\nM2", false}, {"G0\rZ", false},        {std::string("G0\0Z", 4), false},
      {"\x1b[2J", false},   {"M3 S\xc3\xa9", false}, {std::string(201, 'G'), false},
  };
  for (const auto& [command, ok] : cases)
    EXPECT_EQ(gcodeLineProblem(command).empty(), ok) << command;
}

// What the screen shows, once: parts covered later in another colour or in the background are
// cut off exactly; crossing lines hide nothing; what lies beyond the screen is not drawn.
TEST(Plotter, OnlyWhatTheScreenShows) {
  // At 1 mm a pixel and 40 units a millimetre; y is up from the bottom of 480 pixels.
  const auto at = [](double px) { return static_cast<long>(std::lround(px * 40)); };
  const auto up = [&](double py) { return at(480 - py); };
  const std::vector<std::pair<const char*, std::multiset<Drawn>>> cases = {
      // A line half erased in the background colour: the first half stays.
      {"C14 BM300,240 R20 BM310,240 C0 R10", {{1, at(300.5), up(240.5), at(310.5), up(240.5)}}},
      // Half drawn over in another colour: each part in the colour the screen shows.
      {"C14 BM300,240 R20 BM310,240 C4 R20",
       {{1, at(300.5), up(240.5), at(310.5), up(240.5)},
        {2, at(310.5), up(240.5), at(330.5), up(240.5)}}},
      // The middle covered the other way round.
      {"C14 BM300,240 R30 C4 BM320,240 L10",
       {{1, at(300.5), up(240.5), at(310.5), up(240.5)},
        {1, at(320.5), up(240.5), at(330.5), up(240.5)},
        {2, at(310.5), up(240.5), at(320.5), up(240.5)}}},
      // A crossing line hides no length.
      {"C14 BM300,240 R20 C4 BM310,230 D20",
       {{1, at(300.5), up(240.5), at(320.5), up(240.5)},
        {2, at(310.5), up(250.5), at(310.5), up(230.5)}}},
      // Retraced: once.
      {"C14 BM300,240 D6 U6 D6", {{1, at(300.5), up(246.5), at(300.5), up(240.5)}}},
      // Off the screen: cut at its edge.
      {"C13 BM600,400 R100", {{1, at(600.5), up(400.5), at(640), up(400.5)}}},
  };
  for (const auto& [macro, want] : cases) {
    SCOPED_TRACE(macro);
    Scene d;
    d.m.draw(macro);
    ScreenDrawingOptions options;
    options.scale = 1;
    EXPECT_EQ(hpglSegments(d.hpgl(nullptr, options)), want);
  }
}

// A filled box drawn later hides what lies in it, in any colour; one drawn before hides nothing.
TEST(Plotter, AFilledBoxHidesWhatItCovers) {
  const auto at = [](double px) { return static_cast<long>(std::lround(px * 40)); };
  const auto up = [&](double py) { return at(480 - py); };
  struct Case {
    const char* name;
    int boxColour;
    bool boxFirst;
    std::multiset<Drawn> want;
  };
  const std::vector<Case> cases = {
      {"erased",
       0,
       false,
       {{1, at(100.5), up(100.5), at(110), up(100.5)},
        {1, at(121), up(100.5), at(140.5), up(100.5)}}},
      {"painted over",
       4,
       false,
       {{1, at(100.5), up(100.5), at(110), up(100.5)},
        {1, at(121), up(100.5), at(140.5), up(100.5)}}},
      {"under the line", 4, true, {{1, at(100.5), up(100.5), at(140.5), up(100.5)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene d;
    if (c.boxFirst) d.m.line(110, 90, 120, 110, c.boxColour, LineStyle::FilledBox);
    d.m.draw("C14 BM100,100 R40");
    if (!c.boxFirst) d.m.line(110, 90, 120, 110, c.boxColour, LineStyle::FilledBox);
    ScreenDrawingOptions options;
    options.scale = 1;
    EXPECT_EQ(hpglSegments(d.hpgl(nullptr, options)), c.want);
  }
}

// A turned line cut at the screen's edge ends on the page, not a rounding error beyond it.
TEST(Plotter, CutLinesEndOnThePage) {
  for (const char* macro : {"C7 TA59 U12 S8 R420", "TA-31 BM320,240 R900", "TA13 BM0,0 L50 U50"}) {
    SCOPED_TRACE(macro);
    Scene d;
    d.m.draw(macro);
    const vecfont::Drawing drawing = screenDrawing(d.m, d.log);
    ASSERT_FALSE(drawing.lines.empty());
    for (const Polyline& line : drawing.lines)
      for (const PagePoint& p : line.points) {
        EXPECT_GE(p.x, 0);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.x, drawing.width);
        EXPECT_LE(p.y, drawing.height);
      }
  }
}

}  // namespace
}  // namespace vecfont
