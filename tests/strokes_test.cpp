// The stroke log: what it records beside the pixels, and that it describes the same picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "vecfont/services/machine.h"
#include "vecfont/services/raster.h"
#include "vecfont/services/strokes.h"

namespace vecfont {
namespace {

// Pixel centre (x, y) in 1/256 pixel.
constexpr StrokePoint centre(int x, int y) {
  return {(x << 8) + 128, (y << 8) + 128};
}

std::vector<std::vector<StrokePoint>> polylines(const StrokeLog& log) {
  std::vector<std::vector<StrokePoint>> out;
  for (const StrokeItem& item : log.items())
    if (item.kind == StrokeItem::Polyline)
      out.emplace_back(log.points().begin() + item.first,
                       log.points().begin() + item.first + item.count);
  return out;
}

struct PolylineCase {
  const char* name;
  const char* macro;
  std::vector<std::vector<StrokePoint>> want;  // from the pen at (100,100), mode 12
};

TEST(StrokeLog, LinesJoinIntoPolylinesAtFullPrecision) {
  const std::vector<PolylineCase> cases = {
      {"one line", "R10", {{centre(100, 100), centre(110, 100)}}},
      {"a path continues",
       "R10 D5 L3",
       {{centre(100, 100), centre(110, 100), centre(110, 105), centre(107, 105)}}},
      {"a blind move starts another",
       "R2 BR2 R2",
       {{centre(100, 100), centre(102, 100)}, {centre(104, 100), centre(106, 100)}}},
      {"N draws but leaves the pen",
       "NR4 D4",
       {{centre(100, 100), centre(104, 100)}, {centre(100, 100), centre(100, 104)}}},
      {"a new colour starts another",
       "R2 C4 R2",
       {{centre(100, 100), centre(102, 100)}, {centre(102, 100), centre(104, 100)}}},
      {"a zero move is a dot", "R0", {{centre(100, 100), centre(100, 100)}}},
      {"a zero move inside a path adds nothing",
       "R3 R0 D1",
       {{centre(100, 100), centre(103, 100), centre(103, 101)}}},
      // Turned by 45 degrees: R10 ends at 10*cos, -10*sin = 1810/256 pixel away on each axis.
      {"turned moves keep their fraction",
       "TA45 R10",
       {{centre(100, 100), {(100 << 8) + 128 + 1810, (100 << 8) + 128 - 1810}}}},
      {"an absolute point is a pixel centre",
       "TA45 R10 M20,30",
       {{centre(100, 100), {(100 << 8) + 128 + 1810, (100 << 8) + 128 - 1810}, centre(20, 30)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StrokeLog log;
    Machine m({.strokeLog = &log});
    m.screen(12);
    m.pset(100, 100, 0);  // the pen there, nothing drawn
    m.draw("C15");
    m.draw(c.macro);
    EXPECT_EQ(polylines(log), c.want);
  }
}

// Every macro drawn three times in a row, so that the compiled replay draws the later ones;
// the log must be the same as when every one is scanned.
TEST(StrokeLog, ReplayedMacrosLogWhatScannedOnesDo) {
  const std::vector<const char*> macros = {
      "S8 U8 R4 D8 BR3",
      "TA30 S12 R10 E4 F4 G4 H4",
      "A1 S6 U3 R5 M+2,-3",
      "C4 BM200,200 R20 D20 L20 U20 BF2 P 2,4",
      "TA-137 S3 NU9 NL9 NR9 ND9 BM+12,0",
      "C14 M320,240 TA15 R30",
      "S255 R30",
  };
  for (const char* macro : macros) {
    SCOPED_TRACE(macro);
    auto runThrice = [&](bool compiled) {
      auto log = std::make_unique<StrokeLog>();
      Machine m({.strokeLog = log.get(), .compiledMacros = compiled});
      m.screen(12);
      for (int i = 0; i < 3; ++i) {
        m.pset(150 + 60 * i, 100 + 7 * i, 0);  // a pen position with a fraction of 1/2
        m.draw(macro);
      }
      return log;
    };
    const auto scanned = runThrice(false), replayed = runThrice(true);
    EXPECT_EQ(polylines(*replayed), polylines(*scanned));
    EXPECT_EQ(replayed->runs(), scanned->runs());
    ASSERT_EQ(replayed->items().size(), scanned->items().size());
  }
}

// The runs of a P fill are exactly the pixels the fill painted; areas are read before the fill.
TEST(StrokeLog, AreaIsThePaintedRegion) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"a box", "C4 BM100,100 R30 D20 L30 U20 BF3 P2,4"},
      {"a ring: the hole stays",
       "C4 BM100,100 R40 D40 L40 U40 BM110,110 R10 D10 L10 U10 "
       "BM102,102 P5,4"},
      {"a diagonal gap leaks 4-connected only", "C4 BM50,50 F20 BM50,52 P6,4"},
      {"fill in the border colour", "C4 BM100,100 R30 D20 L30 U20 BF3 P4,4"},
      {"from a border pixel: nothing", "C4 BM100,100 R30 BM100,100 P6,4"},
  };
  for (const auto& [name, macro] : cases) {
    SCOPED_TRACE(name);
    StrokeLog log;
    Machine m({.strokeLog = &log});
    m.screen(12);
    m.view(20, 20, 400, 300, -1, -1);  // the fill stays inside a viewport
    const std::string text = macro;
    const size_t p = text.rfind('P');
    m.draw(text.substr(0, p));
    const Pixels before = m.screenBuffer().pixels;
    m.draw(text.substr(p));
    const Pixels& after = m.screenBuffer().pixels;
    std::set<size_t> area;
    const StrokeItem* item = nullptr;
    for (const StrokeItem& i : log.items())
      if (i.kind == StrokeItem::Area) item = &i;
    if (item)
      for (uint32_t r = item->first; r < item->first + item->count; ++r)
        for (int x = log.runs()[r].left; x <= log.runs()[r].right; ++x)
          area.insert(static_cast<size_t>(log.runs()[r].y) * 640 + x);
    for (size_t i = 0; i < after.size(); ++i) {
      if (area.count(i))
        ASSERT_EQ(after[i], item->colour) << "at " << i % 640 << "," << i / 640;
      else
        ASSERT_EQ(after[i], before[i])
            << "painted outside the area at " << i % 640 << "," << i / 640;
    }
    for (size_t i : area)
      ASSERT_TRUE(i % 640 >= 20 && i % 640 <= 400 && i / 640 >= 20 && i / 640 <= 300);
  }
}

TEST(StrokeLog, WhatAWholeScreenFillHidesIsDropped) {
  StrokeLog log;
  Machine m({.strokeLog = &log});
  m.screen(12);
  m.draw("R10");
  m.cls();
  ASSERT_EQ(log.items().size(), 1u);
  EXPECT_EQ(log.items()[0].kind, StrokeItem::Box);
  m.draw("R10");
  m.view(10, 10, 100, 100, 3, 14);    // a viewport's fill hides only its inside: the line stays
  EXPECT_EQ(log.items().size(), 4u);  // box, line, fill, frame
  m.draw("P 0,0");                    // fills the viewport alone
  m.view();
  m.line(0, 0, 639, 479, 9, LineStyle::FilledBox);
  ASSERT_EQ(log.items().size(), 1u);
  EXPECT_EQ(log.items()[0].colour, 9);
  m.screen(13);
  EXPECT_TRUE(log.items().empty());
  EXPECT_EQ(log.width(), 320);
  EXPECT_EQ(log.height(), 200);
}

// A glyph drawn again on the same points (to erase or recolour it) hides the first drawing;
// the same shape elsewhere, reversed, or in another clip does not.
TEST(StrokeLog, AShapeDrawnAgainOnItsPointsHidesTheFirst) {
  StrokeLog log;
  Machine m({.strokeLog = &log});
  m.screen(12);
  const char* glyph = "TA20 S6 R8 U8 L4";
  auto at = [&](int x, int y, int colour) {
    m.pset(x, y, m.point(x, y));  // as the text routines set the pen
    m.draw("C" + std::to_string(colour));
    m.draw(glyph);
  };
  at(100, 100, 14);               // 0: hidden by 3
  at(200, 100, 14);               // 1: elsewhere
  m.draw("BM100,100 TA0 U8 L8");  // 2: another shape
  at(100, 100, 0);                // 3: the same points, in black
  m.view(0, 0, 300, 300, -1, -1);
  at(200, 100, 3);  // 4: the points of 1 in another clip
  const std::vector<bool> hidden = log.hiddenByLater();
  std::vector<bool> polylineHidden;
  for (size_t i = 0; i < log.items().size(); ++i)
    if (log.items()[i].kind == StrokeItem::Polyline) polylineHidden.push_back(hidden[i]);
  EXPECT_EQ(polylineHidden, (std::vector<bool>{true, false, false, false, false}));
}

TEST(StrokeLog, PsetThatChangesNothingDrawsNothing) {
  StrokeLog log;
  Machine m({.strokeLog = &log});
  m.screen(12);
  m.pset(5, 6, 0);
  EXPECT_TRUE(log.items().empty());
  m.pset(5, 6, 12);
  ASSERT_EQ(polylines(log), (std::vector<std::vector<StrokePoint>>{{centre(5, 6), centre(5, 6)}}));
  m.pset(5, 6, 12);
  EXPECT_EQ(log.items().size(), 1u);
}

TEST(StrokeLog, ConsoleTextIsCellsAndScrollsWithThePicture) {
  StrokeLog log;
  Machine m({.strokeLog = &log});
  m.screen(12);
  m.print("Hi");
  ASSERT_EQ(log.items().size(), 1u);
  const StrokeItem& text = log.items()[0];
  EXPECT_EQ(text.kind, StrokeItem::Text);
  EXPECT_EQ(log.text().substr(text.first, text.count), "Hi");
  EXPECT_EQ(text.box, (ClipRect{0, 0, 15, 15}));
  EXPECT_EQ(text.cellHeight, 16);
  m.line(100, 470, 200, 470, 14);            // on the last row of cells
  for (int i = 0; i < 29; ++i) m.print("");  // one more line than the rows: one scroll
  // The text of row 0 left the screen; the line moved up one cell with the picture.
  const auto lines = polylines(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], (std::vector<StrokePoint>{centre(100, 454), centre(200, 454)}));
  for (const StrokeItem& item : log.items()) EXPECT_NE(item.kind, StrokeItem::Text);
  // And the pixels agree.
  EXPECT_EQ(m.screenBuffer().at(150, 454), 14);
  EXPECT_EQ(m.screenBuffer().at(150, 470), 0);
}

TEST(StrokeLog, LineBoxesAndViewportsCarryTheirClip) {
  StrokeLog log;
  Machine m({.strokeLog = &log});
  m.screen(12);
  m.view(50, 60, 150, 160, -1, 2);
  m.line(0, 0, 10, 0, 7, LineStyle::Box);
  const auto lines = polylines(log);
  ASSERT_EQ(lines.size(), 2u);
  // The frame, one pixel outside the viewport, clipped to the screen; a box in the viewport,
  // its corners relative to the viewport's.
  EXPECT_EQ(lines[0], (std::vector<StrokePoint>{centre(49, 59), centre(151, 59), centre(151, 161),
                                                centre(49, 161), centre(49, 59)}));
  // Its zero-length edges add nothing.
  EXPECT_EQ(lines[1], (std::vector<StrokePoint>{centre(50, 60), centre(60, 60), centre(50, 60)}));
  EXPECT_EQ(log.clips()[log.items()[0].clip], (ClipRect{0, 0, 639, 479}));
  EXPECT_EQ(log.clips()[log.items()[1].clip], (ClipRect{50, 60, 150, 160}));
}

// The toolbox's text through the log: every line the raster drew is in it, with the same
// integer ends as the segment log.
TEST(StrokeLog, AgreesWithTheSegmentLog) {
  StrokeLog log;
  std::vector<Segment> segments;
  Machine m({.segmentLog = &segments, .strokeLog = &log});
  m.screen(12);
  for (int angle : {0, 30, 90, 137, 200})
    m.draw("BM320,240 TA" + std::to_string(angle) + " S7 R10 U6 E3 F3 G2 NH4 L5");
  std::vector<Segment> fromLog;
  for (const StrokeItem& item : log.items()) {
    if (item.kind != StrokeItem::Polyline) continue;
    for (uint32_t i = item.first + 1; i < item.first + item.count; ++i) {
      const StrokePoint a = log.points()[i - 1], b = log.points()[i];
      fromLog.push_back(
          {a.x >> 8, a.y >> 8, b.x >> 8, b.y >> 8, item.colour, log.clips()[item.clip]});
    }
  }
  // Zero-length continuations are folded into the polyline; the rest is one to one.
  std::vector<Segment> drawn;
  for (const Segment& s : segments)
    if (!(s.x0 == s.x1 && s.y0 == s.y1) || drawn.empty() || drawn.back().x1 != s.x0 ||
        drawn.back().y1 != s.y0)
      drawn.push_back(s);
  EXPECT_EQ(fromLog, drawn);
}

}  // namespace
}  // namespace vecfont

