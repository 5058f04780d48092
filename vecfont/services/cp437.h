// Code page 437: the machine's character set, and its mapping to Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vecfont {

// The Unicode code point shown for a CP437 byte (0 -> U+0000, 1 -> U+263A, 129 -> U+00FC ...).
char32_t cp437ToUnicode(uint8_t byte);

// The CP437 byte of a code point, or nothing when CP437 has no such character. Code points
// below U+0080 are their own bytes (control codes included); the pictures of the control codes
// (U+263A ...) map to them as well.
std::optional<uint8_t> unicodeToCp437(char32_t codePoint);

// Appends the UTF-8 form of a Unicode scalar value.
void appendUtf8(std::string& out, char32_t codePoint);

// Decodes one UTF-8 sequence at text[i] (i < text.size()), advancing i past what it read;
// nothing for a malformed, overlong or surrogate sequence or a value beyond U+10FFFF. A
// malformed sequence consumes only its longest well-formed prefix (at least one byte), so the
// caller that replaces it with one U+FFFD resumes at the first byte that could not continue it.
std::optional<char32_t> decodeUtf8(std::string_view text, size_t& i);

// CP437 bytes to UTF-8 (every byte maps; 0 becomes a blank when blankNul is set).
std::string cp437ToUtf8(std::string_view bytes, bool blankNul = false);

// UTF-8 to CP437 bytes; nothing when the text is not valid UTF-8 or holds a character that
// CP437 lacks.
std::optional<std::string> utf8ToCp437(std::string_view utf8);

}  // namespace vecfont
