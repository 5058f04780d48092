// GLYPHTABLE and LOADFONT: which entries a font file replaces, the refusal of a missing or
// empty file (message, one key, end, folder left clean), and the 257-line limit. Every case
// runs in a folder of its own, whose contents are checked afterwards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/toolbox_fixture.h"

namespace vecfont {
namespace {

using testing::configFor;
using testing::RecordingConsole;
using testing::TempDir;

// Lines joined with CR LF, each ended.
std::string fontText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> numbered(const std::string& prefix, int count) {
  std::vector<std::string> lines;
  for (int k = 0; k < count; ++k) lines.push_back(prefix + std::to_string(k));
  return lines;
}

struct Folder {
  TempDir dir;
  RecordingConsole keys{"xy"};
  Machine m{configFor(dir.path(), &keys)};
  Toolbox tb{m};

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir.path() / name, std::ios::binary) << bytes;
  }
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.insert(entry.path().filename().string());
    return names;
  }
  std::string row(int r) const {
    std::string text;
    for (int c = 0; c < m.console().columns; ++c) text += char(m.console().cell(r, c).character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // LOADFONT that is expected to end the program; returns the exit code.
  int refusedLoad(const std::string& name) {
    try {
      LOADFONT(tb, name);
    } catch (const ProgramEnd& end) {
      return end.exitCode();
    }
    ADD_FAILURE() << name << " loaded";
    return -1;
  }
};

TEST(GLYPHTABLE, HasEntries0To256AllEmptyAtCreation) {
  Machine m;
  Toolbox tb(m);
  for (int k = 0; k <= 256; ++k) EXPECT_EQ(tb.GLYPHTABLE[k], "") << k;
  for (int k : {-1, 257}) {
    try {
      (void)tb.GLYPHTABLE[k];
      ADD_FAILURE() << k;
    } catch (const BasicError& error) {
      EXPECT_EQ(error.number(), kSubscriptOutOfRange);
    }
  }
}

// The refusal: an empty line, the message naming the file as passed, the prompt without a
// line end, one key taken, the end with exit code 1; the table untouched, no file left.
void expectRefusal(Folder& f, const std::string& name) {
  LOADFONT(f.tb, "base.VEC");
  f.m.kill("base.VEC");
  EXPECT_EQ(f.refusedLoad(name), 1);
  const std::string message = "Vektorzeichensatz '" + name + "' kann nicht geladen werden!";
  EXPECT_EQ(f.row(1), message);
  EXPECT_EQ(f.row(2),
            "Taste dr\x81"
            "cken...");
  EXPECT_EQ(f.m.console().cursorRow, 2);
  EXPECT_EQ(f.m.console().cursorColumn, 16);
  EXPECT_EQ(f.keys.text, "\n" + message + "\nTaste dr\x81" + "cken...");
  EXPECT_EQ(f.keys.beeps, 1);
  EXPECT_EQ(f.keys.waits(), 1u);
  EXPECT_EQ(f.keys.pending(), "y");
  EXPECT_EQ(f.tb.GLYPHTABLE[0], "base 0");
  EXPECT_TRUE(f.files().empty());
}

TEST(LOADFONT, MissingFileIsRefusedAndNotLeftBehind) {
  Folder f;
  f.write("base.VEC", fontText({"base 0"}));
  expectRefusal(f, "MISSING.VEC");
}

TEST(LOADFONT, TestingForAMissingFileCreatesNothing) {
  // Creating the file to test for it would fail in a folder the program may not write to.
  Folder f;
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, f.dir.path().c_str(), IN_CREATE), 0);
  EXPECT_EQ(f.refusedLoad("MISSING.VEC"), 1);
  char events[4096];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "a file was created";
  close(watch);
}

TEST(LOADFONT, EmptyFileIsRefusedAndDeleted) {
  Folder f;
  f.write("base.VEC", fontText({"base 0"}));
  f.write("EMPTY.VEC", "");
  expectRefusal(f, "EMPTY.VEC");
}