namespace vecfont {
namespace {

// Everything a stroke log holds, as text, for comparing two logs.
std::string logText(const StrokeLog& log) {
  std::string out;
  const auto add = [&out](auto... values) {
    ((out += std::to_string(values) + ' '), ...);
    out += '\n';
  };
  for (const StrokeItem& i : log.items())
    add(int{i.kind}, int{i.colour}, int{i.background}, i.clip, i.first, i.count, i.box.left,
        i.box.top, i.box.right, i.box.bottom);
  for (const StrokePoint& p : log.points()) add(p.x, p.y);
  for (const ClipRect& c : log.clips()) add(c.left, c.top, c.right, c.bottom);
  return out + log.text();
}

// A machine that keeps no pixels logs the very strokes and segments one with pixels does, with
// the same pen, colour and errors, also where the work limit stops a statement by the pixels it
// counts and where lines run off the screen or the viewport.
TEST(StrokeLog, AMachineWithoutPixelsLogsWhatOneWithPixelsDoes) {
  struct Case {
    const char* what;
    int mode;
    uint64_t workLimit;
    std::vector<std::string> program;  // "V": a VIEW with a border, "B": a filled LINE box,
                                       // "p": PSET at the colour of the pixel; else DRAW
  };
  const std::vector<Case> cases = {
      {"lines and moves", 12, 0, {"C14 S8 U8 R4 D8 BR3 E5 F5 G5 H5", "TA30 R40 U20 NL9"}},
      {"off the screen and back", 12, 0, {"BM600,20 R200 D100 L400", "BM-50,-50 F600"}},
      {"in a viewport", 12, 0, {"V", "BM0,0 R300 D300 L300 U300", "TA45 S40 R9 U9"}},
      {"boxes and dots", 13, 0, {"p", "B", "C3 R5 BM200,100 R0"}},
      {"pen set on a fresh picture", 12, 0, {"p", "R10"}},
      {"work limit met by the pixels of a line", 12, 600, {"R100", "D300", "L700 U700"}},
      // 4 bytes and 101 pixels; 15 bytes and 640 pixels on the screen (from x -80 to 920).
      {"work limit one short of a line", 12, 104, {"R100"}},
      {"work limit just enough for a line", 12, 105, {"R100"}},
      {"work limit one short of a clipped line", 12, 654, {"BM-400,10 R1000"}},
      {"work limit just enough for a clipped line", 12, 655, {"BM-400,10 R1000"}},
      {"work limit met on a clipped line", 12, 900, {"BM-400,10 R1000", "BM-400,20 R1200"}},
      {"beyond 16 bits", 12, 0, {"S255 R30000 R30000", "U5"}},
  };
  for (const Case& c : cases) {
    StrokeLog logs[2];
    std::vector<Segment> segments[2];
    std::string outcome[2];
    for (int raster = 0; raster < 2; ++raster) {
      Machine m({.segmentLog = &segments[raster],
                 .strokeLog = &logs[raster],
                 .raster = raster == 1,
                 .workLimit = c.workLimit});
      m.screen(c.mode);
      for (const std::string& step : c.program) {
        try {
          if (step == "V")
            m.view(40, 30, 250, 160, -1, 3);
          else if (step == "B")
            m.line(10, 10, 30, 40, 0, LineStyle::FilledBox);
          else if (step == "p")
            m.pset(50, 60, m.point(50.0, 60.0));
          else
            m.draw(step);
          outcome[raster] += "ok ";
        } catch (const BasicError& e) {
          outcome[raster] +=
              "error " + std::to_string(e.number()) + " at " + std::to_string(e.position()) + " ";
        }
        const GraphicsState& g = m.graphics();
        outcome[raster] += std::to_string(g.penX) + "," + std::to_string(g.penY) + " " +
                           std::to_string(g.colour) + "\n";
      }
      EXPECT_EQ(m.screenBuffer().pixels.empty(), raster == 0) << c.what;
    }
    EXPECT_EQ(outcome[0], outcome[1]) << c.what;
    if (std::string(c.what).find("one short") != std::string::npos) {
      EXPECT_NE(outcome[1].find("error"), std::string::npos) << c.what;
    }
    if (std::string(c.what).find("just enough") != std::string::npos) {
      EXPECT_EQ(outcome[1].find("error"), std::string::npos) << c.what;
    }
    EXPECT_EQ(segments[0], segments[1]) << c.what;
    EXPECT_EQ(logText(logs[0]), logText(logs[1])) << c.what;
  }
}

// Without pixels nothing can be read back once drawn: a fill, or a pixel after a line, is
// refused instead of answered wrong.
TEST(StrokeLog, AMachineWithoutPixelsRefusesToReadThemBack) {
  StrokeLog log;
  Machine m({.strokeLog = &log, .raster = false});
  m.screen(12);
  EXPECT_EQ(m.point(10.0, 10.0), 0);  // a fresh picture is black
  EXPECT_EQ(m.point(-5.0, 10.0), -1);
  m.draw("R5");
  EXPECT_THROW(m.point(10.0, 10.0), std::logic_error);
  EXPECT_THROW(m.draw("BM100,100 P4,15"), std::logic_error);
  m.screen(13);  // a new picture is black again
  EXPECT_EQ(m.point(10.0, 10.0), 0);
}

// The raster is chosen on the text screen for the pictures to come; a picture keeps what it
// started with.
TEST(StrokeLog, TheRasterIsChosenBeforeAPictureStarts) {
  Machine m;
  m.setRaster(false);
  m.screen(12);
  EXPECT_TRUE(m.screenBuffer().pixels.empty());
  EXPECT_THROW(m.setRaster(true), std::logic_error);
  m.screen(0);
  m.setRaster(true);
  m.screen(13);
  EXPECT_EQ(m.screenBuffer().pixels.size(), 320u * 200u);
  EXPECT_TRUE(m.config().raster);
}

// The box of the pixels not in `paper`, as a scan finds it; empty when none.
ClipRect scannedInk(const Screen& screen, uint8_t paper) {
  ClipRect ink{0, 0, -1, -1};
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      if (screen.at(x, y) != paper) {
        if (ink.right < ink.left) ink = {x, y, x, y};
        ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x),
               std::max(ink.bottom, y)};
      }
  return ink;
}

