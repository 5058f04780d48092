// File channels: line reading, EOF and LOF, and the error of every failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "vecfont/services/machine.h"

#include "test_support.h"

namespace vecfont {
namespace {

namespace fs = std::filesystem;

// Drives the file channels of a Machine against real files and compares lines, lengths and error
// numbers with fixed expectations. A test writes raw bytes into its own temporary folder, builds a
// Machine on that folder, opens channels by number and reads. An input file has to be written
// before it is opened, while random mode creates a missing one. readLines and readAllLines give
// the same bytes to the single-statement loop and to the one-call loop, so one table can hold both
// to the same result. The last test needs no folder: it checks how system errors map to error
// numbers.
class FilesTest : public ::testing::Test {
 protected:
  // The test's name is part of the path, so tests of this fixture that run at the same time in
  // separate processes do not delete each other's files.
  fs::path dir = fs::temp_directory_path() /
                 ("vecfont-files-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  void SetUp() override {
    // A run that was killed never reached TearDown, so its files are removed first; a leftover
    // new.vec would spoil the test that expects it to be created.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ignored;
    // PermissionDenied takes the write permission from the folder, and without it the entries
    // could not be removed. The error_code overloads keep a failed cleanup from throwing.
    fs::permissions(dir, fs::perms::all, ignored);
    fs::remove_all(dir, ignored);
  }
  void write(const std::string& name, std::string_view bytes) {
    // Binary mode and the explicit length carry CR, LF and NUL bytes through unchanged. The stream
    // is a temporary, so the file is flushed and closed before the caller opens it through a
    // Machine.
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), std::ssize(bytes));
  }
  MachineConfig config() const {
    MachineConfig c;
    c.directory = dir;
    return c;
  }
  // The lines LINE INPUT gives while EOF is false; then one more read must be error 62.
  std::vector<std::string> readLines(std::string_view bytes) {
    write("lines.txt", bytes);
    Machine m(config());
    m.open("lines.txt", OpenMode::Input, 1);
    std::vector<std::string> lines;
    while (!m.eof(1)) lines.push_back(m.lineInput(1));
    try {
      m.lineInput(1);
      // FAIL() would not compile here, because it returns without a value and this function
      // returns a vector.
      ADD_FAILURE() << "no error 62 at the end";
    } catch (const BasicError& e) {
      EXPECT_EQ(e.number(), kInputPastEndOfFile);
    }
    return lines;
  }
  // The same lines through lineInputAll, the loop in one call.
  std::vector<std::string> readAllLines(std::string_view bytes) {
    write("lines.txt", bytes);
    Machine m(config());
    m.open("lines.txt", OpenMode::Input, 1);
    std::vector<std::string> lines;
    // The callback supplies the string that the next line goes into. It captures nothing and
    // reaches the vector through the context pointer. The "x" placed in each new slot would show
    // up in the result if a line were appended to the slot instead of replacing its content.
    const int count = m.lineInputAll(
        1, [](void* c, int) -> std::string& { return static_cast<Lines*>(c)->emplace_back("x"); },
        &lines);
    EXPECT_EQ(count, std::ssize(lines));
    EXPECT_TRUE(m.eof(1));
    return lines;
  }
  using Lines = std::vector<std::string>;
};

using ::vecfont::testing::errorOf;

