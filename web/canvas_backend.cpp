// The canvas back end.
#include "web/canvas_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <deque>

namespace vecfont::web {

namespace {

// The pace of the window (backend.h), in milliseconds as the page's clock counts.
constexpr double kFrameMs = kPaceFrameMicros / 1000.0, kStatementMs = kPaceStatementMicros / 1000.0,
                 kPaceSlackMs = kPaceSlackMicros / 1000.0,
                 kMinSleepMs = kPaceMinSleepMicros / 1000.0;

// clang-format off
// A picture of the module's memory that stays put until the module presents again (or, for a
// key wait's, until the next run): the page reads it when it next shows a frame, and makes a
// snapshot of a key wait's when the snapshot is first read.
EM_JS(void, vf_present, (const uint8_t* indices, int width, int height, const uint32_t* colours,
                         int keyWait), {
  Module.vecfontPage.present(function() {
    return { indices: HEAPU8.subarray(indices, indices + width * height),
             colours: HEAPU32.subarray(colours >> 2, (colours >> 2) + 256) };
  }, width, height, keyWait !== 0);
});
EM_JS(int, vf_key_at_hand, (), { return Module.vecfontPage.keyAtHand(); });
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

// The pictures handed to the page: the latest one shown, and those of the key waits of the
// current run, kept at fixed places in memory (a deque never moves its elements).
struct Kept {
  std::vector<uint8_t> indices;
  std::array<uint32_t, 256> colours{};
};
Kept shown;
std::deque<Kept> keyWaits;

const Kept& keep(Kept& into, const ScreenPicture& picture) {
  into.indices.assign(picture.indices,
                      picture.indices + static_cast<size_t>(picture.width) * picture.height);
  into.colours = picture.colours;
  return into;
}

// At full speed the clock is read once in this many statements: reading it costs more than
// most statements do, and a frame is still due within a fraction of its time.
constexpr int kStatementsPerClockRead = 32;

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

CanvasBackend::CanvasBackend(bool paced) : paced_(paced) {
  keyWaits.clear();
}

void CanvasBackend::present(const Machine& machine, bool keyWait) {
  const ScreenPicture picture = screenPicture(machine, image_);
  const Kept& kept = keep(keyWait ? keyWaits.emplace_back() : shown, picture);
  vf_present(kept.indices.data(), picture.width, picture.height, kept.colours.data(), keyWait);
  lastPresent_ = emscripten_get_now();
}

uint8_t CanvasBackend::readKey(const Machine& machine) {
  present(machine, true);
  int key = vf_key_at_hand();
  if (key == -2) key = vf_next_key();
  if (key < 0) throw ProgramEnd(3);
  // The picture of the wait stays current until the program draws again.
  lastPresent_ = paceDue_ = emscripten_get_now();
  return static_cast<uint8_t>(key);
}

void CanvasBackend::drawn(const Machine& machine) {
  if (!paced_ && started_ && --untilClock_ > 0) return;
  untilClock_ = kStatementsPerClockRead;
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
