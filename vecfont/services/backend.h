// The narrow interface between a Machine and the outside world: where its screen is shown,
// where its keys come from and where its beeps go.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vecfont {

class Machine;

// The pace of a display that shows the drawing as it happens (the window, the page's canvas),
// in microseconds: a frame at most this often; each drawing statement at least this long (the
// closing animation makes about 3900 statements and so takes about five seconds, the character
// set page about three, a page of text less than a half); drawing slower than the pace banks no
// credit beyond this; sleeping is worth it only for stretches of at least this.
inline constexpr int kPaceFrameMicros = 16000;
inline constexpr int kPaceStatementMicros = 1200;
inline constexpr int kPaceSlackMicros = 50000;
inline constexpr int kPaceMinSleepMicros = 4000;

class Backend {
 public:
  virtual ~Backend() = default;

  // A key wait (INPUT$): show the screen if the back end shows one, then return the next key
  // as a CP437 byte, keys typed ahead first. May throw ProgramEnd (a closed window, keys that
  // ran out). Never returns Escape (27) for a key that has no character.
  virtual uint8_t readKey(const Machine& machine) = 0;

  // Called after each drawing statement; a window presents at a steady frame rate from here
  // and paces the drawing. Must be cheap when nothing is due.
  virtual void drawn(const Machine& /*machine*/) {}

  // BEEP.
  virtual void beep() {}

  // Console text as PRINT writes it (CP437 bytes, "\n" for a line end), for back ends that
  // echo the console elsewhere (a command-line tool to standard error).
  virtual void printed(std::string_view /*bytes*/) {}
};

// Keys from a fixed script, for tests and headless runs. When the script is used up, every
// further key wait answers with `fallback` (a space unless set), or throws ProgramEnd(3) when
// `endWhenEmpty` is set.
class ScriptedKeys : public Backend {
 public:
  explicit ScriptedKeys(std::string keys = {}, bool endWhenEmpty = false)
      : keys_(std::move(keys)), endWhenEmpty_(endWhenEmpty) {}
  uint8_t readKey(const Machine& machine) override;
  void type(std::string_view keys) { keys_.append(keys); }
  size_t waits() const noexcept { return waits_; }
  std::string_view pending() const noexcept { return std::string_view(keys_).substr(next_); }
  uint8_t fallback = ' ';

 private:
  std::string keys_;
  size_t next_ = 0;
  size_t waits_ = 0;
  bool endWhenEmpty_;
};

}  // namespace vecfont
