// Code page 437 and Unicode.
#include <gtest/gtest.h>

#include <set>

#include "vecfont/services/cp437.h"

namespace vecfont {
namespace {

// Checks the mapping between bytes and code points in both directions, first on known pairs, then
// over all 256 bytes, then through UTF-8 strings. The way back takes more than one code point to a
// byte: byte 0x0A gives U+25D9, yet both U+25D9 and U+000A give 10. A string with malformed or
// unmapped input yields nullopt as a whole, not a partial result.
TEST(Cp437, KnownCodePoints) {
  struct Case {
    uint8_t byte;
    char32_t codePoint;
  };
  const Case cases[] = {
      {0x00, 0x0000}, {0x01, 0x263A}, {0x0A, 0x25D9}, {0x10, 0x25BA}, {0x1F, 0x25BC},
      {0x20, 0x0020}, {0x41, 0x0041}, {0x7E, 0x007E}, {0x7F, 0x2302}, {0x80, 0x00C7},
      {0x81, 0x00FC}, {0x84, 0x00E4}, {0x8E, 0x00C4}, {0x94, 0x00F6}, {0x9E, 0x20A7},
      {0xB3, 0x2502}, {0xC9, 0x2554}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xE6, 0x00B5},
      {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437ToUnicode(c.byte), c.codePoint) << int(c.byte);
    EXPECT_EQ(unicodeToCp437(c.codePoint), c.byte) << int(c.byte);
  }
}

TEST(Cp437, EveryByteHasItsOwnCodePointAndSurvivesUtf8) {
  std::set<char32_t> seen;
  std::string all;
  // The counter is an int because a uint8_t would wrap at 255 and never end the loop.
  for (int b = 0; b < 256; ++b) {
    seen.insert(cp437ToUnicode(static_cast<uint8_t>(b)));
    all.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(seen.size(), 256u);
  EXPECT_EQ(utf8ToCp437(cp437ToUtf8(all)), all);
}

TEST(Cp437, ControlCodesStandForThemselvesToo) {
  EXPECT_EQ(unicodeToCp437(U'\n'), 10);
  EXPECT_EQ(unicodeToCp437(0x7F), 0x7F);
  EXPECT_EQ(utf8ToCp437("a\tb"), "a\tb");
}

TEST(Cp437, Utf8Conversions) {
  // "Schriftgröße ä Ä ü" in CP437 bytes.
  const std::string bytes = "Schriftgr\x94\xE1\x65 \x84 \x8E \x81";
  // The literal is split before "e" because a hex escape takes in all hex digits that follow it.
  EXPECT_EQ(cp437ToUtf8(bytes),
            "Schriftgr\xC3\xB6\xC3\x9F"
            "e \xC3\xA4 \xC3\x84 \xC3\xBC");
  EXPECT_EQ(utf8ToCp437(cp437ToUtf8(bytes)), bytes);
  // The explicit length keeps the NUL, where a plain literal would end; the flag in the next check
  // turns it into a blank.
  EXPECT_EQ(cp437ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(cp437ToUtf8(std::string("a\0b", 3), true), "a b");
  EXPECT_EQ(cp437ToUtf8("\x01\xDB"), "\xE2\x98\xBA\xE2\x96\x88");
}

TEST(Cp437, RejectsMalformedUtf8AndUnmappedCharacters) {
  const char* bad[] = {
      "\x80",              // continuation byte alone
      "\xC0\x80",          // overlong NUL
      "\xE0\x80\xAF",      // overlong
      "\xED\xA0\x80",      // surrogate
      "\xE2\x82",          // cut short
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xE2\x82\xAC",      // the euro sign: not in CP437
      "\xF0\x9F\x98\x80",  // an emoji
  };
  for (const char* text : bad) EXPECT_EQ(utf8ToCp437(text), std::nullopt) << text;
}

}  // namespace
}  // namespace vecfont
