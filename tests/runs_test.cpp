// The runs the tool and the browser module share: texts to glyph codes, key scripts, display
// modes, the routine table, setting a text and running macro lines.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"
#include "vecfont/runs/draw_run.h"
#include "vecfont/runs/keys.h"
#include "vecfont/runs/modes.h"
#include "vecfont/runs/text_codes.h"
#include "vecfont/runs/text_run.h"
#include "vecfont/toolbox/vecfont.h"
#include "vecfont/writers/cairo_drawing.h"
#include "vecfont/writers/drawing_plotter.h"
#include "vecfont/writers/drawing_svg.h"
#include "vecfont/writers/plotter.h"
#include "vecfont/writers/svg.h"

namespace vecfont::runs {
namespace {

const std::string kAscii = std::string(VECFONT_SOURCE_DIR) + "/fonts/ASCII.VEC";

TEST(GlyphCodes, UtfEightBecomesCodePage437AndWhatItLacksIsNamed) {
  struct Case {
    const char* text;
    std::string bytes;
    std::vector<char32_t> unmapped;
    bool raw;
  } cases[] = {
      {"", "", {}, false},
      {"plain 123", "plain 123", {}, false},
      {"Größe",
       "Gr\x94\xE1"
       "e",
       {},
       false},
      {"Größe €",
       "Gr\x94\xE1"
       "e ?",
       {0x20AC},
       false},
      // Each lacking character once, in the order it first appears.
      {"€ř€", "???", {0x20AC, 0x159}, false},
      {"😀 ½", "? \xAB", {0x1F600}, false},
      // The pictures of the control codes are those codes.
      {"☺♥", "\x01\x03", {}, false},
      // Not UTF-8 at all: every byte as it is, nothing named.
      {"Gr\x94\xE1"
       "e",
       "Gr\x94\xE1"
       "e",
       {},
       true},
      {"\xC3", "\xC3", {}, true},
      {"\xED\xA0\x80", "\xED\xA0\x80", {}, true},  // a surrogate is no scalar value
  };
  for (const Case& c : cases) {
    const GlyphCodes codes = glyphCodes(c.text);
    EXPECT_EQ(codes.bytes, c.bytes) << c.text;
    EXPECT_EQ(codes.unmapped, c.unmapped) << c.text;
    EXPECT_EQ(codes.raw, c.raw) << c.text;
  }
  EXPECT_EQ(unmappedWarning(glyphCodes("€ ř")),
            "code page 437 has no '€' (U+20AC), 'ř' (U+0159); drawn as '?'");
  EXPECT_EQ(unmappedWarning(glyphCodes("Größe")), "");
}

TEST(ParseKeys, EscapesStandForOneKeyEach) {
  struct Case {
    const char* script;
    std::string keys;
  } cases[] = {
      {"", ""},
      {"ab 1", "ab 1"},
      {"\\e", "\x1b"},
      {"\\r\\n\\t", "\r\n\t"},
      {"\\\\", "\\"},
      {"\\\\e", "\\e"},  // an escaped backslash, then a plain e
      {"\\x1b\\x00\\xFf\\x84", std::string("\x1b\0\xff\x84", 4)},
      {" \\e ", " \x1b "},
      {"\\x41B", "AB"},  // two hex digits only
      // Characters are taken as texts are: UTF-8 to their CP437 bytes, else byte for byte.
      {"ä\\eß", "\x84\x1b\xE1"},
      {"\x84\\e", "\x84\x1b"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> keys = parseKeys(c.script);
    ASSERT_TRUE(keys) << c.script;
    EXPECT_EQ(*keys, c.keys) << c.script;
  }
}

TEST(ParseKeys, RefusesBrokenEscapesAndCharactersCodePage437Lacks) {
  const std::string escapes = "a backslash must start \\e, \\r, \\n, \\t, \\\\ or \\xHH";
  struct Case {
    const char* script;
    std::string problem;
  } cases[] = {
      {"\\", escapes},
      {"a\\", escapes},
      {"\\q", escapes},
      {"\\E", escapes},
      {"\\x", escapes},
      {"\\x4", escapes},
      {"\\x4g", escapes},
      {"\\xg4", escapes},
      {"\\0", escapes},
      {"\\ä", escapes},
      {"a€", "code page 437 has no '€' (U+20AC)"},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(parseKeys(c.script, &problem)) << c.script;
    EXPECT_EQ(problem, c.problem) << c.script;
    EXPECT_FALSE(parseKeys(c.script)) << c.script;  // no place for the reason: still refused
  }
}

TEST(ParseModes, TakesCommaListsOfTwelveAndThirteenOrNone) {
  struct Case {
    const char* list;
    std::optional<std::vector<int>> modes;
  } cases[] = {
      {"none", std::vector<int>{}},
      {"12", std::vector<int>{12}},
      {"13", std::vector<int>{13}},
      {"12,13", std::vector<int>{12, 13}},
      {"13,12", std::vector<int>{13, 12}},
      {"", std::nullopt},
      {"14", std::nullopt},
      {"12,", std::nullopt},
      {",12", std::nullopt},
      {"12 13", std::nullopt},
      {"12,none", std::nullopt},
      {" 12", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseModes(c.list), c.modes) << c.list;
}

TEST(TextRoutines, TableNamesEachRoutineWithItsNumbers) {
  struct Case {
    const char* name;
    std::vector<std::string_view> numbers;
  } cases[] = {
      {"outtext", {"X", "Y", "SIZE", "COLOUR", "ANGLE"}},
      {"circtext", {"X", "Y", "SIZE", "COLOUR"}},
      {"sintext", {"X", "Y", "SIZE", "COLOUR", "HEIGHT", "WIDTH"}},
      {"xouttext", {"X", "Y", "SIZE", "COLOUR", "ANGLE", "EFFECT"}},
  };
  ASSERT_EQ(textRoutines().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(textRoutines()[i].name, cases[i].name);
    const TextRoutineInfo* routine = findTextRoutine(cases[i].name);
    ASSERT_NE(routine, nullptr) << cases[i].name;
    EXPECT_EQ(routine->numbers, cases[i].numbers) << cases[i].name;
    EXPECT_LE(routine->numbers.size(), kMaxRoutineNumbers);
    EXPECT_EQ(&textRoutine(routine->routine), routine) << cases[i].name;
  }
  EXPECT_EQ(findTextRoutine("OUTTEXT"), nullptr);
  EXPECT_EQ(findTextRoutine(""), nullptr);
}

// A run does what a program does with its own variables: the same pixels, write-backs and pen
// as calling the routine by hand on the glyph codes of the text.
TEST(SetText, DoesWhatTheRoutineDoesWithTheCallersVariables) {
  struct Case {
    const char* routine;
    const char* text;
    std::array<int, kMaxRoutineNumbers> numbers;
  } cases[] = {
      {"outtext", "Größe €", {20, 200, 12, 14, 0}},
      {"circtext", "around", {320, 240, 8, 11}},
      {"sintext", "wave", {10, 100, 4, 10, 0, 0}},
      {"xouttext", "bold", {20, 300, 16, 15, 10, 1}},
      {"outtext", "from the pen", {-1, -1, 8, 14, 45}},
  };
  for (const Case& c : cases) {
    RunConsole console;
    Machine m(runConfig(console));
    const TextResult result = setText(
        m, console, {.font = kAscii, .routine = c.routine, .text = c.text, .numbers = c.numbers});
    ASSERT_FALSE(result.error) << c.routine << ": " << errorLine(*result.error);
    EXPECT_TRUE(result.called);
    EXPECT_EQ(result.exitCode, 0);

    Machine reference({.workLimit = kToolWorkLimit});
    Toolbox tb(reference);
    LOADFONT(tb, kAscii);
    reference.screen(12);
    std::array<int16_t, kMaxRoutineNumbers> v{};
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(c.numbers[i]);
    const TextRoutineInfo* routine = findTextRoutine(c.routine);
    routine->call(tb, glyphCodes(c.text).bytes, v);
    EXPECT_EQ(result.args,
              std::vector<int16_t>(v.begin(),
                                   v.begin() + static_cast<ptrdiff_t>(routine->numbers.size())))
        << c.routine;
    EXPECT_EQ(result.pen[0], static_cast<int>(reference.point(0))) << c.routine;
    EXPECT_EQ(result.pen[1], static_cast<int>(reference.point(1))) << c.routine;
    EXPECT_TRUE(m.screenBuffer().pixels == reference.screenBuffer().pixels) << c.routine;
  }
}

TEST(SetText, SaysWhatItCouldNotDoAndWhy) {
  const std::string missing = std::string(VECFONT_BINARY_DIR) + "/no-such-font.VEC";
  struct Case {
    TextRequest request;
    bool called;
    std::string line;  // errorLine of the error; empty: none
    std::vector<std::string> warnings;
  } cases[] = {
      {{.font = kAscii, .routine = "outtext", .text = "€ ok", .numbers = {10, 10, 8, 15, 0}},
       true,
       "",
       {"code page 437 has no '€' (U+20AC); drawn as '?'"}},
      {{.font = kAscii, .routine = "outtext", .text = "x", .numbers = {10, 10, 300, 15, 0}},
       true,
       "error 5: Illegal function call (SIZE 300: the scale takes 1 to 255 (0 means 4))",
       {}},
      {{.font = kAscii, .routine = "xouttext", .text = "x", .numbers = {10, 10, 8, 15, 0, 300}},
       true,
       "error 5: Illegal function call",
       {}},
      {{.font = kAscii, .routine = "upsidedown", .text = "x"},
       false,
       "no text routine 'upsidedown'",
       {}},
      {{.font = std::string(VECFONT_SOURCE_DIR) + "/fonts/missing.glyphs", .routine = "outtext"},
       false,
       "",
       {}},
  };
  for (const Case& c : cases) {
    RunConsole console;
    Machine m(runConfig(console));
    const TextResult result = setText(m, console, c.request);
    EXPECT_EQ(result.called, c.called) << c.request.routine << " " << c.request.text;
    if (c.request.font.ends_with(".glyphs")) {
      // A source that cannot be read: the font's own message, no run-time error number.
      ASSERT_TRUE(result.error);
      EXPECT_EQ(result.error->number, 0);
      EXPECT_NE(result.error->message.find("missing.glyphs"), std::string::npos)
          << result.error->message;
    } else if (c.line.empty()) {
      EXPECT_FALSE(result.error) << errorLine(*result.error);
    } else {
      ASSERT_TRUE(result.error) << c.line;
      EXPECT_TRUE(errorLine(*result.error).starts_with(c.line)) << errorLine(*result.error);
    }
    EXPECT_EQ(result.exitCode, result.error ? 1 : 0);
    EXPECT_EQ(result.warnings, c.warnings) << c.request.text;
  }

  // A .VEC that is not there goes through LOADFONT, as a program sees it: its message is
  // console text, then the program ends with exit code 1 and nothing is called.
  RunConsole console;
  Machine m(runConfig(console));
  const TextResult result = setText(m, console, {.font = missing, .routine = "outtext"});
  EXPECT_FALSE(result.called);
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.console.find("no-such-font.VEC"), std::string::npos) << result.console;
}

// Every vector file of a run's picture, as the tool writes them: the screen's SVG, the drawing
// with fills as SVG, HPGL, G-code and PDF (its creation date left out).
std::vector<std::string> vectorFiles(const Machine& m, const StrokeLog& log) {
  std::vector<std::string> files{screenSvg(m, log)};
  ScreenDrawingOptions options;
  options.raster = true;
  const Drawing drawing = screenDrawing(m, log, options);
  files.push_back(drawingSvg(drawing));
  files.push_back(hpglOfDrawing(drawing).text);
  files.push_back(gcodeOfDrawing(drawing).text);
  if (cairoAvailable()) {
    std::string pdf;
    EXPECT_EQ(drawingPdf(drawing, pdf), "");
    const size_t date = pdf.find("/CreationDate");
    if (date != std::string::npos) pdf.erase(date, pdf.find('\n', date) - date);
    files.push_back(pdf);
  }
  return files;
}

// A run that needs no pixels keeps none, and its vector files are the same to the byte as
// those of a run that draws the picture: every routine, several fonts, upright and turned, off
// the screen, stopped by an error. A text whose glyph fills keeps the pixels the fill reads.
TEST(SetText, WithoutPixelsWritesTheSameVectorFiles) {
  testing::TempDir dir("text-without-pixels");
  // A font whose 'A' fills its box; 'B' is drawn only.
  std::string lines;
  for (int code = 0; code < 65; ++code) lines += "BR4\r\n";
  lines += "C14 U8 R4 D8 L4 BE1 P2,14 BF1 BR6\r\nU8 R4 D8 BR2\r\n";
  const std::string filling = (dir.path() / "FILLS.VEC").string();
  std::ofstream(filling, std::ios::binary) << lines;
  const std::string fonts = std::string(VECFONT_SOURCE_DIR) + "/fonts/";
  struct Case {
    std::string font;
    const char* routine;
    const char* text;
    std::array<int, kMaxRoutineNumbers> numbers;
    int mode = 12;
    bool fills = false;  // the glyphs of the text may fill
  };
  const std::vector<Case> cases = {
      {kAscii, "outtext", "Größe, Hello!", {20, 200, 12, 14, 0}},
      {kAscii, "outtext", "Größe, Hello!", {20, 300, 16, 11, 30}},
      {fonts + "OUTLINE.VEC", "outtext", "Outline", {40, 100, 24, 10, -45}},
      {fonts + "SMALL.VEC", "outtext", "small print", {5, 470, 4, 7, 0}, 13},
      {fonts + "GOTHICGER.VEC", "outtext", "Gothic", {600, 50, 20, 12, 90}},
      {fonts + "ascii.glyphs", "outtext", "from a source", {10, 50, 8, 9, 15}},
      {kAscii, "outtext", "from the pen", {-1, -1, 8, 14, 45}},
      {kAscii, "circtext", "around and around", {320, 240, 8, 11}},
      {fonts + "OUTLINE.VEC", "circtext", "ring", {100, 100, 16, 13}, 13},
      {kAscii, "sintext", "a wave of text", {10, 100, 8, 10, 0, 0}},
      {fonts + "SMALL.VEC", "sintext", "steep", {30, 200, 12, 4, 2, 80}},
      {kAscii, "xouttext", "bold", {20, 300, 16, 15, 10, 1}},
      {fonts + "OUTLINE.VEC", "xouttext", "shadow", {20, 300, 16, 12, 0, 2}},
      {kAscii, "xouttext", "rounded", {20, 300, 16, 9, -20, 3}},
      {fonts + "SMALL.VEC", "xouttext", "random", {20, 100, 12, 9, 0, 4}},
      {kAscii, "xouttext", "rounded at the edge", {-2, 0, 24, 9, 180, 3}},
      {kAscii, "outtext", "too big", {10, 10, 300, 15, 0}},
      {kAscii, "xouttext", "no such effect", {10, 10, 8, 15, 0, 300}},
      {filling, "outtext", "BAB", {100, 100, 8, 15, 0}, 12, true},
      {filling, "xouttext", "AB", {100, 100, 8, 15, 20, 2}, 12, true},
      {filling, "outtext", "BB", {100, 100, 8, 15, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font + " " + c.routine + " \"" + c.text + "\"");
    std::string outcome[2];
    std::vector<std::string> files[2];
    for (int pixels = 0; pixels < 2; ++pixels) {
      RunConsole console;
      StrokeLog log;
      WorkBudget budget;
      Machine m(runConfig(console, &log, &budget));
      const TextResult result = setText(m, console,
                                        {.font = c.font,
                                         .routine = c.routine,
                                         .text = c.text,
                                         .numbers = c.numbers,
                                         .mode = c.mode,
                                         .seed = 7,
                                         .pixels = pixels == 1});
      ASSERT_TRUE(result.called) << (result.error ? errorLine(*result.error) : "");
      EXPECT_EQ(m.screenBuffer().pixels.empty(), pixels == 0 && !c.fills);
      outcome[pixels] = (result.error ? errorLine(*result.error) : "done") + " pen " +
                        std::to_string(result.pen[0]) + "," + std::to_string(result.pen[1]) +
                        " exit " + std::to_string(result.exitCode) + " " + result.console;
      for (const int16_t value : result.args) outcome[pixels] += " " + std::to_string(value);
      for (const std::string& warning : result.warnings) outcome[pixels] += "\n" + warning;
      files[pixels] = vectorFiles(m, log);
    }
    EXPECT_EQ(outcome[0], outcome[1]);
    ASSERT_EQ(files[0].size(), files[1].size());
    for (size_t i = 0; i < files[0].size(); ++i) EXPECT_TRUE(files[0][i] == files[1][i]) << i;
  }
}

TEST(DrawMacros, ReportsThePenAndWhereAMacroStopped) {
  struct Case {
    DrawRequest request;
    std::array<int, 2> pen;
    int error;  // 0: none
    std::string place;
  } cases[] = {
      {{.at = {{100, 100}}, .macros = {"S8 U8 R4 D8 BR3"}}, {114, 100}, 0, ""},
      {{.macros = {"R10"}}, {330, 240}, 0, ""},
      {{.mode = 13, .macros = {"R10"}}, {170, 100}, 0, ""},
      {{.at = {{10, 10}}, .macros = {"R5", "U8 Q3"}}, {15, 2}, 5, " (macro 2 \"U8 Q3\", byte 4)"},
  };
  for (const Case& c : cases) {
    Machine m({.workLimit = kToolWorkLimit});
    const DrawResult result = drawMacros(m, c.request);
    EXPECT_TRUE(result.screen);
    EXPECT_EQ(result.pen, c.pen) << c.request.macros.back();
    EXPECT_EQ(result.error ? result.error->number : 0, c.error) << c.request.macros.back();
    EXPECT_EQ(result.place, c.place) << c.request.macros.back();
    EXPECT_EQ(result.failedMacro, c.error ? c.request.macros.size() : 0);
  }
}

}  // namespace
}  // namespace vecfont::runs
