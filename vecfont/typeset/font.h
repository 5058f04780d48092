// A font for typesetting: glyphs keyed by Unicode code point, each read once into exact
// geometry (glyph_geometry.h). A .VEC font or a GLYPHTABLE gives code page 437's 256
// characters; a font may hold glyphs for any code point beyond them.
//
//   vecfont::typeset::Font font =
//       vecfont::typeset::Font::of(vecfont::readFont(vecfont::findFont("futural")));
//   font.setGlyph(U'€', "BM+5,3H1L2G1D4F1R2E1BL4BU2R3BU2L3BM+7,-5");
//
// A glyph whose macro cannot be read is kept with its error, raised by the typesetter only
// when a text uses it: a font with one faulty glyph still sets every other.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vecfont/toolbox/vecfont.h"
#include "vecfont/typeset/glyph_geometry.h"

namespace vecfont::typeset {

// The ink of a glyph or of a font: the box of its points, glyph units.
struct UnitBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};

class Font;

// A font file as a typeset font: a .glyphs source (any case of the extension) with every glyph
// it names, those beyond code page 437 (glyph U+XXXX) included; else the .VEC file's 256
// characters. The path is taken as given; failures are readFont's FontError.
Font readTypesetFont(const std::filesystem::path& path);

// The same font for setting `utf8` only: a .glyphs source is read and checked whole, as above,
// but only the glyphs the text can draw (its characters, their plain fallbacks, '?', and the
// letters the cap height is taken from) are compiled; ink(), capHeight() and lineHeight() are
// those of the whole font, so the text sets exactly as with readTypesetFont. A glyph that
// would not compile but is not drawn no longer refuses the font here (compile and check still
// refuse it). Other fonts are read whole.
Font readTypesetFont(const std::filesystem::path& path, std::string_view utf8);

class Font {
 public:
  struct Stroke {
    uint32_t first = 0, count = 0;  // points [first, first+count) of points()
    int colour = -1;                // -1: the text's ink; else VGA colour 0-15
  };
  struct Glyph {
    uint32_t firstStroke = 0, strokeCount = 0;  // strokes()
    uint32_t pointCount = 0;                    // the points of its strokes together
    GlyphPoint advance;
    std::optional<UnitBox> ink;  // none: the glyph draws nothing (a space); else exactly the
                                 // smallest and largest coordinates of its points
    std::string error;           // not empty: the macro could not be read (GlyphError's what())
  };

  Font() = default;
  // The glyphs of a GLYPHTABLE (a .VEC font): code k (0-255) is the character code page 437
  // shows for it (129 is U+00FC, 255 U+00A0); empty entries and entry 256 are no glyphs.
  static Font of(const GlyphTable& table);

  // The glyph of `codePoint` is the macro's geometry, replacing one it had. An empty macro
  // removes the glyph.
  void setGlyph(char32_t codePoint, std::string_view macro);

  // The glyph of a code point, or nullptr.
  const Glyph* find(char32_t codePoint) const noexcept {
    if (codePoint < kDirect) {
      if (codePoint >= direct_.size()) return nullptr;
      const int32_t i = direct_[codePoint];
      return i < 0 ? nullptr : &glyphs_[static_cast<size_t>(i)];
    }
    auto it = index_.find(codePoint);
    return it == index_.end() ? nullptr : &glyphs_[it->second];
  }

  const std::vector<Stroke>& strokes() const noexcept { return strokes_; }
  const std::vector<GlyphPoint>& points() const noexcept { return points_; }
  // The code points that have glyphs, in ascending order.
  std::vector<char32_t> codePoints() const;

  // The ink of every glyph together; none when no glyph draws anything.
  std::optional<UnitBox> ink() const;
  // The cap height in glyph units: the ink height of 'H'; where the font has no H, the
  // largest ink height of I, E, T, L, F, Z; failing those, of every glyph. 0 for a font
  // without ink.
  double capHeight() const;
  // The distance of two lines at a line spacing of 1, glyph units: the rows the ink of all
  // glyphs covers at size 4 (its height and the one pixel of its last row) and a gap of two,
  // as the pixel pictures space their lines. 8 + 2 for a font without ink.
  double lineHeight() const;

 private:
  friend Font readTypesetFont(const std::filesystem::path& path, std::string_view utf8);
  void index(char32_t codePoint, int32_t glyph);
  void measure() const;

  // The font's ink and cap height, worked out when first asked for after a change.
  mutable bool measured_ = false;
  mutable std::optional<UnitBox> ink_;
  mutable double capHeight_ = 0;
  std::optional<UnitBox> unheldInk_;  // the ink of the font's glyphs that were not compiled

  std::vector<Glyph> glyphs_;
  std::vector<Stroke> strokes_;
  std::vector<GlyphPoint> points_;
  // The code points below kDirect, by code point up to the highest that has a glyph (-1: none),
  // so that a font of few characters is small to make and to move.
  static constexpr char32_t kDirect = 0x3000;
  std::vector<int32_t> direct_;
  std::unordered_map<char32_t, uint32_t> index_;  // the rest
};

}  // namespace vecfont::typeset
