// The headless back end: snapshots at key waits, and the screen as an image.
#include "vecfont/backends/headless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "vecfont/services/screen_image.h"
#include "vecfont/services/machine.h"

namespace vecfont {
namespace {

namespace fs = std::filesystem;

class SnapshotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() /
        ("vecfont-snapshots-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
};

// Key waits number the pictures in order; the text screen also gets its text, a graphics
// screen does not; the end picture comes last.
TEST_F(SnapshotsTest, NamesFollowTheKeyWaitsAndTextModeAddsText) {
  ScriptedKeys keys("ab");
  RecordingBackend recorder(keys);
  recorder.snapshots.directory = dir_ / "pages";
  ASSERT_EQ(recorder.snapshots.prepare(), "");
  Machine machine({.modes = {12, 13}, .directory = dir_, .backend = &recorder});

  machine.print("Hallo");
  EXPECT_EQ(machine.input(1), "a");
  machine.screen(12);
  EXPECT_EQ(machine.input(1), "b");
  machine.screen(0);
  machine.print("Ende");
  recorder.snapshots.saveEnd(machine);

  EXPECT_EQ(recorder.snapshots.waits(), 2);
  const fs::path pages = dir_ / "pages";
  EXPECT_TRUE(fs::exists(pages / "01.png"));
  EXPECT_TRUE(fs::exists(pages / "01.txt"));
  EXPECT_TRUE(fs::exists(pages / "02.png"));
  EXPECT_FALSE(fs::exists(pages / "02.txt"));
  EXPECT_TRUE(fs::exists(pages / "end.png"));
  EXPECT_EQ(read(pages / "01.txt").substr(0, 5), "Hallo");
  EXPECT_EQ(read(pages / "end.txt").substr(0, 4), "Ende");
}

// Console text is kept from one key wait to the next, for repeating an error report.
TEST_F(SnapshotsTest, RecentTextStartsAfterTheLastKeyWait) {
  ScriptedKeys keys;
  RecordingBackend recorder(keys);
  Machine machine({.backend = &recorder});
  machine.print("vorher");
  machine.input(1);
  machine.print("nachher", false);
  EXPECT_EQ(recorder.recentText(), "nachher");
}

TEST_F(SnapshotsTest, OverviewHoldsOneTilePerKeyWait) {
  ScriptedKeys keys;
  RecordingBackend recorder(keys);
  recorder.snapshots.collectOverview = true;
  Machine machine({.backend = &recorder});
  machine.screen(12);
  for (int i = 0; i < 5; ++i) machine.input(1);
  fs::create_directories(dir_);
  EXPECT_EQ(recorder.snapshots.writeOverview(dir_ / "overview.png"), "");
  EXPECT_GT(fs::file_size(dir_ / "overview.png"), 0u);
  EXPECT_NE(recorder.snapshots.writeOverview(dir_ / "missing" / "overview.png"), "");
}

// A window presents and paces from Backend::drawn: every drawing statement must report, and
// reading the screen must not.
TEST(Backend, EveryDrawingStatementReportsDrawn) {
  struct Counter : ScriptedKeys {
    int statements = 0;
    void drawn(const Machine&) override { ++statements; }
  } counter;
  Machine machine({.backend = &counter});
  machine.screen(12);
  const int afterScreen = counter.statements;
  machine.draw("R10 D10");
  machine.draw("");
  machine.pset(5, 5, 3);
  machine.line(0, 0, 9, 9, 4, LineStyle::Box);
  machine.view(10, 10, 100, 100, 1, 2);
  machine.cls();
  EXPECT_EQ(counter.statements - afterScreen, 6);
  machine.point(5.0, 5.0);
  machine.point(0);
  EXPECT_EQ(counter.statements - afterScreen, 6);
}

TEST(ScreenImage, TextScreenUsesTheCellColours) {
  Machine machine;
  machine.print("A");
  IndexedImage image;
  renderScreen(machine, image);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  // The blank cell beside the letter is background only, the letter's cell holds foreground.
  bool foreground = false;
  for (int y = 0; y < kTextCellHeight; ++y)
    for (int x = 0; x < kTextCellWidth; ++x) {
      foreground |= image.pixels[static_cast<size_t>(y) * 640 + x] == 7;
      EXPECT_EQ(image.pixels[static_cast<size_t>(y) * 640 + kTextCellWidth + x], 0);
    }
  EXPECT_TRUE(foreground);
}

TEST(ScreenImage, ResampleAveragesAreasAndRepeatsPixels) {
  RgbImage checker{2, 2, {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0}};
  RgbImage one = resample(checker, 1, 1);
  EXPECT_EQ(one.rgb, (std::vector<uint8_t>{128, 128, 128}));

  // 320x200 to 320x240: every target row is one source row or a blend of two neighbours.
  RgbImage stripes{1, 2, {10, 20, 30, 200, 100, 0}};
  RgbImage tall = resample(stripes, 1, 4);
  EXPECT_EQ(tall.rgb, (std::vector<uint8_t>{10, 20, 30, 10, 20, 30, 200, 100, 0, 200, 100, 0}));
  RgbImage odd = resample(stripes, 1, 3);
  EXPECT_EQ(odd.rgb, (std::vector<uint8_t>{10, 20, 30, 105, 60, 15, 200, 100, 0}));
}

}  // namespace
}  // namespace vecfont
