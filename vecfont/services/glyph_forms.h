// The compiled forms of a font's glyph macros, for Machine::drawGlyphs: for each scale, turn
// angle and mode the glyphs were drawn under, each glyph's lines relative to the pen, its box
// and the work it can do, made the first time the glyph is drawn so.
//
//   vecfont::GlyphForms forms;                  // owned beside the macros it compiles
//   machine.drawGlyphs(forms, macros, "Hello"); // macros: 256 strings, one per code
//   forms.clear();                              // after any change to a macro
//
// Owned by whoever owns the macros (the toolbox's glyph table); a form never outlives a change
// of the macros it was made from, since the owner clears it. Memory: at most kMostForms forms,
// each a fixed table of 256 entries and the lines of the glyphs drawn with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vecfont {

class GlyphForms {
 public:
  GlyphForms() noexcept;
  ~GlyphForms();
  GlyphForms(const GlyphForms&) = delete;
  GlyphForms& operator=(const GlyphForms&) = delete;

  // Forgets every form: the macros changed.
  void clear() noexcept;
  // How many glyphs, over every form, are replayed from their lines now.
  size_t compiled() const noexcept;

  // One scale, turn and mode; any scale and turn (draw_cache.h).
  struct Form;
  struct StepForm;
  // A point in 1/256 pixel.
  struct Point {
    int32_t x, y;
    bool joined;
  };

 private:
  friend class Machine;
  friend struct DrawInterpreter;
  // More scales and turns than this in use: the form used least recently is made afresh.
  static constexpr size_t kMostForms = 16;
  std::vector<std::unique_ptr<Form>> forms_;
  std::unique_ptr<StepForm> steps_;  // made when first needed
  std::vector<Point> scratch_;       // the points of the glyph being drawn by its steps
  Form* last_ = nullptr;             // the form the last lookup found
  uint64_t clock_ = 0;
};

}  // namespace vecfont