TEST_F(FilesTest, LineReadingRules) {
  using Lines = std::vector<std::string>;
  const std::string longest(kMaxLineLength, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  };
  // A CR that follows a lone LF is data, and so is the LF after that CR: "\n\r\n\rz\r" gives one
  // line of five bytes, ended by the last CR only. Bytes with NULs are built with an explicit
  // length, since a plain C string would stop at the first one. The literals around \x1A are split
  // because a hex escape takes in all hex digits that follow, so "\x1Ab" would be one escape.
  const Case cases[] = {
      {"CR LF ends lines, no extra line at the end", "a\r\nb\r\n", {"a", "b"}},
      {"a lone CR ends a line", "a\rb", {"a", "b"}},
      {"CR CR gives an empty line", "a\r\rb\r", {"a", "", "b"}},
      {"line feeds only: one line that holds them", "a\nb\n", {"a\nb\n"}},
      {"a CR right after a lone LF stays", "a\n\rb\r\nc", {"a\n\rb", "c"}},
      {"LF CR LF stays whole", "a\n\r\nb", {"a\n\r\nb"}},
      {"a LF after a LF CR pair stays too", "\n\r\n\rz\r", {"\n\r\n\rz"}},
      {"NUL bytes are dropped", std::string("a\0b\r\n\0c\0", 9), {"ab", "c"}},
      {"NUL between CR and LF is as if absent", std::string("a\r\0\nb", 5), {"a", "b"}},
      {"only NULs after the last line end", std::string("a\r\n\0\0", 5), {"a"}},
      {"byte 26 after the last line and all behind it",
       "a\r\n\x1A"
       "b\r\n",
       {"a"}},
      {"byte 26 inside a line ends it",
       "ab\x1A"
       "cd\r\n",
       {"ab"}},
      {"byte 26 first: nothing to read",
       "\x1A"
       "abc",
       {}},
      {"the end of the file ends the last line", "a\r\nb", {"a", "b"}},
      {"a single line end is one empty line", "\r\n", {""}},
      {"an empty file has no line", "", {}},
      {"bytes above 127 pass unchanged", "\x81\xE1\xFF\r\n", {"\x81\xE1\xFF"}},
      {"32767 bytes are read whole", longest + "\r\ny", {longest, "y"}},
      {"32767 bytes up to the end", longest, {longest}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readLines(c.bytes), c.lines) << c.what;
    EXPECT_EQ(readAllLines(c.bytes), c.lines) << c.what;
  }
}