TEST(LOADFONT, MissingFontInAReadOnlyFolderGetsTheMessageNotAPermissionError) {
  Folder f;
  f.write("base.VEC", fontText({"base 0"}));
  LOADFONT(f.tb, "base.VEC");
  std::filesystem::permissions(
      f.dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (access(f.dir.path().c_str(), W_OK) == 0) GTEST_SKIP() << "this user may write anywhere";
  EXPECT_EQ(f.refusedLoad("MISSING.VEC"), 1);
  EXPECT_EQ(f.files(), std::set<std::string>{"base.VEC"});
}

TEST(LOADFONT, EmptyFontInAReadOnlyFolderGetsTheMessageAndStays) {
  Folder f;
  f.write("base.VEC", fontText({"base 0"}));
  f.write("EMPTY.VEC", "");
  LOADFONT(f.tb, "base.VEC");
  std::filesystem::permissions(
      f.dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (access(f.dir.path().c_str(), W_OK) == 0) GTEST_SKIP() << "this user may write anywhere";
  EXPECT_EQ(f.refusedLoad("EMPTY.VEC"), 1);
  EXPECT_EQ(f.files(), (std::set<std::string>{"EMPTY.VEC", "base.VEC"}));
}

// A file of length 0 that the system does not let anyone delete, whoever runs the test: the
// process-status files, whose length reads 0.
TEST(LOADFONT, EmptyFontThatCannotBeDeletedGetsTheMessage) {
  RecordingConsole keys{"x"};
  Machine m(configFor("/proc/self", &keys));
  Toolbox tb(m);
  try {
    LOADFONT(tb, "status");
    ADD_FAILURE() << "loaded";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode(), 1);
  }
  EXPECT_EQ(keys.beeps, 1);
  EXPECT_TRUE(std::filesystem::exists("/proc/self/status"));
}

// A symbolic link is never deleted as an empty font, nor what it points to.
TEST(LOADFONT, SymbolicLinkToAnEmptyFileIsRefusedAndKept) {
  const std::vector<std::pair<const char*, std::filesystem::path>> cases = {
      {"an empty file in another folder", ""},
      {"a process-status file", "/proc/self/status"},
  };
  for (const auto& [what, given] : cases) {
    Folder f;
    TempDir elsewhere;
    std::filesystem::path target = given;
    if (target.empty()) {
      target = elsewhere.path() / "empty";
      std::ofstream(target).close();
    }
    std::filesystem::create_symlink(target, f.dir.path() / "ASCII.VEC");
    EXPECT_EQ(f.refusedLoad("ASCII.VEC"), 1) << what;
    EXPECT_TRUE(std::filesystem::is_symlink(f.dir.path() / "ASCII.VEC")) << what;
    EXPECT_TRUE(std::filesystem::exists(target)) << what;
  }
}

std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

FileIdentity identityOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

// The deletion of a file found empty, with the folder changed after that check: only the
// very file found, still empty, is deleted; whatever else stands there afterwards stays, and
// nothing is left under another name.
TEST(RemoveIfStillEmpty, DeletesOnlyTheFileFoundWhileItIsEmpty) {
  struct Case {
    const char* what;
    void (*change)(const std::filesystem::path& dir);
    bool removed;
    std::set<std::string> left;
    std::string text;  // of FONT.VEC afterwards, when it is left
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](const std::filesystem::path&) {}, true, {"full"}, ""},
      {"a full font moved in",
       [](const std::filesystem::path& d) {
         std::rename((d / "full").c_str(), (d / "FONT.VEC").c_str());
       },
       false,
       {"FONT.VEC"},
       "R4\r\n"},
      {"the same file written to",
       [](const std::filesystem::path& d) {
         std::ofstream(d / "FONT.VEC", std::ios::app) << "U4\r\n";
       },
       false,
       {"FONT.VEC", "full"},
       "U4\r\n"},
      {"another empty file in its place",
       [](const std::filesystem::path& d) {
         std::ofstream(d / "new").close();  // made while the old one lives: another inode
         std::filesystem::rename(d / "new", d / "FONT.VEC");
       },
       false,
       {"FONT.VEC", "full"},
       ""},
      {"a symbolic link to an empty file in its place",
       [](const std::filesystem::path& d) {
         std::ofstream(d / "other").close();
         std::filesystem::remove(d / "FONT.VEC");
         std::filesystem::create_symlink("other", d / "FONT.VEC");
       },
       false,
       {"FONT.VEC", "full", "other"},
       ""},
      {"gone",
       [](const std::filesystem::path& d) { std::filesystem::remove(d / "FONT.VEC"); },
       false,
       {"full"},
       ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::ofstream(dir.path() / "FONT.VEC").close();
    std::ofstream(dir.path() / "full", std::ios::binary) << "R4\r\n";
    const FileIdentity found = identityOf(dir.path() / "FONT.VEC");
    EXPECT_EQ(removeIfStillEmpty(dir.path(), "FONT.VEC", found, [&] { c.change(dir.path()); }),
              c.removed)
        << c.what;
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      left.insert(entry.path().filename().string());
    EXPECT_EQ(left, c.left) << c.what;
    if (left.count("FONT.VEC")) {
      EXPECT_EQ(contents(dir.path() / "FONT.VEC"), c.text) << c.what;
    }
  }
}

