// The window back end (SDL2): shows a machine's screen in a window, reads its keys from the
// keyboard and sounds its beeps.
//
//   vecfont::WindowBackend window({.scale = 2});
//   vecfont::Machine machine({.backend = &window});
//   int code = vecfont::demo::run(machine);
//
// The screen is shown 4:3 at an integer multiple of 640x480: mode 12 pixel for pixel, mode 13
// (320x200, pixels 213/256 wide over high) and the text screen (640x400) stretched vertically.
// Alt+Enter toggles full screen, F12 saves the screen as a PNG at the mode's own resolution in
// the current folder, and closing the window ends the program with exit code 0.
#pragma once

#include <cstdint>
#include <memory>

#include "vecfont/services/backend.h"
#include "vecfont/services/machine.h"

namespace vecfont {

struct WindowOptions {
  // Multiple of 640x480 for the window; 0: the largest that fits the desktop, at most 2.
  int scale = 0;
  bool fullscreen = false;
  // Paces the drawing so that a viewer can follow it; false draws as fast as the machine can.
  bool paced = true;
};

class WindowBackend : public Backend {
 public:
  // Opens the window. Throws std::runtime_error with the reason when no window can be opened
  // (no display).
  explicit WindowBackend(WindowOptions options = {});
  ~WindowBackend() override;
  WindowBackend(const WindowBackend&) = delete;
  WindowBackend& operator=(const WindowBackend&) = delete;

  // Shows the screen and returns the next key typed (typed-ahead keys first): characters as
  // CP437 bytes, Escape 27, Return 13, Backspace 8, Tab 9, keys without a character 0. Throws
  // ProgramEnd(0) when the window is closed.
  uint8_t readKey(const Machine& machine) override;
  // Presents the screen when a frame is due and paces the drawing. Throws ProgramEnd(0) when
  // the window is closed.
  void drawn(const Machine& machine) override;
  // A short square-wave tone; nothing where there is no audio device.
  void beep() override;

  // Shows the screen until a key is pressed or the window is closed; never throws.
  void hold(const Machine& machine);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vecfont
