// The demonstration's pages as pictures, checked where they do not depend on how the glyphs
// look: with box fonts whose every glyph is a known square, and with the real fonts where only
// the colours and places of the script are checked.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "demo/demo.h"
#include "demo/pages.h"
#include "demo_support.h"

namespace vecfont::demo {
namespace {

using namespace demotest;

constexpr int kCharacterSetPage = 6, kCurvesPage = 7, kEffectsPage = 8, kViewportPage = 10;
constexpr int kAnimationWait = 11;

// A full run with spaces at every key wait; the screen of each wait is kept.
struct FullRun {
  explicit FullRun(const fs::path& fonts) : keys(std::string(kKeyWaits, ' '), true) {
    Machine m({.directory = fonts, .backend = &keys});
    exitCode = run(m);
  }
  CapturingKeys keys;
  int exitCode = -1;
  const Snapshot& page(int index) const { return keys.shots.at(static_cast<size_t>(index)); }
};

class BoxFontRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir("box-fonts");
    writeBoxFonts(dir_->path());
    run_ = new FullRun(dir_->path());
  }
  static void TearDownTestSuite() {
    delete run_;
    delete dir_;
  }
  void SetUp() override {
    ASSERT_EQ(run_->exitCode, 0);
    ASSERT_EQ(run_->keys.shots.size(), static_cast<size_t>(kKeyWaits));
  }
  static const Snapshot& page(int index) { return run_->page(index); }

  static TempDir* dir_;
  static FullRun* run_;
};
TempDir* BoxFontRun::dir_ = nullptr;
FullRun* BoxFontRun::run_ = nullptr;

// The number of pixels of `colour` in the rectangle (inclusive, clipped to the screen).
int count(const Snapshot& s, int colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(y0, 0); y <= std::min(y1, s.screen.height - 1); ++y)
    for (int x = std::max(x0, 0); x <= std::min(x1, s.screen.width - 1); ++x)
      n += s.at(x, y) == colour;
  return n;
}

// A glyph at (x,y) and size s is the square from x to x + s, from y - 3s/2 to y - s/2.
TEST_F(BoxFontRun, TitlePageItemsInTheirOrderAtTheirOwnConstants) {
  const Snapshot& s = page(0);
  EXPECT_EQ(s.at(0, 0), 12);  // the frame
  EXPECT_EQ(s.at(639, 479), 12);
  EXPECT_EQ(s.at(320, 0), 12);
  // The word four times at size 20, each square's left edge 30 pixels high; the last copy,
  // colour 14 at (49,122), lies on top.
  EXPECT_EQ(s.at(49, 91), 10);
  EXPECT_EQ(s.at(50, 100), 3);
  EXPECT_EQ(s.at(51, 100), 9);
  EXPECT_EQ(s.at(49, 100), 14);
  // Shadowed at (160,180): colour 7, then colour 15 two pixels right and down.
  EXPECT_EQ(s.at(160, 172), 7);
  EXPECT_EQ(s.at(162, 176), 15);
  // The items after it at their own constants, untouched by what the shadow wrote back.
  EXPECT_EQ(s.at(190, 226), 7);
  EXPECT_EQ(s.at(189, 226), 0);
  EXPECT_EQ(s.at(140, 292), 11);  // the title line, bold: a second copy 1 pixel right
  EXPECT_EQ(s.at(141, 292), 11);
  EXPECT_EQ(s.at(139, 292), 0);
}

