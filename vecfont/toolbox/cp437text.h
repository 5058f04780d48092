// UTF-8 texts for the text routines, which take code page 437 bytes.
//
//   vecfont::Cp437Text t = vecfont::toCp437("Größe 5 €");
//   vecfont::OUTTEXT(tb, t.bytes, 10, 40, 16, 15, 0);   // "Gr\x94\xe1e 5 ?"
//   if (!t.unmapped.empty()) ...                          // U+20AC
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vecfont {

struct Cp437Text {
  // One CP437 byte per character of the text; '?' for each character CP437 lacks and for each
  // malformed sequence as decodeUtf8At reads it.
  std::string bytes;
  // The characters drawn as '?', each once, in the order they first appear; a byte that is not
  // valid UTF-8 counts as U+FFFD.
  std::vector<char32_t> unmapped;
};

// The CP437 form of a UTF-8 text. Code points below U+0080 are their own bytes (line ends and
// other control codes included); the pictures of the control codes (U+263A ...) map to them as
// well.
Cp437Text toCp437(std::string_view utf8);

// The code point of the UTF-8 sequence at utf8[i] (i < utf8.size()), advancing i past it; a
// malformed sequence is one U+FFFD and advances i past its longest well-formed prefix (at least
// one byte), as decodeUtf8 reads it: "\xE2\x82<" is U+FFFD and '<'.
char32_t decodeUtf8At(std::string_view utf8, size_t& i);

// A code point as a reader sees it in a message: the character in UTF-8 between quotes and its
// number, "'€' (U+20AC)"; a control code or U+FFFD only as its number.
std::string describeCodePoint(char32_t codePoint);

// The offset of the first byte of `text` that is not part of valid UTF-8 (a stray continuation
// byte, a sequence cut short, an overlong form, an encoded surrogate); nothing when it is valid.
std::optional<size_t> malformedUtf8(std::string_view text);

// Bytes as a message shows them on a terminal: valid UTF-8 stays as it is, except what would
// act on the terminal or hide and reorder text, which is written as an escape: control codes
// (C0, DEL, C1) and bytes that are not part of valid UTF-8 as \xHH; directional controls,
// line and paragraph separators, zero-width and other invisible format characters, and
// noncharacters as \uXXXX. A name or value echoed in a message goes through this.
std::string shownText(std::string_view bytes);

}  // namespace vecfont