// The loop in one call stops where its target raises, with the lines before it stored, and
// raises the errors of EOF and LINE INPUT, as the loop of single statements does.
TEST_F(FilesTest, LineInputAllStopsWhereTheLoopWould) {
  struct Target {
    std::vector<std::string> lines;
    int limit;
    static std::string& at(void* context, int index) {
      auto& t = *static_cast<Target*>(context);
      // The limit is checked before a slot is added, so a refused index leaves `lines` as it was.
      if (index >= t.limit) raiseError(kSubscriptOutOfRange);
      return t.lines.emplace_back("stale");  // replaced by the line once it is read
    }
  };
  write("lines.txt", "a\r\nb\r\nc\r\n");
  Machine m(config());
  m.open("lines.txt", OpenMode::Input, 1);
  Target two{{}, 2};
  // Indexes 0 and 1 are accepted and index 2 raises. The target has to be asked before the line is
  // read, or "c" would be lost to the next LINE INPUT.
  EXPECT_EQ(errorOf([&] { m.lineInputAll(1, &Target::at, &two); }), kSubscriptOutOfRange);
  EXPECT_EQ(two.lines, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(m.lineInput(1), "c");  // the third line was not read

  write("long.txt", "x\r\n" + std::string(kMaxLineLength + 1, 'y'));
  m.open("long.txt", OpenMode::Input, 2);
  Target any{{}, 10};
  EXPECT_EQ(errorOf([&] { m.lineInputAll(2, &Target::at, &any); }), kOutOfStringSpace);
  EXPECT_EQ(any.lines, (std::vector<std::string>{"x", "stale"}));  // the failed line: as it was
  // Channel 3 is not open yet, so the number is refused before the target is asked for a slot.
  EXPECT_EQ(errorOf([&] { m.lineInputAll(3, &Target::at, &any); }), kBadFileNumber);
  m.open("random.txt", OpenMode::Random, 3);
  EXPECT_EQ(m.lineInputAll(3, &Target::at, &any), 0);  // empty: the loop never reads
  // This rewrites the file that channel 3 already has open. EOF now turns false, so the loop goes
  // on to a read, and only that read raises the error for the wrong mode.
  write("random.txt", "z\r\n");
  EXPECT_EQ(errorOf([&] { m.lineInputAll(3, &Target::at, &any); }), kBadFileMode);
}

// A look ahead takes nothing: the lines after it are those the file holds, from wherever the
// reading stood, also past the first read-ahead buffer and at the end of the file.
TEST_F(FilesTest, InputAheadShowsTheBytesWithoutTakingThem) {
  std::string big;
  for (int k = 0; k < 5000; ++k) big += "line" + std::to_string(k) + "\r\n";
  write("big.txt", big);
  Machine m(config());
  m.open("big.txt", OpenMode::Input, 1);
  // Six bytes of "line0\r\n" end with the CR: the look ahead gives raw bytes, not lines.
  EXPECT_EQ(m.inputAhead(1, 6), "line0\r");
  EXPECT_EQ(m.lineInput(1), "line0");
  // The file has 48890 bytes and "line0\r\n" took 7 of them, so 48883 are left although 48890 are
  // asked for. The result is a view that owns no bytes, so it is compared before the next read.
  const std::string_view rest = m.inputAhead(1, big.size());
  EXPECT_EQ(rest, std::string_view(big).substr(7));  // all that is left, fewer than asked
  std::vector<std::string> lines;
  while (!m.eof(1)) lines.push_back(m.lineInput(1));
  ASSERT_EQ(lines.size(), 4999u);
  EXPECT_EQ(lines.front(), "line1");
  EXPECT_EQ(lines.back(), "line4999");
  // At the end of the file the look ahead is empty and raises nothing, unlike LINE INPUT; a
  // channel that is not open is still an error.
  EXPECT_EQ(m.inputAhead(1, 10), "");
  EXPECT_EQ(errorOf([&] { m.inputAhead(2, 10); }), kBadFileNumber);
}

TEST_F(FilesTest, OverlongLineIsOutOfStringSpaceAndLeavesTheRestUnread) {
  // The line is two bytes over the limit. The failing read uses up kMaxLineLength bytes, which
  // leaves "xx" and its line end for the next one.
  write("long.txt", std::string(kMaxLineLength + 2, 'x') + "\r\nnext\r\n");
  Machine m(config());
  m.open("long.txt", OpenMode::Input, 1);
  try {
    m.lineInput(1);
    FAIL() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.number(), kOutOfStringSpace);
    EXPECT_EQ(e.where(), "LINE INPUT");
  }
  EXPECT_EQ(m.lineInput(1), "xx");  // a trap that goes on reads what was left
  EXPECT_EQ(m.lineInput(1), "next");
  EXPECT_TRUE(m.eof(1));
}

TEST_F(FilesTest, LofAndEof) {
  write("five.bin",
        "ab\x1A"
        "cd");
  // 70000 is more than 16 bits can hold, so a length cut to that size would show.
  write("big.bin", std::string(70000, 'z'));
  write("empty.bin", "");
  Machine m(config());
  m.open("five.bin", OpenMode::Input, 1);
  m.open("big.bin", OpenMode::Random, 2);
  m.open("empty.bin", OpenMode::Input, 3);
  EXPECT_EQ(m.lof(1), 5);
  EXPECT_EQ(m.lof(2), 70000);
  EXPECT_EQ(m.lof(3), 0);
  EXPECT_FALSE(m.eof(1));
  EXPECT_EQ(m.lineInput(1), "ab");
  // Byte 26 ends the text for EOF although "cd" still follows it, while LOF goes on counting all
  // five bytes.
  EXPECT_TRUE(m.eof(1));
  EXPECT_EQ(m.lof(1), 5);  // the length is the file's, not what is left
  EXPECT_FALSE(m.eof(2));
  EXPECT_TRUE(m.eof(3));
}

TEST_F(FilesTest, OpenRandomCreatesAMissingFileEmptyAndKeepsAnExistingOne) {
  write("kept.txt", "abc\r\n");
  Machine m(config());
  m.open("new.vec", OpenMode::Random, 1);
  EXPECT_EQ(m.lof(1), 0);
  EXPECT_TRUE(fs::exists(dir / "new.vec"));
  m.open("kept.txt", OpenMode::Random, 2);
  EXPECT_EQ(m.lof(2), 5);
  m.close();
  // The size is checked after the close, so neither opening nor closing in random mode may cut or
  // extend the file.
  EXPECT_EQ(fs::file_size(dir / "kept.txt"), 5u);
}

