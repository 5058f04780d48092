// UTF-8 to code page 437: what maps, what is drawn as '?', and how a character is named.
#include <gtest/gtest.h>

#include "vecfont/toolbox/cp437text.h"

namespace vecfont {
namespace {

TEST(Cp437Text, MapsWhatItCanAndRecordsTheRest) {
  struct Case {
    std::string utf8, bytes;
    std::vector<char32_t> unmapped;
  };
  const Case cases[] = {
      {"Hello", "Hello", {}},
      {"Größe ½",
       "Gr\x94\xe1"
       "e \xab",
       {}},
      {"Größe ½ €",
       "Gr\x94\xe1"
       "e \xab ?",
       {0x20AC}},                                  // one missing character, not mojibake
      {"€ ł €", "? ? ?", {0x20AC, 0x142}},         // each named once, in order
      {"a\nb\tc", "a\nb\tc", {}},                  // control codes are their own bytes
      {"\xE2\x98\xBA", "\x01", {}},                // U+263A, the picture of code 1
      {"x\xFFy", "x?y", {0xFFFD}},                 // not UTF-8
      {"\xC3", "?", {0xFFFD}},                     // cut short
      {"\xE2\x82<\xF0\x9F\x98", "?<?", {0xFFFD}},  // cut short after two and three bytes: one each
      {"\xC0\x80", "??", {0xFFFD}},                // overlong
      {"\xED\xA0\x80", "???", {0xFFFD}},           // a surrogate
      {"\xF0\x9F\x98\x80!", "?!", {0x1F600}},      // beyond the first plane
      {"", "", {}},
  };
  for (const Case& c : cases) {
    const Cp437Text text = toCp437(c.utf8);
    EXPECT_EQ(text.bytes, c.bytes) << c.utf8;
    EXPECT_EQ(text.unmapped, c.unmapped) << c.utf8;
  }
}

TEST(Cp437Text, NamesCharactersForMessages) {
  struct Case {
    char32_t cp;
    const char* text;
  };
  const Case cases[] = {{0x20AC, "'€' (U+20AC)"},
                        {0x1F600, "'\xF0\x9F\x98\x80' (U+1F600)"},
                        {0x41, "'A' (U+0041)"},
                        {0x0A, "U+000A"},
                        {0xFFFD, "U+FFFD"}};
  for (const Case& c : cases) EXPECT_EQ(describeCodePoint(c.cp), c.text);
}

}  // namespace
}  // namespace vecfont
