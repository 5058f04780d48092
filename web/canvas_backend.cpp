// The canvas back end.
#include "web/canvas_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <array>

namespace vecfont::web {

namespace {

// The pace of the window (backend.h), in milliseconds as the page's clock counts.
constexpr double kFrameMs = kPaceFrameMicros / 1000.0, kStatementMs = kPaceStatementMicros / 1000.0,
                 kPaceSlackMs = kPaceSlackMicros / 1000.0,
                 kMinSleepMs = kPaceMinSleepMicros / 1000.0;

// clang-format off
// The page takes the picture when it next shows a frame; the pixels stay put until the next
// present, and the module's memory is looked up then (it may have grown meanwhile).
EM_JS(void, vf_blit, (const uint8_t* rgba, int width, int height), {
  Module.vecfontPage.blit(function() {
    return HEAPU8.subarray(rgba, rgba + width * height * 4);
  }, width, height);
});
// The picture of a key wait as a copy of its palette indices and palette, a quarter of its
// RGBA size, for the page's snapshots.
EM_JS(void, vf_key_wait, (const uint8_t* indices, int width, int height, const uint32_t* colours), {
  Module.vecfontPage.keyWait(HEAPU8.slice(indices, indices + width * height), width, height,
                             HEAPU32.slice(colours >> 2, (colours >> 2) + 256));
});
EM_ASYNC_JS(int, vf_next_key, (), { return await Module.vecfontPage.nextKey(); });
// A zero-length pause that lets the page show the canvas and take key events; faster than a
// timer, which browsers hold back to several milliseconds.
EM_ASYNC_JS(void, vf_yield, (), {
  await new Promise(function(resolve) {
    var channel = new MessageChannel();
    channel.port1.onmessage = function() { resolve(); };
    channel.port2.postMessage(0);
  });
});
EM_ASYNC_JS(void, vf_sleep, (double ms), {
  await new Promise(function(resolve) { setTimeout(resolve, ms); });
});
EM_JS(void, vf_beep, (), { Module.vecfontPage.beep(); });
// clang-format on

}  // namespace

ScreenPicture screenPicture(const Machine& machine, IndexedImage& image) {
  // A graphics mode's framebuffer is already the picture; only the text screen is drawn.
  const Screen& screen = machine.screenBuffer();
  const bool graphics = machine.screenMode() != 0;
  if (!graphics) renderScreen(machine, image);
  ScreenPicture picture;
  picture.width = graphics ? screen.width : image.width;
  picture.height = graphics ? screen.height : image.height;
  picture.indices = graphics ? screen.pixels.data() : image.pixels.data();
  const std::array<Rgb, 256>& palette = graphics ? screen.palette : image.palette;
  // The module's memory is little-endian: R in the low byte.
  for (int i = 0; i < 256; ++i) {
    const Rgb& c = palette[i];
    picture.colours[i] = 0xFF000000u | (uint32_t{c.b} << 16) | (uint32_t{c.g} << 8) | c.r;
  }
  return picture;
}

ScreenPicture screenRgba(const Machine& machine, IndexedImage& image, std::vector<uint8_t>& rgba) {
  const ScreenPicture picture = screenPicture(machine, image);
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  rgba.resize(count * 4);
  auto* out = reinterpret_cast<uint32_t*>(rgba.data());
  for (size_t i = 0; i < count; ++i) out[i] = picture.colours[picture.indices[i]];
  return picture;
}

void CanvasBackend::present(const Machine& machine) {
  const ScreenPicture picture = screenRgba(machine, image_, rgba_);
  vf_blit(rgba_.data(), picture.width, picture.height);
  lastPresent_ = emscripten_get_now();
}

uint8_t CanvasBackend::readKey(const Machine& machine) {
  const ScreenPicture picture = screenRgba(machine, image_, rgba_);
  vf_blit(rgba_.data(), picture.width, picture.height);
  vf_key_wait(picture.indices, picture.width, picture.height, picture.colours.data());
  const int key = vf_next_key();
  if (key < 0) throw ProgramEnd(3);
  paceDue_ = emscripten_get_now();
  return static_cast<uint8_t>(key);
}

void CanvasBackend::drawn(const Machine& machine) {
  double now = emscripten_get_now();
  if (!started_) {
    started_ = true;
    lastPresent_ = paceDue_ = now;
  }
  if (paced_) {
    paceDue_ = std::max(paceDue_ + kStatementMs, now - kPaceSlackMs);
    while (paceDue_ - now >= kMinSleepMs) {
      if (now - lastPresent_ >= kFrameMs) present(machine);
      vf_sleep(std::min(paceDue_ - now, kFrameMs));
      now = emscripten_get_now();
    }
  }
  if (now - lastPresent_ >= kFrameMs) {
    present(machine);
    vf_yield();
  }
}

void CanvasBackend::beep() {
  vf_beep();
}

}  // namespace vecfont::web