TEST_F(FilesTest, CloseClosesEveryChannelAndKillDeletes) {
  write("a.txt", "a");
  write("b.txt", "b");
  Machine m(config());
  m.open("a.txt", OpenMode::Input, 1);
  // 1 and 15 are the lowest and highest channel numbers that open accepts; 0 and 16 are refused in
  // EveryFailureHasItsNumber.
  m.open("b.txt", OpenMode::Input, 15);
  m.close();
  EXPECT_EQ(errorOf([&] { m.lof(1); }), kBadFileNumber);
  EXPECT_EQ(errorOf([&] { m.lof(15); }), kBadFileNumber);
  m.open("b.txt", OpenMode::Input, 1);  // channel 1 is free again
  m.close();
  // The close has to come first, because KILL of an open file is refused.
  m.kill("a.txt");
  EXPECT_FALSE(fs::exists(dir / "a.txt"));
}

TEST_F(FilesTest, NamesAreTakenAgainstTheFolderAndAbsoluteNamesStay) {
  fs::create_directories(dir / "sub");
  write("sub/f.txt", "in sub\r\n");
  Machine inside(config());
  inside.open("sub/f.txt", OpenMode::Input, 1);
  EXPECT_EQ(inside.lineInput(1), "in sub");
  MachineConfig elsewhere;
  // A Machine can be built on a folder that does not exist. An absolute name still opens, and a
  // relative one reports the missing path, not a missing file.
  elsewhere.directory = dir / "no-such-folder";
  Machine outside(elsewhere);
  outside.open((dir / "sub" / "f.txt").string(), OpenMode::Input, 1);
  EXPECT_EQ(outside.lineInput(1), "in sub");
  EXPECT_EQ(errorOf([&] { outside.open("f.txt", OpenMode::Input, 2); }), kPathNotFound);
}

TEST_F(FilesTest, EveryFailureHasItsNumber) {
  write("file.txt", "x\r\n");
  fs::create_directories(dir / "folder");
  Machine m(config());
  m.open("file.txt", OpenMode::Input, 1);
  // Channels 1 and 3 stay open for the whole table and channel 2 stays closed. The rows for a
  // closed channel rely on every earlier open on 2 having failed.
  m.open("file.txt", OpenMode::Random, 3);
  struct Case {
    const char* what;
    std::function<void()> action;
    int number;
  };
  // The name with a NUL is given its length, 10, because a plain C string would end at "file.txt",
  // which exists, and the open would succeed.
  const Case cases[] = {
      {"input of a missing file", [&] { m.open("missing.txt", OpenMode::Input, 2); },
       kFileNotFound},
      {"input in a missing folder", [&] { m.open("nowhere/x.txt", OpenMode::Input, 2); },
       kPathNotFound},
      {"random in a missing folder", [&] { m.open("nowhere/x.txt", OpenMode::Random, 2); },
       kPathNotFound},
      {"a path through a file", [&] { m.open("file.txt/x", OpenMode::Input, 2); }, kPathNotFound},
      {"input of a folder", [&] { m.open("folder", OpenMode::Input, 2); }, kPathFileAccessError},
      {"random of a folder", [&] { m.open("folder", OpenMode::Random, 2); }, kPathFileAccessError},
      {"a device", [&] { m.open("/dev/null", OpenMode::Random, 2); }, kPathFileAccessError},
      {"an empty name", [&] { m.open("", OpenMode::Input, 2); }, kBadFileName},
      {"a NUL in the name", [&] { m.open(std::string("file.txt\0x", 10), OpenMode::Input, 2); },
       kBadFileName},
      {"channel 0", [&] { m.open("file.txt", OpenMode::Input, 0); }, kBadFileNumber},
      {"channel 16", [&] { m.open("file.txt", OpenMode::Input, 16); }, kBadFileNumber},
      {"channel -1", [&] { m.lof(-1); }, kBadFileNumber},
      {"a channel already open", [&] { m.open("file.txt", OpenMode::Input, 1); }, kFileAlreadyOpen},
      {"LOF of a closed channel", [&] { m.lof(2); }, kBadFileNumber},
      {"EOF of a closed channel", [&] { m.eof(2); }, kBadFileNumber},
      {"LINE INPUT of a closed channel", [&] { m.lineInput(2); }, kBadFileNumber},
      {"LINE INPUT of a random channel", [&] { m.lineInput(3); }, kBadFileMode},
      {"KILL of a missing file", [&] { m.kill("missing.txt"); }, kFileNotFound},
      {"KILL in a missing folder", [&] { m.kill("nowhere/x.txt"); }, kPathNotFound},
      {"KILL of a folder", [&] { m.kill("folder"); }, kPathFileAccessError},
      {"KILL of a device", [&] { m.kill("/dev/null"); }, kPathFileAccessError},
      {"KILL of an open file", [&] { m.kill("file.txt"); }, kFileAlreadyOpen},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.action), c.number) << c.what;
  EXPECT_TRUE(fs::exists("/dev/null"));
  EXPECT_TRUE(fs::exists(dir / "folder"));
  EXPECT_EQ(m.lineInput(1), "x");  // the failures left the open channels alone
}

