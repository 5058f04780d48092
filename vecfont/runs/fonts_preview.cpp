// The preview of many fonts: names and samples set with the typesetter, one line a font.
#include "vecfont/runs/fonts_preview.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>

#include "vecfont/fontkit/readfont.h"
#include "vecfont/fontkit/registry.h"
#include "vecfont/services/cp437.h"
#include "vecfont/typeset/typeset.h"

namespace vecfont::runs {

namespace ts = vecfont::typeset;

namespace {

// Pangrams, each of its script; the first a font holds every letter of is its sample.
constexpr std::u32string_view kPangrams[] = {
    U"Sphinx of black quartz, judge my vow 0123456789",
    U"\u039e\u03b5\u03c3\u03ba\u03b5\u03c0\u03b1\u03b6\u03c9 \u03c4\u03b7\u03bd "
    U"\u03c8\u03c5\u03c7\u03bf\u03c6\u03b8\u03bf\u03c1\u03b1 "
    U"\u03b2\u03b4\u03b5\u03bb\u03c5\u03b3\u03bc\u03b9\u03b1",  // Greek
    U"\u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0435 \u044d\u0442\u0438\u0445 "
    U"\u043c\u044f\u0433\u043a\u0438\u0445 "
    U"\u0444\u0440\u0430\u043d\u0446\u0443\u0437\u0441\u043a\u0438\u0445 "
    U"\u0431\u0443\u043b\u043e\u043a",  // Cyrillic
};
constexpr std::size_t kSampleGlyphs = 24;

std::string utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) appendUtf8(out, c);
  return out;
}

// A font for the typesetter from a file of any format the registry reads.
ts::Font typesetFont(const std::filesystem::path& file) {
  const fontkit::LoadedFont loaded = fontkit::loadFont(file);
  ts::Font font;
  for (const auto& [codePoint, macro] : loaded.glyphs) font.setGlyph(codePoint, macro);
  return font;
}

// `text` set in `font` with capitals `capHeight` mm high; TypesetError where it cannot be.
ts::Typeset setIn(const ts::Font& font, const std::string& text, double capHeight,
                  double penWidth) {
  ts::Style style;
  style.penWidth = penWidth;
  style.unit = ts::unitForCapHeight(font, capHeight, penWidth);
  return ts::typesetText(font, text, style);
}

// Puts the lines of `set` on `into` with the top left of its page at (x, y).
void place(const ts::Typeset& set, double x, double y, Drawing& into) {
  for (const Polyline& line : set.drawing.lines) {
    Polyline moved{{}, line.colour};
    moved.points.reserve(line.points.size());
    for (const PagePoint& p : line.points) moved.points.push_back({p.x + x, p.y + y});
    into.lines.push_back(std::move(moved));
  }
}

}  // namespace

std::string sampleFor(const ts::Font& font) {
  for (std::u32string_view pangram : kPangrams)
    if (std::all_of(pangram.begin(), pangram.end(),
                    [&font](char32_t c) { return c == U' ' || font.find(c); }))
      return utf8(pangram);
  // Letters and symbols before the digits and punctuation of ASCII.
  std::u32string first;
  for (bool letters : {true, false})
    for (char32_t c : font.codePoints()) {
      if (first.size() == kSampleGlyphs) return utf8(first);
      const ts::Font::Glyph* glyph = font.find(c);
      if ((c >= U'A') == letters && glyph && glyph->ink && glyph->error.empty()) first.push_back(c);
    }
  return utf8(first);
}

FontsPreview previewFonts(const std::vector<PreviewFont>& fonts, const PreviewOptions& options) {
  FontsPreview preview;
  std::optional<ts::Font> labels;
  try {
    labels = typesetFont(fontkit::resolveFont("futural", FontPreference::exact));
  } catch (const std::exception&) {
    // The names are set in each font itself.
  }

  struct Line {
    ts::Typeset name, sample;
  };
  std::vector<Line> lines;
  double nameWidth = 0;
  for (const PreviewFont& entry : fonts) {
    try {
      const ts::Font font = typesetFont(entry.file);
      const std::string sample = options.sample.empty() ? sampleFor(font) : options.sample;
      Line line{setIn(labels ? *labels : font, entry.name, options.nameCapHeight, options.penWidth),
                setIn(font, sample, options.capHeight, options.penWidth)};
      nameWidth = std::max(nameWidth, line.name.drawing.width);
      lines.push_back(std::move(line));
    } catch (const std::exception& e) {
      const std::string why = e.what();
      const std::string file = entry.file.string();
      preview.skipped.push_back(why.rfind(file, 0) == 0 ? why : file + ": " + why);
    }
  }

  Drawing& drawing = preview.drawing;
  drawing.penWidth = options.penWidth;
  drawing.background = Rgb{255, 255, 255};
  const double sampleX = options.margin + nameWidth + options.gap;
  double y = options.margin, width = sampleX;
  for (const Line& line : lines) {
    const double height = std::max(line.name.drawing.height, line.sample.drawing.height);
    // Both centred on the line; names in grey beside the samples' black.
    place(line.name, options.margin, y + (height - line.name.drawing.height) / 2, drawing);
    for (std::size_t k = drawing.lines.size() - line.name.drawing.lines.size();
         k < drawing.lines.size(); ++k)
      drawing.lines[k].colour = Rgb{96, 96, 96};
    place(line.sample, sampleX, y + (height - line.sample.drawing.height) / 2, drawing);
    width = std::max(width, sampleX + line.sample.drawing.width);
    y += height + options.gap;
  }
  drawing.width = width + options.margin;
  drawing.height = std::max(y - options.gap, options.margin) + options.margin;
  preview.lines = static_cast<int>(lines.size());
  return preview;
}

}  // namespace vecfont::runs