// The race of a folder whose font is swapped all the while between an empty file and a full
// one: LOADFONT may delete the empty one, but the full font must survive every load.
TEST(LOADFONT, FontSwappedWhileLoadingIsNeverDeletedWhenFull) {
  Folder f;
  const std::filesystem::path dir = f.dir.path();
  std::ofstream(dir / "ASCII.VEC").close();
  std::ofstream(dir / "SPARE", std::ios::binary) << "R4\r\n";
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    while (!stop.load()) {
      if (::renameat2(folder, "ASCII.VEC", folder, "SPARE", RENAME_EXCHANGE) == 0) continue;
      // The empty file was deleted: a new one takes the free name.
      for (const char* name : {"ASCII.VEC", "SPARE"}) {
        const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) ::close(fd);
      }
    }
    ::close(folder);
  });
  Machine m(configFor(dir, nullptr));
  Toolbox tb(m);
  for (int load = 0; load < 2000; ++load) {
    try {
      LOADFONT(tb, "ASCII.VEC");
    } catch (const ProgramEnd&) {
    } catch (const BasicError&) {
    }
  }
  stop = true;
  swapper.join();
  int full = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    full += contents(entry.path()) == "R4\r\n";
  EXPECT_EQ(full, 1);
}

// A font that fails to load keeps its error and says in the detail which file, which line
// and what is wrong.
TEST(LOADFONT, FailureNamesTheFileTheLineAndWhatIsWrong) {
  struct Case {
    std::string name, bytes;
    int number;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"BIG.VEC", fontText(numbered("big ", 258)), kSubscriptOutOfRange,
       "BIG.VEC, line 258: a font holds at most 257 lines"},
      {"LONG.VEC", fontText({"a", "b", std::string(kMaxLineLength + 1, 'R')}), kOutOfStringSpace,
       "LONG.VEC, line 3: a line holds at most 32767 bytes"},
      {"sub", "", kPathFileAccessError, "sub: a folder, not a font file"},
      {"nosuchdir/FONT.VEC", "", kPathNotFound,
       "nosuchdir/FONT.VEC: a folder on its path does not exist"},
  };
  for (const Case& c : cases) {
    Folder f;
    std::filesystem::create_directory(f.dir.path() / "sub");
    if (!c.bytes.empty()) f.write(c.name, c.bytes);
    f.write("OLD.VEC", fontText(numbered("old ", 257)));
    LOADFONT(f.tb, "OLD.VEC");
    try {
      LOADFONT(f.tb, c.name);
      ADD_FAILURE() << c.name << " loaded";
    } catch (const BasicError& error) {
      EXPECT_EQ(error.number(), c.number) << c.name;
      EXPECT_EQ(error.detail(), c.detail) << c.name;
    }
    if (c.number == kOutOfStringSpace) {
      EXPECT_EQ(f.tb.GLYPHTABLE[1], "b");
      EXPECT_EQ(f.tb.GLYPHTABLE[2], "old 2");  // a line that fails is not stored
    }
  }
}

// CLOSE without channels: a load closes every file of the program, loaded or refused.
TEST(LOADFONT, ClosesEveryOtherFile) {
  for (const char* name : {"A.VEC", "EMPTY.VEC"}) {
    Folder f;
    f.write("A.VEC", fontText({"a"}));
    f.write("EMPTY.VEC", "");
    f.write("other.txt", "x\r\n");
    f.m.open("other.txt", OpenMode::Input, 2);
    try {
      LOADFONT(f.tb, name);
    } catch (const ProgramEnd&) {
    }
    EXPECT_EQ(testing::errorOf([&] { f.m.eof(2); }), kBadFileNumber) << name;
    EXPECT_EQ(testing::errorOf([&] { f.m.eof(1); }), kBadFileNumber) << name;
  }
}

