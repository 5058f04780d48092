// The framebuffer of the graphics modes: one byte per pixel, the mode's palette beside it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace vecfont {

// The framebuffer's allocator: storage from calloc, whose large blocks are pages the system
// hands out zeroed, and elements default-initialised, so that making a picture writes none of
// its pixels and a page nobody draws on is never touched. A buffer is all zeros only as made
// (Pixels(n)); resize() after a shrink brings back old bytes, assign(n, 0) writes them.
template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() noexcept = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}  // NOLINT: rebinding
  T* allocate(size_t n) {
    if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, size_t) noexcept { std::free(p); }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) noexcept { return true; }
};

using Pixels = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The default palettes: the 16 VGA colours (entries 16..255 black), and the VGA 256-colour
// default palette (6-bit DAC values widened to 8 bits as v*255/63).
const std::array<Rgb, 256>& palette16();
const std::array<Rgb, 256>& palette256();

// The mode number of a canvas (Machine::canvas): a 256-colour picture of any size within the
// limits below, with square pixels. No SCREEN statement reaches it.
constexpr int kCanvasMode = 100;
// The largest canvas: each side at most kCanvasMaxSide pixels, and at most kCanvasMaxPixels in
// all (16 MiB of framebuffer).
constexpr int kCanvasMaxSide = 16384;
constexpr long kCanvasMaxPixels = 16L * 1024 * 1024;

// The picture of the current graphics mode. In mode 0 (text) width and height are 0 and the
// text cells of the console hold the picture.
struct Screen {
  int mode = 0;                                // 0, 12, 13 or kCanvasMode
  int width = 0, height = 0;                   // pixels: 640x480 (12), 320x200 (13), any (canvas)
  int colours = 16;                            // 16 (modes 0 and 12) or 256 (13, canvas)
  Pixels pixels;                               // width*height attribute numbers, rows from the top
  std::array<Rgb, 256> palette = palette16();  // default palette of the mode, 8 bits a channel
                                               // (a canvas: the 256-colour one)

  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

}  // namespace vecfont
