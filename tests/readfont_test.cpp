// readFont against LOADFONT on the same bytes, its errors, fonts compiled from sources, and
// finding the shipped fonts by name.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/toolbox_fixture.h"
#include "vecfont/fontkit/fontsource.h"
#include "vecfont/fontkit/glyphcheck.h"
#include "vecfont/fontkit/readfont.h"

namespace vecfont {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> entries(const GlyphTable& table) {
  std::vector<std::string> out;
  for (int k = GlyphTable::kLowerBound; k <= GlyphTable::kUpperBound; ++k) out.push_back(table[k]);
  return out;
}

const fs::path kFonts = fs::path(VECFONT_SOURCE_DIR) / "fonts";

// LOADFONT, readFont and the checks read a .VEC by one reader: each fault is found at the same
// line and worded by the same cause, whichever of them meets it.
TEST(ReadFont, EveryReaderNamesAFaultyFontAlike) {
  TempDir dir("readfont");
  const fs::path d = dir.path();
  writeFile(d / "LONG.VEC", "R1\r\nR2\r\n" + std::string(40000, 'R') + "\r\n");
  fs::create_directory(d / "SUB.VEC");
  struct Case {
    std::string name;
    int line;
    std::string cause;
  } cases[] = {
      {"LONG.VEC", 3, "a line holds at most 32767 bytes"},
      {"SUB.VEC", 0, "a folder, not a font file"},
      {"NOWHERE/F.VEC", 0, "a folder on its path does not exist"},
  };
  for (const Case& c : cases) {
    const std::string where = c.line ? ":" + std::to_string(c.line) : "";
    try {
      readFont(d / c.name);
      ADD_FAILURE() << c.name << " was read";
    } catch (const FontError& error) {
      EXPECT_EQ(std::string(error.what()), (d / c.name).string() + where + ": " + c.cause);
      EXPECT_EQ(error.line(), c.line) << c.name;
    }
    EXPECT_EQ(fontkit::readFontFile(d / c.name).problem,
              (d / c.name).string() + where + ": " + c.cause);

    testing::RecordingConsole keys;
    Machine m(testing::configFor(d, &keys));
    Toolbox tb(m);
    try {
      LOADFONT(tb, c.name);
      ADD_FAILURE() << c.name << " was loaded";
    } catch (const BasicError& error) {
      EXPECT_EQ(error.detail(),
                c.name + (c.line ? ", line " + std::to_string(c.line) : "") + ": " + c.cause);
    }
  }
}

TEST(ReadFont, GivesWhatLoadfontLoads) {
  const std::string cases[] = {
      "R4\r\nU4\r\n",
      "R4\rU4",            // CR alone ends a line; no line end at the end
      "R4\nU4\r\n",        // a lone LF stays in the line
      "R\0004\r\n\r\nU4",  // NULs are dropped, an empty line is an empty glyph
      "R4\r\nU4\x1a"
      "D4\r\n",  // byte 26 ends the file
      "\r\n\r\n\r\n",
      std::string(257, '\r'),  // the most lines a font holds
  };
  for (const std::string& bytes : cases) {
    TempDir dir("readfont");
    writeFile(dir.path() / "F.VEC", bytes);
    testing::RecordingConsole keys;
    Machine m(testing::configFor(dir.path(), &keys));
    Toolbox tb(m);
    LOADFONT(tb, "F.VEC");
    EXPECT_EQ(entries(readFont(dir.path() / "F.VEC")), entries(tb.GLYPHTABLE)) << bytes;
  }
}

TEST(ReadFont, ErrorsNameTheFileTheLineAndTheCause) {
  TempDir dir("readfont");
  const fs::path d = dir.path();
  writeFile(d / "empty.VEC", "");
  writeFile(d / "long.VEC", "R1\r\n" + std::string(40000, 'R') + "\r\n");
  writeFile(d / "many.VEC", std::string(258, '\r'));
  writeFile(d / "bad.glyphs", "advance 6\nheight 10\nno such statement\n");
  writeFile(d / "nul.glyphs", std::string("advance 6\nheight\0 10\n", 20));
  fs::create_directory(d / "folder.VEC");
  struct Case {
    fs::path file;
    int line;
    std::string what;
  };
  const Case cases[] = {
      {d / "missing.VEC", 0, (d / "missing.VEC").string() + ": no such file"},
      {d / "empty.VEC", 0, (d / "empty.VEC").string() + ": the file is empty"},
      {d / "folder.VEC", 0, (d / "folder.VEC").string() + ": a folder, not a font file"},
      {d / "long.VEC", 2, (d / "long.VEC").string() + ":2: a line holds at most 32767 bytes"},
      {d / "many.VEC", 258, (d / "many.VEC").string() + ":258: a font holds at most 257 lines"},
      {d / "missing.glyphs", 0, (d / "missing.glyphs").string() + ": no such file"},
      {d / "folder.VEC/x.glyphs", 0, (d / "folder.VEC/x.glyphs").string() + ": no such file"},
  };
  for (const Case& c : cases) {
    try {
      readFont(c.file);
      ADD_FAILURE() << c.file << " was read";
    } catch (const FontError& e) {
      EXPECT_EQ(e.what(), c.what);
      EXPECT_EQ(e.line(), c.line) << c.what;
      EXPECT_EQ(e.file(), c.file);
    }
  }
  // A source's error is the compiler's, with its line; and it is a std::exception.
  try {
    readFont(d / "bad.glyphs");
    ADD_FAILURE() << "bad.glyphs was read";
  } catch (const std::exception& e) {
    const std::string what = e.what();
    EXPECT_EQ(what.rfind((d / "bad.glyphs").string() + ":3: ", 0), 0u) << what;
    EXPECT_EQ(dynamic_cast<const FontError&>(e).line(), 3);
  }
  // A NUL byte in a source is a character of its word, refused with the line, not a hang.
  try {
    readFont(d / "nul.glyphs");
    ADD_FAILURE() << "nul.glyphs was read";
  } catch (const FontError& e) {
    EXPECT_EQ(e.line(), 2) << e.what();
  }
  // Nothing is created or deleted: the empty font is still there, no missing one appeared.
  EXPECT_TRUE(fs::exists(d / "empty.VEC"));
  EXPECT_FALSE(fs::exists(d / "missing.VEC"));
}

TEST(ReadFont, ASourceReadsNoOtherFileThanItsBaseBesideIt) {
  TempDir dir("readfont");
  const fs::path d = dir.path();
  const std::string head = "advance 6\nheight 10\n";
  writeFile(d / "base.glyphs", head + "glyph 'A'\n  0,0 2,0\n");
  writeFile(d / "self.glyphs", head + "outline self.glyphs\n");
  writeFile(d / "loop.glyphs", head + "outline self.glyphs\n");
  writeFile(d / "up.glyphs", head + "outline ../base.glyphs\n");
  writeFile(d / "abs.glyphs", head + "outline /dev/zero\n");
  writeFile(d / "fifo.glyphs", head + "outline pipe\n");
  ASSERT_EQ(mkfifo((d / "pipe").c_str(), 0600), 0);
  struct Case {
    const char* file;
    std::string cause;
  };
  const Case cases[] = {
      {"self.glyphs", "the base of an outline font is an outline font itself"},
      {"loop.glyphs", "the base of an outline font is an outline font itself"},
      {"up.glyphs", "outline names a source file in the same folder, without a folder"},
      {"abs.glyphs", "outline names a source file in the same folder, without a folder"},
      {"fifo.glyphs", "not a regular file"},
  };
  for (const Case& c : cases) {
    try {
      readFont(d / c.file);
      ADD_FAILURE() << c.file << " was read";
    } catch (const FontError& e) {
      EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
    }
  }
}

TEST(ReadFont, CompilesSourcesInMemory) {
  for (const char* name : {"ascii", "small", "outline"}) {
    const fs::path source = kFonts / (std::string(name) + ".glyphs");
    const GlyphTable table = readFont(source);
    const std::string vec = fontkit::compileFont(fontkit::readFontSource(source));
    std::string joined;
    for (int k = 0; k < 256; ++k) joined += table[k] + "\r\n";
    EXPECT_EQ(joined, vec) << name;
    EXPECT_EQ(table[256], "");
  }
  // Readable into a toolbox that then draws with it.
  Machine m;
  Toolbox tb(m);
  tb.GLYPHTABLE = readFont(kFonts / "ascii.glyphs");
  m.canvas(40, 20);
  OUTTEXT(tb, "Hi", 1, 2, 4, 15, 0);
  EXPECT_EQ(m.point(0), 13.0f);
}

TEST(ReadFont, FindsFontsByNameHereThenAmongTheShippedOnes) {
  TempDir dir("findfont");
  writeFile(dir.path() / "MINE.VEC", "R4\r\n");
  writeFile(dir.path() / "ASCII.VEC", "R4\r\n");  // here wins over the shipped one
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  struct Case {
    const char* name;
    fs::path found;
  };
  const fs::path shipped = fontDirectory();
  const Case cases[] = {
      {"MINE.VEC", "MINE.VEC"},
      {"mine", "MINE.VEC"},
      {"ASCII.VEC", "ASCII.VEC"},
      {"OUTLINE.VEC", shipped / "OUTLINE.VEC"},
      {"outline", shipped / "OUTLINE.VEC"},
      {"small.glyphs", shipped / "small.glyphs"},
      {"sub/NONE.VEC", "sub/NONE.VEC"},  // a name with a folder is taken as given
  };
  for (const Case& c : cases) EXPECT_EQ(findFont(c.name), c.found) << c.name;
  for (const char* missing : {"nothing", "..", ""}) {
    try {
      findFont(missing);
      ADD_FAILURE() << missing << " was found";
    } catch (const FontError& e) {
      EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
  }
  fs::current_path(previous);
}

TEST(ReadFont, FontDirectoryHoldsTheShippedFontsOrWhatTheEnvironmentNames) {
  EXPECT_TRUE(fs::is_regular_file(fontDirectory() / "ASCII.VEC")) << fontDirectory();
  const char* before = getenv("VECFONT_FONT_DIR");
  const std::string saved = before ? before : "";
  setenv("VECFONT_FONT_DIR", "/some/fonts", 1);
  EXPECT_EQ(fontDirectory(), "/some/fonts");
  setenv("VECFONT_FONT_DIR", "", 1);  // empty: as if not set
  EXPECT_TRUE(fs::is_regular_file(fontDirectory() / "ASCII.VEC"));
  if (before)
    setenv("VECFONT_FONT_DIR", saved.c_str(), 1);
  else
    unsetenv("VECFONT_FONT_DIR");
}

}  // namespace
}  // namespace vecfont
