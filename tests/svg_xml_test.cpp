// SVG fonts are well-formed XML whatever the family and file names hold: what XML cannot carry
// is replaced, markup characters are escaped, and the font's id is an XML name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "vecfont/fontkit/glyphcheck.h"
#include "vecfont/fontkit/svgfont.h"

namespace vecfont {
namespace {

namespace fs = std::filesystem;
using fontkit::xmlEscape;
using fontkit::xmlName;
using testing::ProgramRun;
using testing::TempDir;

const std::string kFont = VECFONT_SOURCE_DIR "/fonts/SMALL.VEC";

TEST(SvgXml, EscapeKeepsTextAndReplacesWhatXmlCannotHold) {
  struct Case {
    std::string text, xml;
  };
  const std::vector<Case> cases = {
      {"Futura L", "Futura L"},
      {"Größe €", "Größe €"},
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;"},
      {"tab\tline\nend\r", "tab&#9;line&#10;end&#13;"},
      {"esc\x1b[0m", "esc\xef\xbf\xbd[0m"},
      {std::string("nul\0x", 5), "nul\xef\xbf\xbdx"},
      {"bad\xff<", "bad\xef\xbf\xbd&lt;"},                       // the next character survives
      {"lead\xc3<", "lead\xef\xbf\xbd&lt;"},                     // a sequence cut short
      {"\xef\xbf\xbe\xef\xbf\xbf", "\xef\xbf\xbd\xef\xbf\xbd"},  // U+FFFE, U+FFFF
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // an encoded surrogate
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                  // an overlong '/'
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},                  // beyond the BMP is fine
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xmlEscape(c.text), c.xml) << c.xml;
    EXPECT_EQ(testing::svgProblems("<svg a=\"" + xmlEscape(c.text) + "\">" + xmlEscape(c.text) +
                                   "</svg>"),
              "")
        << c.xml;
  }
}

TEST(SvgXml, IdsAreXmlNames) {
  struct Case {
    std::string family, id;
  };
  const std::vector<Case> cases = {
      {"ASCII", "ASCII"}, {"my font", "my_font"},      {"1abc", "font-1abc"}, {"", "font"},
      {"-x", "font--x"},  {"_x.y-z", "_x.y-z"},        {"Größe", "Gr__e"},    {"a\"b<c", "a_b_c"},
      {"\xff", "_"}, {".hidden", "font-.hidden"},
  };
  for (const Case& c : cases) EXPECT_EQ(xmlName(c.family), c.id) << c.family;
}

TEST(SvgXml, ExportedFontsAreWellFormedWhateverTheirNames) {
  const fontkit::FontFile font = fontkit::readFontFile(kFont);
  ASSERT_EQ(font.problem, "");
  const std::vector<std::string> families = {
      "SMALL",
      "my font",
      "1abc",
      "a\x01z\x1b[31m",
      "bad\xff\xfe",
      "\xef\xbf\xbe",
      "\xed\xa0\x80\xed\xbf\xbf",
      "<&>\"'",
      "\t\r\n",
      "",
      std::string("n\0ul", 4),
  };
  for (const std::string& family : families) {
    const std::string svg = fontkit::exportSvgFont(font, family).text;
    EXPECT_EQ(testing::svgProblems(svg), "") << xmlEscape(family);
    const size_t id = svg.find("<font id=\"");
    ASSERT_NE(id, std::string::npos);
    EXPECT_EQ(svg.substr(id + 10, xmlName(family).size() + 1), xmlName(family) + "\"");
  }
}

// The tool takes the family from the file's name by default: a name with control bytes and
// bytes that are not UTF-8 still gives a well-formed file (the folder checks it as it goes).
TEST(SvgXml, TheToolExportsWellFormedFontsFromAnyFileName) {
  TempDir dir("svg-xml");
  const fs::path odd = dir.path() / "odd\x01\xff name.VEC";
  fs::copy_file(kFont, odd);
  const ProgramRun byName = testing::runTool("export '" + odd.string() + "' -o '" +
                                             (dir.path() / "a.svg").string() + "'");
  EXPECT_EQ(byName.exitCode, 0) << byName.err;
  const ProgramRun byFamily =
      testing::runTool("export '" + kFont + "' --family \"$(printf '1 \\033]0;x\\007')\" -o '" +
                       (dir.path() / "b.svg").string() + "'");
  EXPECT_EQ(byFamily.exitCode, 0) << byFamily.err;
  EXPECT_EQ(testing::xmlProblems({dir.path() / "a.svg", dir.path() / "b.svg"}), "");
  // The report echoes the file name with its control bytes escaped.
  EXPECT_EQ(byName.out.find('\x01'), std::string::npos);
}

// The check of the folders itself: it finds a malformed SVG, and a well-formed one passes.
TEST(SvgXml, XmllintTellsWellFormedFromMalformed) {
  EXPECT_EQ(testing::svgProblems("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), "");
  EXPECT_NE(testing::svgProblems("<svg id=\"a\x01\"/>"), "");
  EXPECT_NE(testing::svgProblems("<svg><font id=\"x\"></svg>"), "");
}

}  // namespace
}  // namespace vecfont
