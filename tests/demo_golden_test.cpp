// The demonstration's twelve key-wait screens (eleven pages and the closing animation's last
// wait) against the committed pictures tests/golden/01.png ... 12.png, pixel for pixel.
// scripts/regen-goldens.sh makes them anew; whoever changes them looks at them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo_support.h"
#include "png_read.h"

namespace vecfont::demo {
namespace {

using namespace demotest;

using pngtest::Picture;
using pngtest::readPng;

// Runs the demonstration on scripted blanks, keeps the screen shown at each key wait, and compares
// these with the numbered pictures. Captured pixels are palette indices while the pictures hold
// RGB bytes, so each index goes through its own screen's palette first.
TEST(DemoGolden, KeyWaitScreensMatchTheCommittedPictures) {
  CapturingKeys keys(std::string(kKeyWaits, ' '), true);
  Machine m({.directory = fontsDir(), .backend = &keys});
  ASSERT_EQ(run(m), 0);
  // Checked before the loop, which indexes shots by wait number.
  ASSERT_EQ(keys.shots.size(), static_cast<size_t>(kKeyWaits));

  const fs::path goldens = fs::path(VECFONT_SOURCE_DIR) / "tests" / "golden";
  for (int wait = 1; wait <= kKeyWaits; ++wait) {
    // Room for "12.png" and its NUL, 7 bytes.
    char name[8];
    std::snprintf(name, sizeof name, "%02d.png", wait);
    SCOPED_TRACE(std::string("tests/golden/") + name);
    const Screen& screen = keys.shots[static_cast<size_t>(wait - 1)].screen;
    const Picture golden = readPng(goldens / name);
    ASSERT_FALSE(golden.rgb.empty()) << "missing or unreadable; scripts/regen-goldens.sh";
    // Equal sizes keep the index into the picture's bytes in range below.
    ASSERT_EQ(golden.width, screen.width);
    ASSERT_EQ(golden.height, screen.height);
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < screen.height; ++y) {
      for (int x = 0; x < screen.width; ++x) {
        const Rgb& want = screen.palette[screen.at(x, y)];
        const uint8_t* got = &golden.rgb[(static_cast<size_t>(y) * golden.width + x) * 3];
        if (got[0] != want.r || got[1] != want.g || got[2] != want.b) {
          // The count is still 0 only at the first difference, so later ones leave the reported
          // position alone.
          if (differing++ == 0) firstX = x, firstY = y;
        }
      }
    }
    EXPECT_EQ(differing, 0) << "pixels differ, the first at (" << firstX << "," << firstY
                            << "); look at the pictures, then scripts/regen-goldens.sh";
  }
}

}  // namespace
}  // namespace vecfont::demo