TEST(LOADFONT, ReplacesExactlyTheEntriesOfItsLines) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::pair<int, std::string>> entries;  // after a 257-line font "old k"
  };
  const std::vector<Case> cases = {
      {"a single line end", "\r\n", {{0, ""}, {1, "old 1"}}},
      {"an empty line", fontText({"a", "", "c"}), {{0, "a"}, {1, ""}, {2, "c"}, {3, "old 3"}}},
      {"256 lines",
       fontText(numbered("new ", 256)),
       {{0, "new 0"}, {255, "new 255"}, {256, "old 256"}}},
      {"257 lines", fontText(numbered("new ", 257)), {{255, "new 255"}, {256, "new 256"}}},
      {"128 lines",
       fontText(numbered("new ", 128)),
       {{127, "new 127"}, {128, "old 128"}, {255, "old 255"}}},
      {"no line end at the end", "a\r\nb", {{0, "a"}, {1, "b"}, {2, "old 2"}}},
      {"blanks and tabs kept", fontText({" BR4\t", "u2 r2"}), {{0, " BR4\t"}, {1, "u2 r2"}}},
  };
  for (const Case& c : cases) {
    Folder f;
    f.write("OLD.VEC", fontText(numbered("old ", 257)));
    f.write("NEW", c.file);  // the name is used as given, no extension added
    LOADFONT(f.tb, "OLD.VEC");
    LOADFONT(f.tb, "NEW");
    for (const auto& [k, glyph] : c.entries)
      EXPECT_EQ(f.tb.GLYPHTABLE[k], glyph) << c.what << " " << k;
    EXPECT_EQ(f.keys.beeps, 0) << c.what;
    EXPECT_EQ(f.files(), (std::set<std::string>{"NEW", "OLD.VEC"})) << c.what;
  }
}

TEST(LOADFONT, LoadingTheSameFileTwiceChangesNothingMore) {
  Folder f;
  f.write("A.VEC", fontText(numbered("a", 200)));
  LOADFONT(f.tb, "A.VEC");
  std::vector<std::string> once;
  for (int k = 0; k <= 256; ++k) once.push_back(f.tb.GLYPHTABLE[k]);
  LOADFONT(f.tb, "A.VEC");
  for (int k = 0; k <= 256; ++k) EXPECT_EQ(f.tb.GLYPHTABLE[k], once[static_cast<size_t>(k)]);
}

// Loads in turn, each font's lines over what the loads before left: a table taken again from an
// earlier load must hold exactly what the loop would have stored, also where the earlier load
// stood over other entries, and a file changed on disk is read anew.
TEST(LOADFONT, LoadsInTurnStoreWhatEachFileHoldsOverWhatTheLoadsBeforeLeft) {
  const std::string a = fontText(numbered("R1D", 200)), b = fontText(numbered("U1L", 100));
  const std::string a2 = fontText(numbered("R2D", 200));  // A.VEC rewritten, as long
  std::string a3;  // A.VEC's lines again, with other line ends
  for (const std::string& line : numbered("R1D", 200)) a3 += line + "\r";
  struct Case {
    const char* what;
    std::vector<std::string> loads;  // "=A" rewrites A.VEC before the next load, "~A" as a3
    std::vector<std::pair<int, std::string>> entries;
  };
  const std::vector<Case> cases = {
      {"A, B, A", {"A.VEC", "B.VEC", "A.VEC"}, {{0, "R1D0"}, {150, "R1D150"}, {200, ""}}},
      {"B, A, B: B over A's lines",
       {"B.VEC", "A.VEC", "B.VEC"},
       {{0, "U1L0"}, {99, "U1L99"}, {100, "R1D100"}, {199, "R1D199"}, {200, ""}}},
      {"B, A, B, A, B",
       {"B.VEC", "A.VEC", "B.VEC", "A.VEC", "B.VEC"},
       {{0, "U1L0"}, {100, "R1D100"}}},
      {"A, B, A rewritten, A", {"A.VEC", "B.VEC", "=A", "A.VEC"}, {{0, "R2D0"}, {199, "R2D199"}}},
      {"A, A rewritten, A", {"A.VEC", "=A", "A.VEC"}, {{0, "R2D0"}, {100, "R2D100"}}},
      {"A, B, A with other line ends, B",
       {"A.VEC", "B.VEC", "~A", "A.VEC", "B.VEC"},
       {{0, "U1L0"}, {99, "U1L99"}, {100, "R1D100"}, {200, ""}}},
      {"A, B, C, D, E, A",
       {"A.VEC", "B.VEC", "C.VEC", "D.VEC", "E.VEC", "A.VEC"},
       {{0, "R1D0"}, {1, "R1D1"}, {199, "R1D199"}, {200, "E200"}}},
  };
  for (const Case& c : cases) {
    Folder f;
    f.write("A.VEC", a);
    f.write("B.VEC", b);
    for (const char* name : {"C", "D", "E"})
      f.write(std::string(name) + ".VEC", fontText(numbered(name, 257)));
    for (const std::string& load : c.loads)
      if (load == "=A")
        f.write("A.VEC", a2);
      else if (load == "~A")
        f.write("A.VEC", a3);
      else
        LOADFONT(f.tb, load);
    for (const auto& [k, glyph] : c.entries)
      EXPECT_EQ(f.tb.GLYPHTABLE[k], glyph) << c.what << " " << k;
  }
}