// Each text in the font its page has loaded at that moment: a standard glyph at size 4 has
// its top edge 6 pixels above the origin, an outline glyph only its left edge, a small one
// only its bottom edge 2 pixels above the origin.
TEST_F(BoxFontRun, FontChangesOfPages4To6) {
  const auto standardAt = [](const Snapshot& s, int x, int y, int size, int colour) {
    return s.at(x + 2, y - 3 * size / 2) == colour;
  };
  const auto outlineAt = [](const Snapshot& s, int x, int y, int size, int colour) {
    return s.at(x, y - size) == colour && s.at(x + 2, y - 3 * size / 2) == 0;
  };
  const Snapshot& fonts = page(3);
  EXPECT_TRUE(standardAt(fonts, 170, 260, 4, 15));
  EXPECT_TRUE(outlineAt(fonts, 90, 350, 8, 11));
  EXPECT_TRUE(standardAt(fonts, 2, 465, 4, 15));  // the prompt, in the standard font again

  const Snapshot& outline = page(4);
  EXPECT_TRUE(standardAt(outline, 50, 10, 4, 12));
  EXPECT_TRUE(standardAt(outline, 220, 230, 4, 2));
  const std::pair<int, int> sizes[] = {{260, 4}, {280, 8}, {310, 12}, {347, 16}, {390, 32}};
  for (auto [y, size] : sizes) EXPECT_TRUE(outlineAt(outline, 230, y, size, 9)) << y;
  EXPECT_TRUE(standardAt(outline, 2, 465, 4, 15));

  const Snapshot& small = page(5);
  ASSERT_EQ(small.screen.mode, 13);
  EXPECT_EQ(small.at(7, 3), 12);    // item 1, standard: the square's bottom edge
  EXPECT_EQ(small.at(7, 103), 12);  // item 3, standard
  EXPECT_EQ(small.at(92, 58), 9);   // item 5, small: the bottom edge alone
  EXPECT_EQ(small.at(90, 56), 0);
  EXPECT_EQ(small.at(3, 190), 15);  // the page's own prompt, small
  EXPECT_EQ(small.at(1, 188), 0);
  // The console text's cell at row 16, column 14 holds the first character, and the pixel
  // row of cells 120 to 127 holds its picture in colour 15.
  EXPECT_EQ(textRow(small.console, 15).substr(13), "Normale Ausgabe...");
  EXPECT_GT(count(small, 15, 104, 120, 104 + 18 * 8 - 1, 127), 0);
}

TEST_F(BoxFontRun, CharacterSetCellsHoldMarkerAndGlyph) {
  const Snapshot& s = page(kCharacterSetPage);
  ASSERT_EQ(s.screen.mode, 12);
  for (int code = 0; code < 256; ++code) {
    const int x = kGridLeft + kGridColumnStep * (code % 32);
    const int y = kGridTop + kGridRowStep * (code / 32);
    SCOPED_TRACE("code " + std::to_string(code));
    if (code == '_') {
      // The marker's glyph drawn twice at one place: the second, colour 9, covers it.
      EXPECT_EQ(count(s, 9, x, y, x + 12, y), 13);
      EXPECT_EQ(count(s, 8, x - 2, y - 14, x + 14, y + 2), 0);
    } else {
      EXPECT_EQ(count(s, 8, x, y, x + 12, y), 13);  // the marker, uncovered
      EXPECT_EQ(s.at(x, y - 8), 9);                 // the glyph's square over it
      EXPECT_EQ(s.at(x + 8, y - 8), 9);
    }
  }
  // Nothing of the grid outside its cells: the markers are all there is in colour 8.
  EXPECT_EQ(count(s, 8, 0, 0, 639, 479), 255 * 13);
}

// Page 9 shares its screen with page 8's header line: above y 50 the two pictures are the
// same, and below it page 9 is exactly what its own items and prompt draw on a cleared screen,
// so nothing of the circle, the wave or page 8's prompt is left.
void expectHeaderKeptBelowItBlanked(const FullRun& run, const fs::path& fonts) {
  const Snapshot& curves = run.page(kCurvesPage);
  const Snapshot& effects = run.page(kEffectsPage);
  EXPECT_GT(count(curves, 12, 0, 0, 639, 49), 0);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(effects.at(x, y), curves.at(x, y)) << x << "," << y;

  CapturingKeys keys(" ");
  Machine m({.directory = fonts, .backend = &keys});
  m.randomize(10);
  Toolbox tb(m);
  LOADFONT(tb, "ASCII.VEC");
  m.screen(12);
  m.cls();
  drawItems(tb, pages()[kEffectsPage].items);
  WAITKEY(tb);
  const Snapshot& alone = keys.shots.at(0);
  for (int y = 50; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(effects.at(x, y), alone.at(x, y)) << x << "," << y;
}

TEST_F(BoxFontRun, CurvedTextHeaderStaysForTheEffectsPage) {
  expectHeaderKeptBelowItBlanked(*run_, dir_->path());
}

TEST_F(BoxFontRun, LandedLettersInColours4And12) {
  const Snapshot& s = page(kAnimationWait);
  const int landingX[] = {5, 53, 117, 181, 246, 310, 374, 438, 502, 567, 631};
  // At size 34 a glyph unit is 8.5 pixels: each letter's square has its lower edge 17 pixels
  // above the landing point (y 13), the shadow's 2 pixels lower and further right.
  for (int letter = 0; letter < 11; ++letter) {
    SCOPED_TRACE("letter " + std::to_string(letter + 1));
    const int x = landingX[letter];
    EXPECT_EQ(s.at(std::min(x + 10, 639), 13), 4);
    EXPECT_EQ(s.at(std::min(x + 12, 639), 15), 12);
    EXPECT_EQ(s.at(x, 5), 4);  // the left edge, up to the top of the screen
  }
}

// With the real fonts: only the script's colours and places are checked.
class RealFontRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { run_ = new FullRun(fontsDir()); }
  static void TearDownTestSuite() { delete run_; }
  void SetUp() override {
    ASSERT_EQ(run_->exitCode, 0);
    ASSERT_EQ(run_->keys.shots.size(), static_cast<size_t>(kKeyWaits));
  }
  static const Snapshot& page(int index) { return run_->page(index); }
  static FullRun* run_;
};
FullRun* RealFontRun::run_ = nullptr;

