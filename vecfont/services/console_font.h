// The console's bitmap fonts: the 256 CP437 characters in 8x16 pixels (mode 12 and the picture
// of the text screen) and 8x8 pixels (mode 13). One byte per pixel row from the top, bit 7 the
// leftmost pixel. Byte 0, the blank and 255 are empty.
#pragma once

#include <cstdint>

namespace vecfont {

extern const uint8_t kConsoleFont8x16[256][16];
extern const uint8_t kConsoleFont8x8[256][8];

// The rows of a character in the face of the given cell height (16, else 8).
inline const uint8_t* consoleGlyph(uint8_t character, int cellHeight) {
  return cellHeight == 16 ? kConsoleFont8x16[character] : kConsoleFont8x8[character];
}

}  // namespace vecfont
