// The typesetter's font: every glyph read once into flat arrays of strokes and points, so
// that setting a text is a walk over them.
#include "vecfont/typeset/font.h"

#include <algorithm>

#include "vecfont/fontkit/fontsource.h"
#include "vecfont/fontkit/readfont.h"
#include "vecfont/services/cp437.h"

namespace vecfont::typeset {

// Turns glyph macros into flat arrays of points, strokes and glyph records, found by code point
// through a direct table for low values and a map for the rest. Both loaders and the conversion
// from a glyph table feed setGlyph, which parses a macro, appends its parts and enters the record
// in the index. The loader that takes a text compiles just the glyphs that text can need and keeps
// the box of the others. Ink box and cap height are worked out on first request and kept until the
// index changes.
Font readTypesetFont(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // Folds A to Z by hand, whatever the locale, so a name ending in .GLYPHS counts as a source too.
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (extension != ".glyphs") return Font::of(readFont(path));
  // A source is read and compiled once, every glyph it names together. What fails is reported
  // as readFont reports it, which says more of a file it cannot open.
  Font font;
  try {
    for (const auto& [codePoint, macro] : fontkit::compileUnicode(fontkit::readFontSource(path)))
      font.setGlyph(codePoint, macro);
  } catch (const fontkit::FontSourceError& error) {
    readFont(path);
    // Reached only when readFont gets through the file without throwing; the source error then
    // names its own file, or `path` where it has none.
    throw FontError(FontError::FromSource{}, error.file().empty() ? path : error.file(),
                    error.line(), error.what());
  }
  return font;
}

namespace {

// An empty box starts as `more` itself, not as zeros, so the origin is not drawn into it.
void cover(std::optional<UnitBox>& box, const UnitBox& more) {
  if (!box) box = more;
  UnitBox& b = *box;
  b = {std::min(b.left, more.left), std::min(b.top, more.top), std::max(b.right, more.right),
       std::max(b.bottom, more.bottom)};
}

// What a compiled glyph's macro draws covers exactly its source points: the encoder reorders,
// joins and splits strokes but draws every point and no other corner.
void coverSource(std::optional<UnitBox>& box, const fontkit::Glyph& glyph) {
  for (const fontkit::Stroke& stroke : glyph.strokes)
    for (const fontkit::Point& p : stroke) {
      const double x = p.x, y = p.y;
      cover(box, UnitBox{x, y, x, y});
    }
}

// The code points setting `utf8` can look up.
std::vector<char32_t> drawable(std::string_view utf8) {
  // The letters measure() takes the cap height from, H and then I, E, T, L, F and Z, are listed
  // whatever the text holds, so that height does not depend on the text.
  std::vector<char32_t> out{U'?', U'"', U'\'', U'-', U'.', U' ', U'H',
                            U'I', U'E', U'T',  U'L', U'F', U'Z'};
  // The loop has no step of its own: it relies on decodeUtf8 to move i forward, also where it
  // yields no code point.
  for (size_t i = 0; i < utf8.size();)
    if (const std::optional<char32_t> cp = decodeUtf8(utf8, i)) out.push_back(*cp);
  // The caller searches this list with binary_search, which needs it sorted.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

// Only a .glyphs source is narrowed to the text; other fonts are read whole and `utf8` is ignored.
// An error that only compileGlyph would raise does not surface for a glyph that is skipped.
Font readTypesetFont(const std::filesystem::path& path, std::string_view utf8) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (extension != ".glyphs") return Font::of(readFont(path));
  Font font;
  try {
    const fontkit::FontSource source = fontkit::readFontSource(path);
    const std::vector<char32_t> wanted = drawable(utf8);
    auto wants = [&](char32_t cp) { return std::binary_search(wanted.begin(), wanted.end(), cp); };
    // As compileUnicode: a code page 437 glyph first, then one named by code point over it.
    struct Named {
      char32_t first;
      const fontkit::Glyph* glyph;
      int code;  // code page 437 byte, or -1
    };
    std::vector<Named> glyphs;
    for (int code = 1; code < 256; ++code)
      if (source.glyphs[code].defined)
        glyphs.push_back({cp437ToUnicode(static_cast<uint8_t>(code)), &source.glyphs[code], code});
    for (const auto& [cp, glyph] : source.unicode) glyphs.push_back({cp, &glyph, -1});
    // The sort must be stable: glyphs of equal code point keep the order they were pushed in, code
    // page 437 before named.
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t k = 0; k < glyphs.size(); ++k) {
      const auto& [cp, glyph, code] = glyphs[k];
      // The last of a run wins. If byte 65 and a glyph named by code point 65 are both defined,
      // the byte's glyph comes first and is dropped here, counting neither as a glyph nor towards
      // the ink.
      if (k + 1 < glyphs.size() && glyphs[k + 1].first == cp) continue;  // replaced
      if (!wants(cp)) {
        coverSource(font.unheldInk_, *glyph);
        continue;
      }
      const std::string macro = fontkit::compileGlyph(
          source, *glyph, code >= 0 ? std::to_string(code) : fontkit::glyphName(cp));
      font.setGlyph(cp, macro);
    }
  } catch (const fontkit::FontSourceError& error) {
    readFont(path);
    throw FontError(FontError::FromSource{}, error.file().empty() ? path : error.file(),
                    error.line(), error.what());
  }
  // coverSource widens unheldInk_ without passing through index(), so the measurements are marked
  // stale here.
  font.measured_ = false;
  return font;
}

Font Font::of(const GlyphTable& table) {
  Font font;
  // Entries 0 and 256 are left out; 256 would not fit the byte that cp437ToUnicode takes.
  for (int code = 1; code <= 255; ++code)
    if (!table[code].empty())
      font.setGlyph(cp437ToUnicode(static_cast<uint8_t>(code)), table[code]);
  return font;
}

// A negative `glyph` removes the code point. Changes to the lookup go through here, so that the
// measurements are dropped with them.
void Font::index(char32_t codePoint, int32_t glyph) {
  measured_ = false;
  if (codePoint < kDirect) {
    if (codePoint >= direct_.size()) {
      if (glyph < 0) return;
      // New slots are filled with -1, meaning no glyph: reaching code point 40 from an empty table
      // makes 41 slots, of which 0 to 39 stay unset.
      direct_.resize(codePoint + 1, -1);
    }
    direct_[codePoint] = glyph;
  } else if (glyph < 0) {
    index_.erase(codePoint);
  } else {
    index_[codePoint] = static_cast<uint32_t>(glyph);
  }
}

// An empty macro removes the glyph. Replacing one appends a new record and redirects the index;
// the old strokes and points stay where they are, so the positions other glyphs hold remain right.
void Font::setGlyph(char32_t codePoint, std::string_view macro) {
  if (macro.empty()) {
    index(codePoint, -1);
    return;
  }
  Glyph glyph;
  glyph.firstStroke = static_cast<uint32_t>(strokes_.size());
  try {
    GlyphShape shape = readGlyph(macro);
    glyph.advance = shape.advance;
    for (const GlyphStroke& s : shape.strokes) {
      // Recorded before the stroke's points are appended, so points_.size() is the position of its
      // first point.
      strokes_.push_back({static_cast<uint32_t>(points_.size()),
                          static_cast<uint32_t>(s.points.size()), s.colour});
      for (const GlyphPoint& q : s.points) {
        if (!glyph.ink) glyph.ink = UnitBox{q.x, q.y, q.x, q.y};
        UnitBox& b = *glyph.ink;
        b = {std::min(b.left, q.x), std::min(b.top, q.y), std::max(b.right, q.x),
             std::max(b.bottom, q.y)};
        points_.push_back(q);
      }
    }
  } catch (const GlyphError& error) {
    // A macro that cannot be read does not stop the load: its glyph is still indexed, without
    // strokes and with the message kept.
    glyph.error = error.what();
  }
  glyph.strokeCount = static_cast<uint32_t>(strokes_.size()) - glyph.firstStroke;
  // A glyph's points lie in one run up to the end of the array. With 10 points held before,
  // strokes of 3 and 2 points start at 10 and 13, and the count is 15 - 10 = 5.
  glyph.pointCount = glyph.strokeCount == 0 ? 0
                                            : static_cast<uint32_t>(points_.size()) -
                                                  strokes_[glyph.firstStroke].first;
  glyphs_.push_back(std::move(glyph));
  index(codePoint, static_cast<int32_t>(glyphs_.size() - 1));
}

std::vector<char32_t> Font::codePoints() const {
  std::vector<char32_t> out;
  for (size_t cp = 0; cp < direct_.size(); ++cp)
    if (direct_[cp] >= 0) out.push_back(static_cast<char32_t>(cp));
  std::vector<char32_t> rest;
  for (const auto& [cp, glyph] : index_) rest.push_back(cp);
  std::sort(rest.begin(), rest.end());
  // The result is ascending as a whole, since the direct table holds only code points below
  // kDirect and the map only those from kDirect up.
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

void Font::measure() const {
  if (measured_) return;
  // Starting from the glyphs left uncompiled lets a font loaded for one text report the ink of the
  // whole source.
  ink_ = unheldInk_;
  for (char32_t cp : codePoints()) {
    const Glyph* g = find(cp);
    if (!g->ink) continue;
    if (!ink_) ink_ = *g->ink;
    UnitBox& b = *ink_;
    b = {std::min(b.left, g->ink->left), std::min(b.top, g->ink->top),
         std::max(b.right, g->ink->right), std::max(b.bottom, g->ink->bottom)};
  }
  capHeight_ = 0;
  if (const Glyph* h = find(U'H'); h && h->ink) {
    capHeight_ = h->ink->bottom - h->ink->top;
  } else {
    // Without an inked H the tallest of these letters serves, and failing them the height of all
    // the ink.
    for (char32_t c : {U'I', U'E', U'T', U'L', U'F', U'Z'})
      if (const Glyph* g = find(c); g && g->ink)
        capHeight_ = std::max(capHeight_, g->ink->bottom - g->ink->top);
    if (capHeight_ == 0 && ink_) capHeight_ = ink_->bottom - ink_->top;
  }
  measured_ = true;
}

std::optional<UnitBox> Font::ink() const {
  measure();
  return ink_;
}

double Font::capHeight() const {
  measure();
  return capHeight_;
}

double Font::lineHeight() const {
  const std::optional<UnitBox> all = ink();
  if (!all) return 8 + 2;
  // Both edges belong to the box, hence the 1: ink from -7 to 2 is 10 units high and gives a line
  // height of 12.
  return all->bottom - all->top + 1 + 2;
}

}  // namespace vecfont::typeset
