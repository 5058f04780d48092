// A preview of many fonts: one line a font, its name and a sample text set in it, as one
// drawing in millimetres for every writer (SVG, PDF, PNG).
//
//   std::vector<vecfont::runs::PreviewFont> fonts{{"futural", "fonts/hershey/futural.glyphs"}};
//   vecfont::runs::FontsPreview preview = vecfont::runs::previewFonts(fonts, {});
//   vecfont::writeDrawingSvg(preview.drawing, "fonts.svg");
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "vecfont/typeset/font.h"
#include "vecfont/writers/drawing.h"

namespace vecfont::runs {

struct PreviewFont {
  std::string name;            // as the list shows it
  std::filesystem::path file;  // any format the registry reads
};

struct PreviewOptions {
  double capHeight = 5;      // mm, the sample's capitals (a font without them: its tallest ink)
  double nameCapHeight = 3;  // mm, the names' capitals
  double penWidth = 0.3;     // mm, every stroke
  double margin = 5;         // mm round the whole
  double gap = 3;            // mm between one line and the next, and after the names
  std::string sample;        // UTF-8; empty: a pangram of the font's script (Latin, Greek or
                             // Cyrillic), else the font's first glyphs
};

struct FontsPreview {
  Drawing drawing;                   // black on white
  std::vector<std::string> skipped;  // "FILE: why" for each font that could not be set
  int lines = 0;                     // the fonts set
};

// The sample a font is shown with when none is asked for: the first of the pangrams whose
// letters the font all holds; else its first 24 glyphs that draw something, by code point,
// those from 'A' on before the digits and punctuation of ASCII.
std::string sampleFor(const typeset::Font& font);

// Sets each font's line: its name in the shipped futural (in the font itself where futural
// cannot be read), then the sample in the font, the samples of all lines starting at one x.
// A font that cannot be read or set is left out and named in `skipped`.
FontsPreview previewFonts(const std::vector<PreviewFont>& fonts, const PreviewOptions& options);

}  // namespace vecfont::runs
