// The font registry: one way to name a font in every command, formats told by content, files
// that are no font refused with their name and why, and `vecfont fonts`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "tests/test_support.h"
#include "vecfont/fontkit/readfont.h"
#include "vecfont/fontkit/registry.h"

namespace vecfont {
namespace {

namespace fs = std::filesystem;
using namespace vecfont::fontkit;
using ::vecfont::testing::runTool;
using ::vecfont::testing::TempDir;

const std::string kSvgFont =
    "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><font horiz-adv-x=\"500\">"
    "<font-face units-per-em=\"1000\" ascent=\"800\" descent=\"-200\"/>"
    "<glyph unicode=\"H\" horiz-adv-x=\"600\" d=\"M0 0 V700 M500 0 V700 M0 350 H500\"/>"
    "<glyph unicode=\"i\" horiz-adv-x=\"200\" d=\"M100 0 V500\"/>"
    "</font></defs></svg>\n";
const std::string kLff =
    "# LetterSpacing: 1\n[0048] H\n0,0;0,7\n5,0;5,7\n0,3.5;5,3.5\n[0069] i\n0,0;0,5\n";
const std::string kPasswd = "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/usr/sbin:/bin/sh\n";

TEST(FontRegistry, FormatsAreToldByContent) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<FontFormat> format;
    const char* why;
  };
  const Case cases[] = {
      {"empty", "", std::nullopt, "the file is empty"},
      {"passwd", kPasswd, std::nullopt, "no glyph lines"},
      {"picture", "\x89PNG\r\n\x1a\n\0\0", std::nullopt, "no glyph lines"},
      {"vec", "BM0,0R2\r\nU4;E2\r\n\r\n", FontFormat::vec, ""},
      {"source", "# a comment\n\nadvance 4\nglyph 'a' 0,0 1,1\n", FontFormat::source, ""},
      {"svg font", kSvgFont, FontFormat::svg, ""},
      {"svg picture", "<svg><path d=\"M0 0\"/></svg>", std::nullopt, "no glyph lines"},
      {"lff", kLff, FontFormat::lff, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_EQ(fontFormatOf(c.bytes, &why), c.format);
    EXPECT_EQ(why, c.why);
  }
}

TEST(FontRegistry, NamesResolveInAnyCaseHereFirstThenAmongTheShipped) {
  const fs::path shipped = fontDirectory();
  TempDir dir("registry");
  std::ofstream(dir.path() / "Mine.SVG") << kSvgFont;
  std::ofstream(dir.path() / "futural.lff") << kLff;  // here, so before the shipped FUTURAL
  // One folder, several candidates: the extensions' order decides, whatever order the folder
  // lists its entries in; a name without extension comes first; the letters as typed win.
  std::ofstream(dir.path() / "pair.lff") << kLff;
  std::ofstream(dir.path() / "PAIR.svg") << kSvgFont;
  std::ofstream(dir.path() / "plain") << kLff;
  std::ofstream(dir.path() / "plain.svg") << kSvgFont;
  std::ofstream(dir.path() / "Twin.lff") << kLff;
  std::ofstream(dir.path() / "twin.lff") << kLff;
  // A folder of a font's name is passed over; a symbolic link to a font is taken.
  fs::create_directory(dir.path() / "nested.svg");
  std::ofstream(dir.path() / "nested.lff") << kLff;
  fs::create_symlink("Mine.SVG", dir.path() / "linked.svg");
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  struct Case {
    const char* name;
    fs::path want;
  };
  const Case cases[] = {
      {"mine", "Mine.SVG"},
      {"pair", "PAIR.svg"},
      {"Plain", "plain"},
      {"twin", "twin.lff"},
      {"nested", "nested.lff"},
      {"Linked", "linked.svg"},
      {"MINE.svg", "Mine.SVG"},
      {"ascii", shipped / "ASCII.VEC"},
      {"ASCII", shipped / "ASCII.VEC"},
      {"ascii.vec", shipped / "ASCII.VEC"},
      {"Futural", "futural.lff"},
      {"FUTURAL.VEC", shipped / "FUTURAL.VEC"},
      {"timesr", shipped / "hershey" / "timesr.glyphs"},
      {"TIMESR", shipped / "hershey" / "timesr.glyphs"},
      {"hershey/futural", shipped / "hershey" / "futural.glyphs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resolveFont(c.name), c.want);
    EXPECT_EQ(findFont(c.name), c.want);  // the modern API names fonts the same way
  }
  EXPECT_THROW(resolveFont("nosuchfont"), FontError);
  EXPECT_THROW(resolveFont(""), FontError);
  // Every format reads into the same kind of table.
  EXPECT_EQ(loadFont("Mine.SVG").format, FontFormat::svg);
  EXPECT_FALSE(readFont("Mine.SVG")['H'].empty());
  EXPECT_FALSE(readFont("futural.lff")['i'].empty());
  fs::current_path(before);
}

// Text set at a real size takes the exact library font of a name; the BASIC side keeps the
// .VEC of that name, sized for its screen. A file here, a path or an extension chooses itself.
TEST(FontRegistry, ExactPreferenceTakesTheLibraryFontOfABareName) {
  const fs::path shipped = fontDirectory();
  const fs::path library = shipped / "hershey" / "futural.glyphs";
  TempDir dir("registry-exact");
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  struct Case {
    const char* name;
    fs::path exact, vec;  // what each preference resolves the name to
  };
  const Case cases[] = {
      {"futural", library, shipped / "FUTURAL.VEC"},
      {"FUTURAL", library, shipped / "FUTURAL.VEC"},
      {"futural.VEC", shipped / "FUTURAL.VEC", shipped / "FUTURAL.VEC"},
      {"futural.glyphs", library, shipped / "futural.glyphs"},
      {"hershey/futural", library, library},
      {"greek", shipped / "hershey" / "greek.glyphs", shipped / "GREEK.VEC"},
      {"ascii", shipped / "ASCII.VEC", shipped / "ASCII.VEC"},  // no library font of the name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resolveFont(c.name, FontPreference::exact), c.exact);
    EXPECT_EQ(findFont(c.name, FontPreference::exact), c.exact);
    EXPECT_EQ(resolveFont(c.name), c.vec);
  }
  // A font in the current folder is found first under either preference.
  std::ofstream("futural.glyphs") << "advance 4\nglyph 'H' 0,0 0,6 ; 3,0 3,6 ; 0,3 3,3\n";
  for (const char* name : {"futural", "./futural.glyphs", "futural.glyphs"}) {
    SCOPED_TRACE(name);
    const fs::path here = std::string_view(name).starts_with("./") ? name : "futural.glyphs";
    EXPECT_EQ(resolveFont(name, FontPreference::exact), here);
    EXPECT_EQ(resolveFont(name, FontPreference::vec), here);
  }
  fs::current_path(before);
}

TEST(TextCommand, ABareNameSetsTheExactFontAndThePixelsTheVec) {
  TempDir dir("registry-text");
  auto picture = [&](const std::string& args) {
    const auto run = runTool("text " + args + " -o t.svg 'a, b'", dir.path());
    EXPECT_EQ(run.exitCode, 0) << args << ": " << run.err;
    std::ifstream in(dir.path() / "t.svg");
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string bare = picture("--font futural");
  EXPECT_EQ(bare, picture("--font FUTURAL"));
  EXPECT_EQ(bare, picture("--font hershey/futural"));
  EXPECT_NE(bare, picture("--font FUTURAL.VEC"));
  // The routine's picture is drawn from the .VEC the routine loads.
  const auto pixels = [&](const std::string& font) {
    const auto run = runTool("text --pixels --font " + font + " -o p.png 'a, b'", dir.path());
    EXPECT_EQ(run.exitCode, 0) << font << ": " << run.err;
    std::ifstream in(dir.path() / "p.png", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(pixels("futural"), pixels("FUTURAL.VEC"));
}

TEST(FontRegistry, EveryCommandReadsEveryFormatAndRefusesWhatIsNoFont) {
  TempDir dir("registry-tools");
  std::ofstream(dir.path() / "passwd") << kPasswd;
  std::ofstream(dir.path() / "f.svg") << kSvgFont;
  std::ofstream(dir.path() / "f.lff") << kLff;
  std::ofstream(dir.path() / "f.glyphs") << "advance 4\nglyph 'H' 0,0 0,6 ; 3,0 3,6 ; 0,3 3,3\n";
  struct Case {
    std::string args;
    int exit;
    const char* says;  // in standard error, or for a 0 exit in standard output
  };
  const std::string refused = "passwd: not a font (no glyph lines)";
  const Case cases[] = {
      {"check passwd", 3, refused.c_str()},
      {"sheet passwd -o s.png", 3, refused.c_str()},
      {"export passwd -o e.svg", 3, refused.c_str()},
      {"text --font passwd -o t.png Hi", 3, refused.c_str()},
      {"render --font passwd --png r.png outtext Hi 10 10 4 15 0", 3, refused.c_str()},
      {"export f.glyphs -o g.svg", 0, "1 glyphs"},
      {"export F.LFF -o l.svg", 0, "3 glyphs"},  // by name in any case; a blank is added
      {"check f.svg", 0, "ok"},
      {"text --font f.lff --size 1 -o t.png Hi", 0, ""},
      {"render --font f.svg --png r.png outtext Hi 10 100 1 15 0", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    auto run = runTool(c.args, dir.path());
    EXPECT_EQ(run.exitCode, c.exit) << run.err;
    EXPECT_NE((c.exit == 0 ? run.out : run.err).find(c.says), std::string::npos)
        << run.out << run.err;
  }
}

TEST(FontsCommand, ListsTheShippedLibraryAndTheFontsHere) {
  TempDir dir("fonts-command");
  std::ofstream(dir.path() / "mine.lff") << "# License: public domain\n" << kLff;
  std::ofstream(dir.path() / "picture.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n";
  auto run = runTool("fonts", dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  int hershey = 0;
  bool mine = false, picture = false, timesr = false, greek = false;
  while (std::getline(lines, line)) {
    hershey += line.find("/hershey/") != std::string::npos;
    timesr = timesr || line.rfind("timesr ", 0) == 0;
    greek = greek || (line.rfind("greek ", 0) == 0 && line.find("Greek") != std::string::npos &&
                      line.find("cap height 21") != std::string::npos);
    mine = mine || (line.rfind("mine  mine.lff  3 glyphs  cap height 700  -", 0) == 0 &&
                    line.find("public domain") != std::string::npos);
    picture = picture || line.find("picture") != std::string::npos;
  }
  EXPECT_EQ(hershey, 32);
  EXPECT_TRUE(timesr);
  EXPECT_TRUE(greek) << run.out;
  EXPECT_TRUE(mine) << run.out;
  EXPECT_FALSE(picture);  // an SVG that is no font is not listed
  auto json = runTool("fonts --json", dir.path());
  EXPECT_EQ(json.exitCode, 0);
  EXPECT_EQ(json.out.front(), '[');
  EXPECT_NE(json.out.find("{\"name\": \"mine\", \"file\": \"mine.lff\", \"format\": \"a LibreCAD "
                          "font\", \"glyphs\": 3, \"capHeight\": 700, \"scripts\": [], "
                          "\"license\": \"public domain\"}"),
            std::string::npos)
      << json.out;
}

}  // namespace
}  // namespace vecfont
