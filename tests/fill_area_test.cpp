// The fill reuses its bitmap from one P to the next and clears only where the last one marked
// it: after every fill, in any order of areas large and small, the bitmap marks exactly the
// pixels of that fill's area (the machine skips a repeated fill by it) and the pixels are
// those of a plain flood fill.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "vecfont/services/raster.h"
#include "vecfont/services/screen.h"

namespace vecfont {
namespace {

// The 4-connected area of non-border pixels holding (x,y) within `clip`, by a plain search.
std::vector<bool> areaOf(const Screen& s, const ClipRect& clip, int x, int y, uint8_t border) {
  std::vector<bool> in(s.pixels.size(), false);
  if (!clip.contains(x, y) || s.at(x, y) == border) return in;
  std::deque<std::pair<int, int>> queue{{x, y}};
  in[static_cast<size_t>(y) * s.width + x] = true;
  while (!queue.empty()) {
    const auto [cx, cy] = queue.front();
    queue.pop_front();
    const int nx[] = {cx - 1, cx + 1, cx, cx}, ny[] = {cy, cy, cy - 1, cy + 1};
    for (int k = 0; k < 4; ++k) {
      if (!clip.contains(nx[k], ny[k])) continue;
      const size_t i = static_cast<size_t>(ny[k]) * s.width + nx[k];
      if (in[i] || s.pixels[i] == border) continue;
      in[i] = true;
      queue.push_back({nx[k], ny[k]});
    }
  }
  return in;
}

TEST(FillArea, TheBitmapMarksExactlyTheLastAreaWhateverCameBefore) {
  std::mt19937 random(7);
  std::vector<uint64_t> visited;
  std::vector<uint32_t> seeds;
  // Walls of the border colour make areas of every size: one pixel, a corridor, nearly all.
  Screen s;
  s.width = 203, s.height = 67;  // rows that do not start on a word of the bitmap
  s.pixels.assign(static_cast<size_t>(s.width) * s.height, 0);
  for (int round = 0; round < 300; ++round) {
    const int walls = static_cast<int>(random() % 40);
    for (int k = 0; k < walls; ++k) {
      const size_t i = random() % s.pixels.size();
      s.pixels[i] = random() % 3 == 0 ? 4 : static_cast<uint8_t>(random() % 3);
    }
    const ClipRect clip =
        round % 3 == 0
            ? ClipRect{0, 0, s.width - 1, s.height - 1}
            : ClipRect{static_cast<int>(random() % 50), static_cast<int>(random() % 20),
                       150 + static_cast<int>(random() % 53), 45 + static_cast<int>(random() % 22)};
    const int x = static_cast<int>(random() % s.width), y = static_cast<int>(random() % s.height);
    const std::vector<bool> area = areaOf(s, clip, x, y, 4);
    const uint8_t paint = static_cast<uint8_t>(random() % 3);
    Screen expected = s;
    for (size_t i = 0; i < area.size(); ++i)
      if (area[i]) expected.pixels[i] = paint;
    const size_t painted = fillArea(s, clip, x, y, paint, 4, visited, seeds);
    ASSERT_EQ(s.pixels, expected.pixels) << "round " << round;
    size_t count = 0;
    for (size_t i = 0; i < area.size(); ++i) count += area[i] ? 1 : 0;
    ASSERT_EQ(painted, count) << "round " << round;
    if (painted == 0) continue;
    for (size_t i = 0; i < area.size(); ++i)
      ASSERT_EQ((visited[i >> 6] >> (i & 63)) & 1, area[i] ? 1u : 0u)
          << "round " << round << ", pixel " << i;
  }
}

// A bitmap from a screen of another size is made anew, not read.
TEST(FillArea, ABitmapOfAnotherScreenIsNotTrusted) {
  std::vector<uint64_t> visited(10, ~uint64_t{0});
  std::vector<uint32_t> seeds;
  Screen s;
  s.width = 40, s.height = 30;
  s.pixels.assign(static_cast<size_t>(s.width) * s.height, 0);
  EXPECT_EQ(fillArea(s, {0, 0, 39, 29}, 5, 5, 2, 4, visited, seeds), 1200u);
  for (const uint8_t p : s.pixels) ASSERT_EQ(p, 2);
}

}  // namespace
}  // namespace vecfont
