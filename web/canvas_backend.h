// The canvas back end: shows a machine's screen in the page's canvas, takes its keys from the
// page's keyboard and sounds its beeps with the page's audio. The page (demo.js) keeps the key
// queue, maps the keys and takes the snapshots; this side presents and paces as the window
// does.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vecfont/services/backend.h"
#include "vecfont/services/machine.h"
#include "vecfont/services/screen_image.h"

namespace vecfont::web {

class CanvasBackend : public Backend {
 public:
  // paced: each drawing statement takes at least a short time, so a viewer can follow the
  // drawing; unpaced draws as fast as the page can, presenting only at the frame rate. The
  // pictures of a previous run's key waits are let go.
  explicit CanvasBackend(bool paced);

  // Presents the screen as the picture of a key wait (the page takes it as a snapshot) and
  // takes the next key of the page's queue, awaiting it when none is at hand. Throws
  // ProgramEnd(3) when the page's scripted keys have run out.
  uint8_t readKey(const Machine& machine) override;
  // Presents when a frame is due and paces the drawing, yielding to the page meanwhile.
  void drawn(const Machine& machine) override;
  void beep() override;

  // Hands the current screen to the page, which shows it at the mode's own resolution with its
  // next frame; `keyWait` marks the picture of a key wait.
  void present(const Machine& machine, bool keyWait = false);

 private:
  bool paced_;
  IndexedImage image_;      // the text screen's cells, drawn
  double lastPresent_ = 0;  // milliseconds, the page's clock
  double paceDue_ = 0;
  bool started_ = false;
  int untilClock_ = 0;  // statements until the clock is read again (at full speed)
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
