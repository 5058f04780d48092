// `vecfont fonts --preview`: one line a font, its name and a sample set in it, written as SVG,
// PDF or PNG through the writers of `vecfont text`; the samples chosen by script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vecfont/fontkit/registry.h"
#include "vecfont/runs/fonts_preview.h"
#include "vecfont/services/cp437.h"

#include "png_read.h"
#include "test_support.h"

namespace vecfont::runs {
namespace {

namespace fs = std::filesystem;
using ::vecfont::testing::runTool;
using ::vecfont::testing::slurp;
using ::vecfont::testing::TempDir;

std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

std::string utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) appendUtf8(out, c);
  return out;
}

// A font whose every glyph is the same box, holding the characters of `text` (and nothing
// else).
typeset::Font boxesFor(std::u32string_view text) {
  typeset::Font font;
  for (char32_t c : text)
    if (c != U' ') font.setGlyph(c, "R4D6L4U6BR6");
  return font;
}

TEST(FontsPreview, TheSampleFollowsTheFontsScript) {
  const std::string latin = "Sphinx of black quartz, judge my vow 0123456789";
  struct Case {
    std::u32string holds;  // the characters of the font
    std::string sample;    // what it is shown with
  } cases[] = {
      {U"Sphinxofblackquartz,judgemyvow0123456789ZQ", latin},
      {U"\u039e\u03b5\u03c3\u03ba\u03c0\u03b1\u03b6\u03c9\u03c4\u03b7\u03bd\u03c8\u03c5\u03c7"
       U"\u03bf\u03c6\u03b8\u03c1\u03b2\u03b4\u03bb\u03b3\u03bc\u03b9",
       utf8(U"\u039e\u03b5\u03c3\u03ba\u03b5\u03c0\u03b1\u03b6\u03c9 \u03c4\u03b7\u03bd "
            U"\u03c8\u03c5\u03c7\u03bf\u03c6\u03b8\u03bf\u03c1\u03b1 "
            U"\u03b2\u03b4\u03b5\u03bb\u03c5\u03b3\u03bc\u03b9\u03b1")},
      // No script whole: its glyphs from 'A' on, then ASCII's digits and punctuation.
      {U"!1\u2605AB", utf8(U"AB\u2605!1")},
      {U"Sphinx of black", "Sabcfhiklnopx"},  // Latin short of letters: its own, in order
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    EXPECT_EQ(sampleFor(boxesFor(c.holds)), c.sample);
  }
}

// Every font readable gets its line; one that is no font is left out and named.
TEST(FontsPreview, OneLineAFontAndTheUnreadableNamed) {
  TempDir dir;
  const fs::path notFont = dir.path() / "notes.glyphs";
  std::ofstream(notFont) << "shopping list\n";
  const fs::path shipped = fontkit::resolveFont("futural", FontPreference::exact);
  const fs::path vec = fontkit::resolveFont("ASCII");
  PreviewOptions options;
  const FontsPreview preview =
      previewFonts({{"futural", shipped}, {"notes", notFont}, {"ASCII", vec}}, options);
  EXPECT_EQ(preview.lines, 2);
  ASSERT_EQ(preview.skipped.size(), 1u);
  EXPECT_EQ(preview.skipped[0].find(notFont.string()), 0u) << preview.skipped[0];
  // Two lines of 5 mm capitals and their gaps, within the margins.
  EXPECT_GE(preview.drawing.height, 2 * options.capHeight + 2 * options.margin);
  double bottom = 0, right = 0;
  for (const Polyline& line : preview.drawing.lines)
    for (const PagePoint& p : line.points) {
      EXPECT_GE(p.x, options.margin - options.penWidth);
      EXPECT_GE(p.y, options.margin - options.penWidth);
      bottom = std::max(bottom, p.y), right = std::max(right, p.x);
    }
  EXPECT_LE(bottom, preview.drawing.height - options.margin + options.penWidth);
  EXPECT_LE(right, preview.drawing.width - options.margin + options.penWidth);
  ASSERT_TRUE(preview.drawing.background);
}

// The tool writes the three formats, each the whole list of shipped fonts.
TEST(FontsPreviewCommand, WritesSvgPdfAndPng) {
  TempDir dir;
  const std::string fonts = std::to_string(fontkit::shippedFonts().size()) + " fonts";

  const auto svg = runTool("fonts --preview -o preview.svg", dir.path());
  ASSERT_EQ(svg.exitCode, 0) << svg.err;
  EXPECT_NE(svg.out.find(fonts), std::string::npos) << svg.out;
  EXPECT_EQ(testing::xmlProblems({dir.path() / "preview.svg"}), "");
  const std::string document = slurp(dir.path() / "preview.svg");
  EXPECT_NE(document.find("mm\""), std::string::npos);  // sized in millimetres
  EXPECT_NE(document.find("<path"), std::string::npos);

  const auto pdf = runTool("fonts --preview -o preview.pdf", dir.path());
  ASSERT_EQ(pdf.exitCode, 0) << pdf.err;
  const std::string infoFile = (dir.path() / "info.txt").string();
  ASSERT_EQ(std::system(("pdfinfo " + quoted(dir.path() / "preview.pdf") + " > " +
                         quoted(fs::path(infoFile)) + " 2>&1")
                            .c_str()),
            0);
  const std::string said = slurp(infoFile);
  const std::size_t pages = said.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << said;
  EXPECT_EQ(std::stoi(said.substr(pages + 6)), 1) << said;
  // The text is strokes: nothing for a text extractor to find.
  ASSERT_EQ(std::system(("pdftotext " + quoted(dir.path() / "preview.pdf") + " " +
                         quoted(dir.path() / "preview.txt"))
                            .c_str()),
            0);
  EXPECT_EQ(slurp(dir.path() / "preview.txt").find_first_not_of(" \n\f"), std::string::npos);

  const auto png = runTool("fonts --preview --dpi 100 -o preview.png", dir.path());
  ASSERT_EQ(png.exitCode, 0) << png.err;
  const pngtest::Picture picture = pngtest::readPng(dir.path() / "preview.png");
  // "preview.png: N fonts, WxH mm": the picture is that at 100 pixels an inch.
  const std::size_t at = png.out.find(" fonts, ");
  ASSERT_NE(at, std::string::npos) << png.out;
  const double widthMm = std::stod(png.out.substr(at + 8));
  const double heightMm = std::stod(png.out.substr(png.out.find('x', at) + 1));
  EXPECT_NEAR(picture.width, widthMm / 25.4 * 100, 2);
  EXPECT_NEAR(picture.height, heightMm / 25.4 * 100, 2);
}

TEST(FontsPreviewCommand, UsageErrorsNameTheCulprit) {
  TempDir dir;
  struct Case {
    const char* args;
    int exitCode;
    const char* names;
  } cases[] = {
      {"--preview", 2, "--preview"},
      {"-o x.png", 2, "-o"},
      {"--sample Hello", 2, "--sample"},
      {"--dpi 100", 2, "--dpi"},
      {"--preview --json -o x.png", 2, "--json"},
      {"--preview -o x.txt", 2, "x.txt"},
      {"--preview --dpi 0 -o x.png", 2, "--dpi"},
      {"--preview -o missing/x.png", 4, "missing/x.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const auto run = runTool(std::string("fonts ") + c.args, dir.path());
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.err.find(c.names), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace vecfont::runs