// A font loaded again takes its glyphs' compiled forms with it; one that changed on disk starts
// without any.
TEST(LOADFONT, AFontLoadedAgainKeepsItsCompiledFormsUnlessItChanged) {
  Folder f;
  f.write("A.VEC", fontText(numbered("R1D", 200)));
  f.write("B.VEC", fontText(numbered("U1L", 100)));
  f.m.screen(12);
  LOADFONT(f.tb, "A.VEC");
  for (int copy = 0; copy < 2; ++copy) OUTTEXT(f.tb, "\x01\x02\x03", 10, 10, 4, 15, 0);
  const size_t compiled = f.tb.GLYPHTABLE.compiledGlyphs();
  ASSERT_GT(compiled, 0u);
  LOADFONT(f.tb, "B.VEC");
  EXPECT_EQ(f.tb.GLYPHTABLE.compiledGlyphs(), 0u);
  LOADFONT(f.tb, "A.VEC");
  EXPECT_EQ(f.tb.GLYPHTABLE.compiledGlyphs(), compiled);
  // The same lines with other line ends are the same font.
  std::string carriageReturns;
  for (const std::string& line : numbered("R1D", 200)) carriageReturns += line + "\r";
  f.write("A.VEC", carriageReturns);
  LOADFONT(f.tb, "B.VEC");
  LOADFONT(f.tb, "A.VEC");
  EXPECT_EQ(f.tb.GLYPHTABLE.compiledGlyphs(), compiled);
  f.write("A.VEC", fontText(numbered("R2D", 200)));
  LOADFONT(f.tb, "A.VEC");
  EXPECT_EQ(f.tb.GLYPHTABLE.compiledGlyphs(), 0u);
  EXPECT_EQ(f.tb.GLYPHTABLE[1], "R2D1");
}

TEST(LOADFONT, The258thLineIsOutOfRangeAndTheFileIsClosed) {
  Folder f;
  f.write("BIG.VEC", fontText(numbered("big ", 258)));
  f.write("SMALL.VEC", fontText({"small"}));
  try {
    LOADFONT(f.tb, "BIG.VEC");
    ADD_FAILURE() << "258 lines loaded";
  } catch (const BasicError& error) {
    EXPECT_EQ(error.number(), kSubscriptOutOfRange);
  }
  EXPECT_EQ(f.tb.GLYPHTABLE[0], "big 0");
  EXPECT_EQ(f.tb.GLYPHTABLE[256], "big 256");
  // A program that traps the error can go on loading fonts: channel 1 is free again.
  LOADFONT(f.tb, "SMALL.VEC");
  EXPECT_EQ(f.tb.GLYPHTABLE[0], "small");
  EXPECT_EQ(f.tb.GLYPHTABLE[1], "big 1");
}

TEST(LOADFONT, FileErrorsOtherThanAMissingFileReachTheCaller) {
  const std::vector<std::pair<std::string, int>> cases = {{"nosuchdir/FONT.VEC", kPathNotFound},
                                                          {"sub", kPathFileAccessError}};
  for (const auto& [name, number] : cases) {
    Folder f;
    std::filesystem::create_directory(f.dir.path() / "sub");
    try {
      LOADFONT(f.tb, name);
      ADD_FAILURE() << name;
    } catch (const BasicError& error) {
      EXPECT_EQ(error.number(), number) << name;
    }
    EXPECT_EQ(f.keys.beeps, 0) << name;
    EXPECT_EQ(f.files(), std::set<std::string>{"sub"}) << name;
  }
}

}  // namespace
}  // namespace vecfont
