// The canvas back end: shows a machine's screen in the page's canvas, takes its keys from the
// page's keyboard and sounds its beeps with the page's audio. The page (demo.js) keeps the key
// queue, maps the keys and takes the snapshots; this side presents and paces as the window
// does.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vecfont/services/screen_image.h"
#include "vecfont/services/backend.h"
#include "vecfont/services/machine.h"

namespace vecfont::web {

class CanvasBackend : public Backend {
 public:
  // paced: each drawing statement takes at least a short time, so a viewer can follow the
  // drawing; false draws as fast as the page can, presenting only at the frame rate.
  explicit CanvasBackend(bool paced) : paced_(paced) {}

  // Presents the screen, tells the page that a key wait has begun (it takes the snapshot)
  // and awaits the next key of the page's queue. Throws ProgramEnd(3) when the page's scripted
  // keys have run out.
  uint8_t readKey(const Machine& machine) override;
  // Presents when a frame is due and paces the drawing, yielding to the page meanwhile.
  void drawn(const Machine& machine) override;
  void beep() override;

  // Puts the current screen into the page's canvas at the mode's own resolution.
  void present(const Machine& machine);

 private:
  bool paced_;
  IndexedImage image_;
  std::vector<uint8_t> rgba_;  // 4-byte aligned, as the allocator gives it
  double lastPresent_ = 0;     // milliseconds, the page's clock
  double paceDue_ = 0;
  bool started_ = false;
};

// The screen at the mode's own resolution: palette indices (the framebuffer, or for the text
// screen the cells drawn into `image`), valid until the machine or `image` changes, and the
// palette as opaque RGBA pixels.
struct ScreenPicture {
  int width = 0, height = 0;
  const uint8_t* indices = nullptr;
  std::array<uint32_t, 256> colours{};
};
ScreenPicture screenPicture(const Machine& machine, IndexedImage& image);

// The same screen as RGBA bytes in `rgba` (reused).
ScreenPicture screenRgba(const Machine& machine, IndexedImage& image, std::vector<uint8_t>& rgba);

}  // namespace vecfont::web