// The ink the log tells is the ink on the pixels, to the pixel; where it cannot tell it says so.
TEST(StrokeLog, TheInkItTellsIsTheInkOnThePixels) {
  struct Case {
    const char* what;
    uint8_t paper;
    std::vector<std::string> program;  // "paper": a filled box of the paper over the canvas;
                                       // "text": PRINT; else DRAW
    bool told;                         // whether the log tells the ink
  };
  const std::vector<Case> cases = {
      {"nothing drawn", 0, {}, true},
      {"lines", 0, {"C14 TA30 U8 R4 D8 E9"}, true},
      {"turned moves with fractions", 0, {"TA17 S5 C9 U9 R7 D3", "TA-33 E5 NG7 H3"}, true},
      {"dots", 0, {"C14 BM5,5 R0 BM9,40 R0"}, true},
      {"a fill", 0, {"C14 BM10,10 R20 D20 L20 U20 BM+5,5 P3,14"}, true},
      {"on a paper of its own", 255, {"paper", "C15 BM10,10 R20 D5"}, true},
      {"a paper never laid", 255, {"C15 R5"}, true},
      {"paper drawn first", 0, {"C0 R20 C14 BM10,10 D5"}, true},
      {"paper drawn over ink", 0, {"C14 BM10,10 R20 C0 L10"}, false},
      {"a line off the canvas", 0, {"C14 BM60,20 R20"}, false},
      {"console text", 0, {"text"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StrokeLog log;
    Machine m({.strokeLog = &log});
    m.canvas(64, 48);
    for (const std::string& step : c.program)
      if (step == "paper")
        m.line(0, 0, 63, 47, c.paper, LineStyle::FilledBox);
      else if (step == "text")
        m.print("Hi");
      else
        m.draw(step);
    const std::optional<ClipRect> told = inkOf(log, c.paper);
    ASSERT_EQ(told.has_value(), c.told);
    if (told) {
      EXPECT_EQ(*told, scannedInk(m.screenBuffer(), c.paper));
    }
  }
}

// The graphics state a program can see, as text; the colour apart.
std::string graphicsText(const Machine& m) {
  const GraphicsState& g = m.graphics();
  const Viewport& v = g.viewport;
  std::string out;
  for (const int value :
       {int{g.penX}, int{g.penY}, int{g.penFracX}, int{g.penFracY}, g.scale, int{g.turnSet},
        g.turnDegrees, int{g.blind}, int{g.noUpdate}, v.left, v.top, v.right, v.bottom})
    out += std::to_string(value) + ' ';
  return out;
}

// Counts the drawing statements a back end hears of.
struct DrawnCount : Backend {
  uint8_t readKey(const Machine&) override { return ' '; }
  void drawn(const Machine&) override { ++statements; }
  int statements = 0;
};

// movePen is PSET (x,y), POINT(x,y): the same pen, colour, pixels, logs, notices and errors,
// on every kind of spot, with and without the stroke log; without pixels the same but for the
// colour on a drawn picture, which it cannot read and leaves as it was.
TEST(StrokeLog, MovePenIsPsetInThePixelsOwnColour) {
  struct Case {
    const char* what;
    int mode;             // 0: the text screen; -1: a 64x48 canvas
    std::string before;   // DRAW first ("" none; "V" a VIEW (40,30)-(250,160) with frame)
    int x, y;             // where the pen goes, relative to the viewport
    bool unread = false;  // without pixels the colour cannot be read here
  };
  const std::vector<Case> cases = {
      {"a fresh picture", 12, "", 50, 60},
      {"a lit pixel", 12, "C14 BM40,60 R20 C3", 50, 60, true},
      {"a dark pixel of a drawn picture", 12, "C14 BM40,60 R20", 50, 61, true},
      {"off the left edge", 12, "C14 R20", -5, 10},
      {"beyond the 16 bits of a coordinate's right", 12, "", 32767, -32768},
      {"inside a viewport", 12, "V", 5, 5, true},
      {"outside a viewport on a lit frame", 12, "V", -1, -1},
      {"a lit pixel of mode 13", 13, "C200 BM10,10 R5 C1", 12, 10, true},
      {"off mode 13", 13, "C200 R5", 320, 5},
      {"a canvas", -1, "C77 BM0,0 F9", 3, 3, true},
      {"the text screen", 0, "", 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 0: PSET at POINT's colour; 1: movePen; 2: movePen without pixels.
    std::string state[3], logs[3];
    std::vector<Segment> segments[3];
    Pixels pixels[2];
    int notices[3] = {}, colour[3] = {}, colourBefore = 0;
    for (int way = 0; way < 3; ++way) {
      StrokeLog log;
      DrawnCount backend;
      Machine m({.backend = &backend,
                 .segmentLog = &segments[way],
                 .strokeLog = &log,
                 .raster = way < 2});
      if (c.mode == -1)
        m.canvas(64, 48);
      else if (c.mode != 0)
        m.screen(c.mode);
      if (c.before == "V")
        m.view(40, 30, 250, 160, -1, 6);
      else if (!c.before.empty())
        m.draw(c.before);
      const int heard = backend.statements;
      colourBefore = m.graphics().colour;
      try {
        if (way == 0)
          m.pset(c.x, c.y, m.point(c.x, c.y));
        else
          m.movePen(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y));
        state[way] = graphicsText(m);
      } catch (const BasicError& e) {
        state[way] = "error " + std::to_string(e.number()) + " in " + e.where();
      }
      colour[way] = m.graphics().colour;
      notices[way] = backend.statements - heard;
      logs[way] = logText(log);
      if (way < 2) pixels[way] = m.screenBuffer().pixels;
    }
    EXPECT_EQ(state[1], state[0]);
    EXPECT_EQ(colour[1], colour[0]);
    EXPECT_EQ(logs[1], logs[0]);
    EXPECT_EQ(segments[1], segments[0]);
    EXPECT_TRUE(pixels[1] == pixels[0]);
    EXPECT_EQ(notices[1], notices[0]);
    EXPECT_EQ(state[2], state[0]);
    EXPECT_EQ(colour[2], c.unread ? colourBefore : colour[0]);
    EXPECT_EQ(logs[2], logs[0]);
    EXPECT_EQ(segments[2], segments[0]);
    EXPECT_EQ(notices[2], notices[0]);
  }
}

}  // namespace
}  // namespace vecfont
