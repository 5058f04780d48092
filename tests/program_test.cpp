// END and the report of an untrapped run-time error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "vecfont/writers/png.h"
#include "vecfont/services/machine.h"

namespace vecfont {
namespace {

namespace fs = std::filesystem;

// Records what PRINT hands to the back end.
struct Echo : ScriptedKeys {
  std::string text;
  void printed(std::string_view bytes) override { text.append(bytes); }
};

class ProgramTest : public ::testing::Test {
 protected:
  // Named after the running test, so that each test has a folder of its own.
  fs::path dir = fs::temp_directory_path() /
                 ("vecfont-program-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  Echo echo;
  MachineConfig config;
  void SetUp() override {
    // Clears what an interrupted run may have left, since TearDown did not run then.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // test opens it.
    std::ofstream(dir / "font.vec") << "x\r\n";
    config.directory = dir;
    // The configuration holds a plain pointer to the fixture's member, which outlives the machine
    // local to each test body.
    config.backend = &echo;
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ProgramTest, ReportEndsTheLineNamesThePlaceClosesFilesAndGives255) {
  Machine m(config);
  // Without a line end the cursor stays behind the text, so the report has to begin with one of
  // its own.
  m.print("Vektordaten werden eingelesen ...", false);
  m.open("font.vec", OpenMode::Input, 1);
  EXPECT_EQ(m.reportError(BasicError(kIllegalFunctionCall, "DRAW")), 255);
  EXPECT_EQ(echo.text, "Vektordaten werden eingelesen ...\nIllegal function call in DRAW\n");
  const std::string screen = "Vektordaten werden eingelesen ...\nIllegal function call in DRAW\n\n";
  EXPECT_EQ(textScreenUtf8(m).substr(0, screen.size()), screen);
  // The cursor counts from 0: the text and the report fill rows 0 and 1.
  EXPECT_EQ(m.console().cursorRow, 2);
  EXPECT_EQ(m.console().cursorColumn, 0);
  m.open("font.vec", OpenMode::Input, 1);  // channel 1 was closed
}

TEST_F(ProgramTest, ReportWithoutAPlaceIsTheMessageAlone) {
  Machine m(config);
  EXPECT_EQ(m.reportError(BasicError(kOverflow)), 255);
  // The leading line end comes even when nothing was printed before.
  EXPECT_EQ(echo.text, "\nOverflow\n");
}

TEST_F(ProgramTest, ReportKeepsScreenModeAndPicture) {
  Machine m(config);
  m.screen(12);
  // Row 10 lies above the message, which the leading line end moves down to y = 16, so the text
  // cannot cover this pixel.
  m.pset(600, 10, 14);
  m.reportError(BasicError(kSubscriptOutOfRange, "LOADFONT"));
  EXPECT_EQ(m.screenMode(), 12);
  EXPECT_EQ(m.screenBuffer().at(600, 10), 14);
  EXPECT_EQ(echo.text, "\nSubscript out of range in LOADFONT\n");
  EXPECT_EQ(m.screenBuffer().at(0, 16 + 4), 15);  // "S" in row 2 of the console, colour 15
}

TEST_F(ProgramTest, EndClosesFilesAndCarriesTheExitCode) {
  Machine m(config);
  m.screen(13);
  m.open("font.vec", OpenMode::Input, 1);
  // The second pass ends the same machine again, with the file already closed by the first.
  for (int code : {0, 3}) {
    try {
      m.end(code);
      FAIL() << "end returned";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exitCode(), code);
    }
  }
  // Asking for the length of channel 1 fails only because end closed it.
  EXPECT_THROW(m.lof(1), BasicError);
  EXPECT_EQ(m.screenMode(), 13);
}

}  // namespace
}  // namespace vecfont
