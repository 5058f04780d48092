// Pen-travel ordering: nothing lost or added, joined end to end, never worse than the drawing
// order, and clearly better than nearest-neighbour on a page of text.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "vecfont/services/machine.h"
#include "vecfont/services/strokes.h"
#include "vecfont/toolbox/vecfont.h"
#include "vecfont/writers/pen_order.h"

namespace vecfont {
namespace {

// Every segment (ends sorted) and every dot of a drawing, with its colour.
using Piece = std::tuple<uint8_t, uint8_t, uint8_t, double, double, double, double>;
// Reduces a drawing to a sorted list that does not depend on the order of the strokes, their
// direction or how they are joined, so two drawings with equal lists have the same ink. Duplicates
// stay in the list, so a segment drawn twice must still be there twice.
std::vector<Piece> pieces(const Drawing& d) {
  std::vector<Piece> out;
  for (const Polyline& line : d.lines) {
    const Rgb c = line.colour;
    std::vector<PagePoint> points;
    // Repeated neighbouring points are dropped, or a join could add segments of no length.
    for (const PagePoint& p : line.points)
      if (points.empty() || !(points.back() == p)) points.push_back(p);
    // A dot, also one given as several equal points, is recorded as a segment from the point to
    // itself. A line without points adds nothing.
    if (points.size() == 1)
      out.emplace_back(c.r, c.g, c.b, points[0].x, points[0].y, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) {
      PagePoint a = points[i - 1], b = points[i];
      // The smaller end by x, then y, goes first: (30,10) to (20,10) is recorded as (20,10) to
      // (30,10).
      if (std::tie(b.x, b.y) < std::tie(a.x, a.y)) std::swap(a, b);
      out.emplace_back(c.r, c.g, c.b, a.x, a.y, b.x, b.y);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The fixed seed makes a drawing repeatable with one standard library; the distributions may give
// other values with another.
Drawing randomDrawing(unsigned seed, int strokes, int colours) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> where(0, 200);
  std::uniform_int_distribution<int> points(1, 4), colour(0, colours - 1);
  Drawing d;
  d.width = 200, d.height = 200;
  for (int i = 0; i < strokes; ++i) {
    Polyline line;
    // The factor keeps the colours apart and fits a byte for up to seven of them, the last being 6
    // * 40 = 240.
    line.colour = Rgb{uint8_t(colour(random) * 40), 0, 0};
    const int n = points(random);
    // Rounding to whole units lets ends coincide now and then. One point makes a dot. The braces
    // fix the order of the two draws, x before y.
    for (int k = 0; k < n; ++k)
      line.points.push_back({std::round(where(random)), std::round(where(random))});
    d.lines.push_back(line);
  }
  return d;
}

// A page of text as the run time draws it: 24 rows of the standard font, in millimetres at a
// quarter of a millimetre a pixel.
Drawing pageOfText() {
  // Declared before the machine, which holds a pointer to it, so that it is destroyed after it.
  StrokeLog log;
  Machine m({.directory = VECFONT_SOURCE_DIR "/fonts", .strokeLog = &log});
  Toolbox tb(m);
  LOADFONT(tb, "ASCII.VEC");
  m.screen(12);
  const char* rows[] = {"The quick brown fox jumps over the lazy dog.",
                        "Pack my box with five dozen liquor jugs!",
                        "Sphinx of black quartz, judge my vow: 0123456789"};
  // The last row starts at 15 + 23 * 19 = 452, within the 480 pixels that 120 mm make.
  for (int row = 0; row < 24; ++row) OUTTEXT(tb, rows[row % 3], 10, 15 + row * 19, 8, 15, 0);
  Drawing d;
  d.width = 160, d.height = 120;
  for (const StrokeItem& item : log.items()) {
    if (item.kind != StrokeItem::Polyline) continue;
    Polyline line;
    // The items share one array of points, and first and count mark an item's stretch of it.
    for (uint32_t k = 0; k < item.count; ++k) {
      const StrokePoint p = log.points()[item.first + k];
      // Log coordinates are in 1/256 pixel: 2560 is 10 pixels, or 2.5 mm.
      line.points.push_back({p.x / 256.0 * 0.25, p.y / 256.0 * 0.25});
    }
    d.lines.push_back(line);
  }
  return d;
}

TEST(PenOrder, KeepsEverySegmentAndDotAndNeverTravelsMoreThanTheDrawingOrder) {
  struct Case {
    unsigned seed;
    int strokes, colours;
  };
  // The first cases are an empty drawing, a single stroke and a pair, where there is little or
  // nothing to reorder.
  const Case cases[] = {{1, 0, 1},   {2, 1, 1},   {3, 2, 1},   {4, 30, 1},
                        {5, 300, 1}, {6, 300, 5}, {7, 2000, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    const Drawing d = randomDrawing(c.seed, c.strokes, c.colours);
    PenTravel travel;
    const Drawing ordered = orderForPlotter(d, {}, &travel);
    EXPECT_EQ(pieces(ordered), pieces(d));
    // The allowance is for rounding, as the same distances may be added in another order.
    EXPECT_LE(travel.ordered, travel.drawingOrder + 1e-9);
    // The reported travel is measured again from the result, starting at the bottom left; y grows
    // downwards, so that corner is (0, height).
    EXPECT_NEAR(travel.ordered, penUpTravel(ordered.lines, {0, d.height}), 1e-6);
    // The pens in the order of their first stroke, each taken once.
    std::vector<Rgb> seen;
    for (size_t i = 0; i < ordered.lines.size(); ++i)
      if (i == 0 || !(ordered.lines[i].colour == ordered.lines[i - 1].colour)) {
        // At a change of colour the new one must not have been used before: red, blue, red fails
        // at the second red.
        EXPECT_EQ(std::find(seen.begin(), seen.end(), ordered.lines[i].colour), seen.end());
        seen.push_back(ordered.lines[i].colour);
      }
  }
}

TEST(PenOrder, StrokesMeetingEndToEndAreJoinedEitherWayRound) {
  Drawing d;
  d.width = d.height = 100;
  // The first four strokes form one run, (0,50) (10,10) (20,10) (30,10) (30,30), with the second
  // stored backwards. The red stroke needs another pen and stays apart, hence two lines.
  d.lines = {{{{10, 10}, {20, 10}}, {}},
             {{{30, 10}, {20, 10}}, {}},
             {{{30, 10}, {30, 30}}, {}},
             {{{0, 50}, {10, 10}}, {}},
             {{{80, 80}, {90, 90}}, Rgb{255, 0, 0}}};
  const Drawing ordered = orderForPlotter(d);
  ASSERT_EQ(ordered.lines.size(), 2u);
  EXPECT_EQ(ordered.lines[0].points.size(), 5u);
  EXPECT_EQ(pieces(ordered), pieces(d));
  // From the origin at the bottom left, the run starts at its near end.
  EXPECT_EQ(ordered.lines[0].points.front(), (PagePoint{0, 50}));
}

TEST(PenOrder, WithoutOptimisingTheDrawingOrderStays) {
  const Drawing d = randomDrawing(9, 50, 1);
  PenOrderOptions options;
  options.optimise = false;
  PenTravel travel;
  const Drawing same = orderForPlotter(d, options, &travel);
  // Stops the test here on a mismatch, since the loop indexes both lists together.
  ASSERT_EQ(same.lines.size(), d.lines.size());
  for (size_t i = 0; i < d.lines.size(); ++i)
    EXPECT_EQ(same.lines[i].points.front(), d.lines[i].points.front());
  EXPECT_EQ(travel.ordered, travel.drawingOrder);
}

TEST(PenOrder, APageOfTextTravelsClearlyLessThanNearestNeighbour) {
  const Drawing d = pageOfText();
  ASSERT_GT(d.lines.size(), 500u);
  PenTravel travel;
  const Drawing ordered = orderForPlotter(d, {}, &travel);
  EXPECT_EQ(pieces(ordered), pieces(d));
  EXPECT_LT(travel.ordered, travel.drawingOrder);
  // The margin is a tenth: if nearest-neighbour travelled 1000 mm, the result must stay below 900.
  EXPECT_LT(travel.ordered, 0.9 * travel.nearestNeighbour)
      << travel.ordered << " mm against " << travel.nearestNeighbour << " mm";
}

}  // namespace
}  // namespace vecfont