TEST_F(RealFontRun, CurvedTextHeaderStaysForTheEffectsPage) {
  expectHeaderKeptBelowItBlanked(*run_, fontsDir());
}

TEST_F(RealFontRun, ViewportFramedInColour11WithItsTextsInside) {
  const Snapshot& s = page(kViewportPage);
  // The frame lies one pixel outside the viewport (160,130)-(390,360).
  for (int x = 159; x <= 391; ++x) {
    ASSERT_EQ(s.at(x, 129), 11) << x;
    ASSERT_EQ(s.at(x, 361), 11) << x;
  }
  for (int y = 129; y <= 361; ++y) {
    ASSERT_EQ(s.at(159, y), 11) << y;
    ASSERT_EQ(s.at(391, y), 11) << y;
  }
  // Colour 9 is only used by the two texts drawn in the viewport.
  const int inside = count(s, 9, 160, 130, 390, 360);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(count(s, 9, 0, 0, 639, 479), inside);
  // The frame is the only colour 11 of the page.
  EXPECT_EQ(count(s, 11, 0, 0, 639, 479), 2 * 233 + 2 * 231);
}

TEST_F(RealFontRun, CharacterSetMarkersInEveryCell) {
  const Snapshot& s = page(kCharacterSetPage);
  const auto cellX = [](int code) { return kGridLeft + kGridColumnStep * (code % 32); };
  const auto cellY = [](int code) { return kGridTop + kGridRowStep * (code / 32); };
  // Where the font puts its underscore below or above the origin: the pixel row, near the
  // first cell, that holds the most of colour 8. Every cell's marker lies on the same row.
  int markerRow = 0, most = 0;
  for (int dy = -kGridRowStep / 2; dy < kGridRowStep; ++dy) {
    const int n = count(s, 8, cellX(0), cellY(0) + dy, cellX(0) + 14, cellY(0) + dy);
    if (n > most) most = n, markerRow = dy;
  }
  ASSERT_GT(most, 0);
  for (int code = 0; code < 256; ++code) {
    const int x = cellX(code), y = cellY(code) + markerRow;
    if (code == '_') {
      // Drawn twice at one place: the glyph in colour 9 covers its marker.
      EXPECT_EQ(count(s, 8, x, y, x + 14, y), 0);
      EXPECT_GT(count(s, 9, x, y, x + 14, y), 0);
    } else {
      EXPECT_GT(count(s, 8, x, y, x + 14, y), 0) << "code " << code;
    }
  }
}

TEST_F(RealFontRun, LandedLettersNearTheirLandingPoints) {
  const Snapshot& s = page(kAnimationWait);
  const int landingX[] = {5, 53, 117, 181, 246, 310, 374, 438, 502, 567, 631};
  for (int letter = 0; letter < 11; ++letter) {
    // The space draws nothing; the full stop at x 631 lies mostly beyond the right edge.
    if (letter == 6 || letter == 10) continue;
    const int x = landingX[letter];
    SCOPED_TRACE("letter " + std::to_string(letter + 1));
    EXPECT_GT(count(s, 4, x - 4, 0, x + 60, 160), 0);
    EXPECT_GT(count(s, 12, x - 2, 0, x + 62, 162), 0);
  }
  // Colours 4 and 12 belong to the landings alone, at the top of the screen.
  EXPECT_EQ(count(s, 4, 0, 180, 639, 479), 0);
  EXPECT_EQ(count(s, 12, 0, 180, 639, 479), 0);
}

}  // namespace
}  // namespace vecfont::demo