TEST_F(FilesTest, PermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may read and write every file";
  write("locked.txt", "x");
  fs::permissions(dir / "locked.txt", fs::perms::none);
  Machine m(config());
  EXPECT_EQ(errorOf([&] { m.open("locked.txt", OpenMode::Input, 1); }), kPermissionDenied);
  // Channel 1 is used again on purpose: had the failed open kept it, this would report a channel
  // already open instead.
  EXPECT_EQ(errorOf([&] { m.open("locked.txt", OpenMode::Random, 1); }), kPermissionDenied);
  // Without write permission on the folder, names in it can be looked up but not created or
  // deleted. Deleting depends on the folder's permissions, not on those of the file.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(errorOf([&] { m.open("new.txt", OpenMode::Random, 1); }), kPermissionDenied);
  EXPECT_EQ(errorOf([&] { m.kill("locked.txt"); }), kPermissionDenied);
}

TEST(FileErrors, SystemReasonsMapThroughOneTable) {
  struct Case {
    std::errc reason;
    bool missingIsPath;
    int number;
  };
  // The same system reason gives two numbers, depending on whether the caller says that the
  // missing thing is the path. A reason that the table lacks falls back to kDeviceIoError.
  const Case cases[] = {
      {std::errc::no_such_file_or_directory, false, kFileNotFound},
      {std::errc::no_such_file_or_directory, true, kPathNotFound},
      {std::errc::not_a_directory, false, kPathNotFound},
      {std::errc::permission_denied, false, kPermissionDenied},
      {std::errc::read_only_file_system, false, kPermissionDenied},
      {std::errc::too_many_files_open, false, kTooManyFiles},
      {std::errc::too_many_files_open_in_system, false, kTooManyFiles},
      {std::errc::is_a_directory, false, kPathFileAccessError},
      {std::errc::io_error, false, kDeviceIoError},
      {std::errc::no_space_on_device, false, kDeviceIoError},  // not in the table
  };
  for (const Case& c : cases)
    EXPECT_EQ(fileErrorFor(std::make_error_code(c.reason), c.missingIsPath), c.number)
        << std::make_error_code(c.reason).message();
  // Walking the table itself also covers entries added later: each needs a message of its own, and
  // a second entry for the same reason with another number would fail here.
  for (const FileErrorMapping& mapping : fileErrorTable()) {
    EXPECT_STRNE(errorMessage(mapping.number), "Unprintable error");
    EXPECT_EQ(fileErrorFor(std::make_error_code(mapping.reason)), mapping.number);
  }
}

}  // namespace
}  // namespace vecfont
