// One UTF-8 codec in the run time: every reader of outside text (the texts the routines draw,
// the JSON of the checks, the character literals of a font source) takes the same sequences as
// characters and refuses the same malformed ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/test_support.h"
#include "vecfont/fontkit/fontsource.h"
#include "vecfont/fontkit/glyphcheck.h"
#include "vecfont/services/cp437.h"
#include "vecfont/toolbox/cp437text.h"

namespace vecfont {
namespace {

TEST(Utf8, EveryReaderTakesAndRefusesTheSameSequences) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  } cases[] = {
      {"a two-byte letter", "\xC3\xA4", true},
      {"the euro sign", "\xE2\x82\xAC", true},
      {"beyond the basic plane", "\xF0\x9F\x98\x80", true},
      {"the highest code point", "\xF4\x8F\xBF\xBF", true},
      {"an overlong two-byte form", "\xC1\xBF", false},
      {"an overlong three-byte form", "\xE0\x80\xAF", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"a lone continuation byte", "\x80", false},
      {"a cut sequence", "\xE2\x82", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t i = 0;
    EXPECT_EQ(decodeUtf8(c.bytes, i).has_value(), c.valid);

    // The texts the routines draw: a malformed byte counts as U+FFFD.
    const Cp437Text text = toCp437(c.bytes);
    const bool replaced = !text.unmapped.empty() && text.unmapped.front() == 0xFFFD;
    EXPECT_EQ(replaced, !c.valid);

    // The JSON of the checks keeps a valid sequence whole and replaces a malformed one.
    const std::string json = fontkit::jsonString(c.bytes);
    EXPECT_EQ(json == "\"" + c.bytes + "\"", c.valid) << json;

    // A character literal of a font source.
    testing::TempDir dir;
    const std::filesystem::path source = dir.path() / "a.glyphs";
    std::ofstream(source, std::ios::binary) << "advance 4\nglyph '" << c.bytes << "' 0,0 2,0\n";
    std::string error;
    try {
      fontkit::readFontSource(source);
    } catch (const fontkit::FontSourceError& e) {
      error = e.cause();
    }
    EXPECT_EQ(error == "a character literal is not valid UTF-8", !c.valid) << error;
  }
}

}  // namespace
}  // namespace vecfont
