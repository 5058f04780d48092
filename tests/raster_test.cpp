// The rasteriser: exact lines, analytic clipping that never changes the visible pixels, boxes,
// and the span fill, each against a plain reference.
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "vecfont/services/machine.h"
#include "vecfont/services/raster.h"

namespace vecfont {
namespace {

Screen blank(int width, int height) {
  Screen s;
  s.mode = 12;
  s.width = width;
  s.height = height;
  s.pixels.assign(static_cast<size_t>(width) * height, 0);
  return s;
}

// The line by its definition, one step at a time, each pixel tested against the clip. Returns
// the pixels set (each step sets a pixel of its own).
int referenceLine(Screen& s, const ClipRect& clip, int x0, int y0, int x1, int y1, uint8_t c) {
  int set = 0;
  int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
  int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  bool xMajor = adx >= ady;
  int64_t n = std::max(adx, ady), m = std::min(adx, ady);
  int su = (xMajor ? dx : dy) < 0 ? -1 : 1, sv = (xMajor ? dy : dx) < 0 ? -1 : 1;
  for (int64_t i = 0; i <= n; ++i) {
    int64_t k = n == 0 ? 0 : (2 * i * m + n) / (2 * n);
    int64_t u = (xMajor ? x0 : y0) + su * i, v = (xMajor ? y0 : x0) + sv * k;
    int64_t x = xMajor ? u : v, y = xMajor ? v : u;
    if (x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom) {
      s.pixels[static_cast<size_t>(y * s.width + x)] = c;
      ++set;
    }
  }
  return set;
}

TEST(Raster, LinesIncludeBothEndsAndRoundHalvesTowardTheEnd) {
  Screen s = blank(16, 8);
  ClipRect all{0, 0, 15, 7};
  drawLine(s, all, 0, 0, 4, 2, 1);
  // steps 0..4 of x, y = round(i/2) with halves up: 0,1,1,2,2
  EXPECT_EQ(s.at(0, 0), 1);
  EXPECT_EQ(s.at(1, 1), 1);
  EXPECT_EQ(s.at(2, 1), 1);
  EXPECT_EQ(s.at(3, 2), 1);
  EXPECT_EQ(s.at(4, 2), 1);
  int set = 0;
  for (uint8_t p : s.pixels) set += p;
  EXPECT_EQ(set, 5);
  drawLine(s, all, 9, 3, 9, 3, 2);  // a point
  EXPECT_EQ(s.at(9, 3), 2);
}

// Lines with ends far outside, at the 16-bit extremes, and across every edge: the clipped
// fast path sets exactly the pixels of the per-pixel reference.
TEST(Raster, ClippedLinesMatchTheReference) {
  std::mt19937 random(12345);
  const ClipRect clips[] = {{0, 0, 63, 47}, {10, 7, 40, 30}, {20, 20, 20, 20}, {0, 5, 63, 5}};
  auto coordinate = [&](int span) {
    switch (random() % 4) {
      case 0: return static_cast<int>(random() % 65536) - 32768;
      case 1: return static_cast<int>(random() % 200) - 70;
      default: return static_cast<int>(random() % (span + 6)) - 3;
    }
  };
  for (const ClipRect& clip : clips) {
    for (int i = 0; i < 2000; ++i) {
      Screen fast = blank(64, 48), reference = blank(64, 48);
      int x0 = coordinate(64), y0 = coordinate(48), x1 = coordinate(64), y1 = coordinate(48);
      const int set = drawLine(fast, clip, x0, y0, x1, y1, 7);
      ASSERT_EQ(set, referenceLine(reference, clip, x0, y0, x1, y1, 7));  // the work it counts
      ASSERT_EQ(fast.pixels, reference.pixels)
          << x0 << "," << y0 << " - " << x1 << "," << y1 << " in " << clip.left << "," << clip.top
          << "-" << clip.right << "," << clip.bottom;
    }
  }
}

// The same lines through a viewport and over the whole screen agree inside the viewport, and
// nothing outside it is touched.
TEST(Raster, ViewportClippingNeverChangesTheVisiblePixels) {
  std::mt19937 random(777);
  Machine clipped, whole;
  clipped.screen(12);
  whole.screen(12);
  clipped.view(100, 80, 539, 399, -1, -1);
  for (int i = 0; i < 3000; ++i) {
    int x0 = static_cast<int>(random() % 700) - 30, y0 = static_cast<int>(random() % 540) - 30;
    int x1 = static_cast<int>(random() % 700) - 30, y1 = static_cast<int>(random() % 540) - 30;
    int c = 1 + i % 15;
    clipped.line(x0 - 100, y0 - 80, x1 - 100, y1 - 80, c);
    whole.line(x0, y0, x1, y1, c);
  }
  const Screen &a = clipped.screenBuffer(), &b = whole.screenBuffer();
  int differences = 0, outside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      bool inside = x >= 100 && x <= 539 && y >= 80 && y <= 399;
      if (inside)
        differences += a.at(x, y) != b.at(x, y);
      else
        outside += a.at(x, y) != 0;
    }
  EXPECT_EQ(differences, 0);
  EXPECT_EQ(outside, 0);
}

TEST(Raster, BoxesAreClipped) {
  Screen s = blank(20, 10);
  fillBox(s, {2, 2, 9, 5}, 15, 8, -100, 3, 6);
  int set = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      bool expected = x >= 2 && x <= 9 && y >= 3 && y <= 5;
      EXPECT_EQ(s.at(x, y), expected ? 6 : 0) << x << "," << y;
      set += s.at(x, y) != 0;
    }
  EXPECT_EQ(set, 8 * 3);
}

