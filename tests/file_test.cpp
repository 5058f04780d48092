// writeFile: whole or not at all, and nothing the user named is ever removed.
#include "vecfont/writers/file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace fs = std::filesystem;
using vecfont::writeFile;
using vecfont::testing::slurp;
using vecfont::testing::TempDir;

namespace {

// The names in `folder`, so a test can see that no temporary file was left behind.
std::vector<std::string> names(const fs::path& folder) {
  std::vector<std::string> result;
  for (const auto& entry : fs::directory_iterator(folder)) result.push_back(entry.path().filename());
  std::sort(result.begin(), result.end());
  return result;
}

TEST(WriteFile, NewAndExistingRegularFilesAreReplacedWholeKeepingTheirPermissions) {
  TempDir dir("writefile");
  dir.holdsMalformedSvg();  // plain text under an SVG name
  const fs::path file = dir.path() / "label.svg";
  ASSERT_EQ(writeFile(file, "first"), "");
  EXPECT_EQ(slurp(file), "first");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(writeFile(file, "second, longer"), "");
  EXPECT_EQ(slurp(file), "second, longer");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"label.svg"});
}

TEST(WriteFile, AWriteThatFailsHalfWayLeavesTheOldFileAndNoTemporary) {
  TempDir dir("writefile");
  const fs::path file = dir.path() / "picture.png";
  ASSERT_EQ(writeFile(file, "the old picture"), "");
  // A file size limit makes the write fail part way, as a full disk does.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string error = writeFile(file, std::string(100000, 'x'));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(error, "cannot write " + file.string() + ": File too large");
  EXPECT_EQ(slurp(file), "the old picture");
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"picture.png"});
}

TEST(WriteFile, WhatIsNoRegularFileIsWrittenInPlaceAndNeverRemoved) {
  TempDir dir("writefile");
  // A device that refuses every byte stays a device, and the error says why.
  EXPECT_EQ(writeFile("/dev/full", "x"), "cannot write /dev/full: No space left on device");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_EQ(writeFile("/dev/null", "x"), "");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // A symbolic link stays a link; its target gets the bytes.
  const fs::path target = dir.path() / "target.txt", link = dir.path() / "link.txt";
  ASSERT_EQ(writeFile(target, "old"), "");
  fs::create_symlink(target, link);
  ASSERT_EQ(writeFile(link, "new"), "");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(slurp(target), "new");

  // A folder is refused and stays.
  const fs::path folder = dir.path() / "folder";
  fs::create_directory(folder);
  EXPECT_EQ(writeFile(folder, "x"), "cannot write " + folder.string() + ": Is a directory");
  EXPECT_TRUE(fs::is_directory(folder));

  // A name in a folder that does not exist says so.
  EXPECT_EQ(writeFile(dir.path() / "none" / "x.svg", "x"),
            "cannot write " + (dir.path() / "none" / "x.svg").string() +
                ": No such file or directory");
}

}  // namespace
