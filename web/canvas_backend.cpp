// The canvas back end.
#include "web/canvas_backend.h"

#include <emscripten.h>

#include <algorithm>

namespace vecfont::web {

namespace {

// As the window: a frame every 16 ms, each paced statement at least 1.2 ms, at most 50 ms of
// slowness banked, and waits shorter than 4 ms not worth a sleep.
constexpr double kFrameMs = 16, kStatementMs = 1.2, kPaceSlackMs = 50, kMinSleepMs = 4;

// clang-format off
EM_JS(void, vf_blit, (const uint8_t* rgba, int width, int height), {
  Module.vecfontPage.blit(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, vf_key_wait, (), { Module.vecfontPage.keyWait(); });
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

void screenRgba(const Machine& machine, IndexedImage& image, std::vector<uint8_t>& rgba) {
  renderScreen(machine, image);
  rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  uint8_t* out = rgba.data();
  for (uint8_t index : image.pixels) {
    const Rgb& c = image.palette[index];
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = 255;
    out += 4;
  }
}

void CanvasBackend::present(const Machine& machine) {
  screenRgba(machine, image_, rgba_);
  vf_blit(rgba_.data(), image_.width, image_.height);
  lastPresent_ = emscripten_get_now();
}

uint8_t CanvasBackend::readKey(const Machine& machine) {
  present(machine);
  vf_key_wait();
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