// The 4-connected area by breadth-first search, one pixel at a time.
void referenceFill(Screen& s, const ClipRect& clip, int x, int y, uint8_t paint, uint8_t border) {
  if (!clip.contains(x, y) || s.at(x, y) == border) return;
  std::vector<bool> seen(s.pixels.size());
  std::deque<std::pair<int, int>> queue{{x, y}};
  seen[y * s.width + x] = true;
  while (!queue.empty()) {
    auto [px, py] = queue.front();
    queue.pop_front();
    s.pixels[py * s.width + px] = paint;
    const int nx[] = {px - 1, px + 1, px, px}, ny[] = {py, py, py - 1, py + 1};
    for (int k = 0; k < 4; ++k) {
      if (!clip.contains(nx[k], ny[k])) continue;
      size_t i = static_cast<size_t>(ny[k]) * s.width + nx[k];
      if (seen[i] || s.pixels[i] == border) continue;
      seen[i] = true;
      queue.push_back({nx[k], ny[k]});
    }
  }
}

TEST(Raster, FillMatchesTheReferenceOnNoise) {
  std::mt19937 random(99);
  std::vector<uint64_t> visited;
  std::vector<uint32_t> seeds;
  for (int round = 0; round < 200; ++round) {
    Screen fast = blank(61, 37);
    for (uint8_t& p : fast.pixels) p = static_cast<uint8_t>(random() % 100 < 35 ? 4 : random() % 3);
    Screen reference = fast;
    ClipRect clip{static_cast<int>(random() % 5), static_cast<int>(random() % 5),
                  56 + static_cast<int>(random() % 5), 32 + static_cast<int>(random() % 5)};
    int x = static_cast<int>(random() % 61), y = static_cast<int>(random() % 37);
    uint8_t paint = static_cast<uint8_t>(random() % 6);  // sometimes the border, sometimes 0..2
    fillArea(fast, clip, x, y, paint, 4, visited, seeds);
    referenceFill(reference, clip, x, y, paint, 4);
    ASSERT_EQ(fast.pixels, reference.pixels) << "round " << round;
    EXPECT_LE(seeds.capacity(), 2 * fast.pixels.size());
  }
}

TEST(Raster, DrawPaintFillsAShapeUpToItsBorder) {
  Machine m;
  m.screen(12);
  m.draw("C4 BM100,100 R40 D30 L15 U20 L10 D20 L15 U30");  // a U-shaped outline
  m.pset(101, 125, 2);  // a pixel of the paint colour inside does not stop the fill
  m.draw("BM105,105 P2,4");
  const Screen& s = m.screenBuffer();
  EXPECT_EQ(s.at(105, 105), 2);
  EXPECT_EQ(s.at(101, 129), 2);  // down the left leg
  EXPECT_EQ(s.at(139, 129), 2);  // and the right
  EXPECT_EQ(s.at(120, 125), 0);  // the notch stays
  EXPECT_EQ(s.at(100, 100), 4);
  EXPECT_EQ(s.at(99, 105), 0);
  EXPECT_EQ(m.graphics().penX, 105);  // P leaves the pen
  m.draw("BM100,100 P3,4");           // on the border: nothing
  EXPECT_EQ(s.at(100, 100), 4);
  EXPECT_EQ(s.at(105, 105), 2);
}

TEST(Raster, FillStaysInTheViewport) {
  Machine m;
  m.screen(13);
  m.view(10, 10, 49, 29, -1, 7);
  m.draw("P5,7");  // no closed border inside: the whole viewport
  const Screen& s = m.screenBuffer();
  int painted = 0;
  for (uint8_t p : s.pixels) painted += p == 5;
  EXPECT_EQ(painted, 40 * 20);
  EXPECT_EQ(s.at(9, 9), 7);
}

TEST(Raster, SegmentsReplayToTheSamePixels) {
  std::vector<Segment> log;
  MachineConfig config;
  config.segmentLog = &log;
  Machine m(config);
  m.screen(12);
  m.view(50, 50, 300, 200, -1, -1);
  m.draw("C9 BM-20,30 S24 TA33 R10 E4 F7 NU9 G5 C12 M+3,-8 TA200 L6");
  m.line(-5, -5, 400, 100, 3, LineStyle::Box);
  Screen replay = blank(640, 480);
  for (const Segment& seg : log) drawSegment(replay, seg);
  EXPECT_EQ(replay.pixels, m.screenBuffer().pixels);
  EXPECT_GT(log.size(), 8u);
}

}  // namespace
}  // namespace vecfont
