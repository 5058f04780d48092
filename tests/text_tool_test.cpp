// `vecfont text`: its command line, the cropped picture with its colours, lines and alignment,
// standard output, the warnings, and fonts that cannot be read.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/toolbox_fixture.h"

namespace vecfont {
namespace {

using testing::TempDir;
using ToolRun = testing::ProgramRun;
namespace fs = std::filesystem;

// Runs `vecfont text ARGS` in `dir` (args already quoted for the shell).
ToolRun text(const TempDir& dir, const std::string& args) {
  // The string reaches a shell, so cases can quote arguments and use $(printf ...) to pass bytes
  // such as a line end. Relative names like a.png are resolved in `dir`, where the tests then look
  // for them.
  return testing::runTool("text " + args, dir.path());
}

// Pixels lie row by row from the top, four bytes each (red, green, blue, alpha) with no padding.
// At width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
struct Rgba {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
  const uint8_t* at(int x, int y) const { return &bytes[(static_cast<size_t>(y) * width + x) * 4]; }
  // Judged by alpha alone: on an opaque background each pixel would count as ink, so the tests
  // that call columns() leave the background transparent.
  bool ink(int x, int y) const { return at(x, y)[3] != 0; }
  // The box of the opaque pixels in rows top..bottom: left, right; -1, -1 when none.
  std::pair<int, int> columns(int top, int bottom) const {
    int left = -1, right = -1;
    for (int y = top; y <= bottom; ++y)
      for (int x = 0; x < width; ++x)
        if (ink(x, y)) {
          // The -1 start means "nothing found yet" and can't be mistaken for a column. Ink at x 5
          // in one row and x 3 in the next gives left 5, then 3, while right stays 5.
          if (left < 0 || x < left) left = x;
          right = std::max(right, x);
        }
    return {left, right};
  }
};

Rgba readRgba(const fs::path& path) {
  Rgba out;
  png_image image;
  // libpng's simplified API wants the structure zeroed and its version set before reading begins.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    // ADD_FAILURE doesn't leave the function, and the fatal ASSERT macros can't be used where a
    // value is returned, so the caller gets a picture of 0 x 0 without bytes.
    return out;
  }
  // Has to stand between begin and finish: it makes libpng convert whatever the file holds to
  // RGBA, and PNG_IMAGE_SIZE below computes the buffer size from this format.
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.bytes.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for tightly packed rows from the top, the layout at() counts on.
  if (!png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr))
    ADD_FAILURE() << image.message;
  return out;
}

// One folder serves all cases, so a picture written by one bad command line would also fail the
// cases after it.
TEST(TextTool, BadCommandLinesExitTwoNamingTheCulprit) {
  TempDir dir("text");
  struct Case {
    std::string args, culprit;
  };
  // `culprit` is a part of the expected message, enough to show which option is blamed. No a.txt
  // exists here, so the --file and --batch rows also require that the options are judged before
  // the file is opened. The printf row passes a raw byte 1, which the message must show as the
  // four characters \x01.
  const Case cases[] = {
      {"--size 300 -o a.png Hi", "--size: '300'"},
      {"--size 0 -o a.png Hi", "--size: '0'"},
      {"--size 1x -o a.png Hi", "--size: '1x'"},
      {"--angle 400 -o a.png Hi", "--angle: '400'"},
      {"--effect 5 -o a.png Hi", "--effect: '5'"},
      {"--colour 16 -o a.png Hi", "--colour: '16'"},
      {"--colour '#12345' -o a.png Hi", "--colour: '#12345'"},
      {"--background reddish -o a.png Hi", "--background: 'reddish'"},
      {"--height 0 -o a.png Hi", "--height: '0' is out of range"},
      {"--height nan -o a.png Hi", "--height: 'nan' is not a"},
      {"--height 1e3mm -o a.png Hi", "--height: '1e3mm' is not a length"},
      {"--height 12furlongs -o a.png Hi", "--height: '12furlongs'"},
      {"--height 20m -o a.png Hi", "--height: '20m'"},
      {"--height 11m -o a.png Hi", "--height: '11m'"},
      {"--height 48px --size 4 -o a.png Hi", "--height and --size"},
      {"--width -1mm -o a.png Hi", "--width: '-1mm' is out of range"},
      {"--width inf -o a.png Hi", "--width: 'inf' is not a"},
      {"--dpi 0 -o a.png Hi", "--dpi: '0'"},
      {"--dpi nan -o a.png Hi", "--dpi: 'nan'"},
      {"--line-spacing 0 -o a.png Hi", "--line-spacing: '0'"},
      {"--line-spacing -inf -o a.png Hi", "--line-spacing: '-inf'"},
      {"--letter-spacing 2km -o a.png Hi", "--letter-spacing: '2km'"},
      {"--stroke-width 0 -o a.png Hi", "--stroke-width: '0' is out of range"},
      {"--stroke-width 5mm --height 5mm -o a.png Hi", "--stroke-width: '5mm' is not less"},
      {"--margin 2000mm -o a.png Hi", "--margin: '2000mm' is out of range"},
      {"--effect 1 -o a.png Hi", "--effect: only with --pixels"},
      {"--pixels --width 8mm -o a.png Hi", "--width: not with --pixels"},
      {"--pixels --justify -o a.hpgl Hi", "--justify: not with --pixels"},
      {"--scale 0.5 -o a.hpgl Hi", "--scale: only with --pixels"},
      {"--pixels -o a.pdf Hi", "-o: a PDF is drawn from the typeset text"},
      {"--file a.txt -o a.png Hi", "--file: give no TEXT with it"},
      {"--batch a.txt -o a.png", "-o: 'a.png' has neither {n} nor {text}"},
      {"--batch a.txt -o '{n}.png' Hi", "--batch: the texts are its lines"},
      {"--colour \"$(printf 'x\\001')\" -o a.png Hi", "--colour: 'x\\x01' is not a colour"},
      {"--margin -1 -o a.png Hi", "--margin: '-1'"},
      {"--align middle -o a.png Hi", "--align: 'middle'"},
      {"Hi", "-o FILE is required"},
      {"-o a.jpg Hi", "-o: cannot tell the format of 'a.jpg'"},
      {"-o a.png", "no TEXT given"},
  };
  for (const Case& c : cases) {
    const ToolRun run = text(dir, c.args);
    EXPECT_EQ(run.exitCode, 2) << c.args;
    EXPECT_NE(run.err.find(c.culprit), std::string::npos) << c.args << "\n" << run.err;
    // The first line end must be the last byte. With empty output both sides would be npos and
    // agree; it is the search for the culprit above that fails then.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_FALSE(fs::exists(dir.path() / "a.png")) << c.args;
  }
}

TEST(TextTool, FontsThatCannotBeReadAreNamedAndLeftAlone) {
  TempDir dir("text");
  std::ofstream(dir.path() / "EMPTY.VEC").close();
  struct Case {
    std::string font, message;
  };
  // Names with a folder or an extension are reported as files, the bare NOFONT as a font looked up
  // by name. Its expected text stops before the second folder, so the test doesn't depend on where
  // that is.
  const Case cases[] = {
      {"EMPTY.VEC", "EMPTY.VEC: the file is empty"},
      {"./GONE.VEC", "./GONE.VEC: no such file"},
      {"/no/such/F.VEC", "/no/such/F.VEC: a folder on its path does not exist"},
      {"NOFONT", "NOFONT: no such font in the current folder or in "},
  };
  for (const Case& c : cases) {
    // Exit code 3 sets an unreadable font apart from a bad command line, which gives 2.
    const ToolRun run = text(dir, "--font '" + c.font + "' -o a.png Hi");
    EXPECT_EQ(run.exitCode, 3) << c.font;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_TRUE(fs::exists(dir.path() / "EMPTY.VEC"));  // never deleted
  EXPECT_FALSE(fs::exists(dir.path() / "NOFONT"));    // never created
  EXPECT_FALSE(fs::exists(dir.path() / "GONE.VEC"));
  EXPECT_FALSE(fs::exists(dir.path() / "a.png"));
}

TEST(TextTool, ATextBeyondThePensRangeIsAnErrorThatSaysSo) {
  TempDir dir("text");
  // With a signed 16-bit range ending at 32767, 200 letters overflow once each moves the pen 164
  // pixels: 200 * 164 = 32800.
  const ToolRun run = text(dir, "--pixels --size 255 -o a.png " + std::string(200, 'W'));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("error 6: Overflow (the pen leaves its 16-bit range"), std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir.path() / "a.png"));
}

TEST(TextTool, FontsByShippedNameByFileOrAsSource) {
  TempDir dir("text");
  const char* fontArgs[] = {"small", "SMALL.VEC", "'" VECFONT_SOURCE_DIR "/fonts/SMALL.VEC'",
                            "'" VECFONT_SOURCE_DIR "/fonts/small.glyphs'"};
  std::vector<uint8_t> first;
  for (const char* font : fontArgs) {
    const ToolRun run = text(dir, std::string("--font ") + font + " -o a.png 'Small'");
    ASSERT_EQ(run.exitCode, 0) << font << "\n" << run.err;
    const Rgba p = readRgba(dir.path() / "a.png");
    // The first spelling of the font sets the reference picture, and the other three must match it
    // byte for byte.
    if (first.empty()) first = p.bytes;
    EXPECT_EQ(p.bytes, first) << font;
  }
  const ToolRun outline = text(dir, "--font outline -o b.png 'Small'");
  ASSERT_EQ(outline.exitCode, 0);
  // Without this difference the loop above would also pass if --font were ignored.
  EXPECT_NE(readRgba(dir.path() / "b.png").bytes, first);
  // The empty braces are the end iterator, so this counts the folder's entries. a.png is
  // overwritten by each run and counts once; a font built from its source must leave no file here.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2);  // a.png and b.png
}

TEST(TextTool, CropsToTheInkPlusTheMarginOnATransparentBackground) {
  TempDir dir("text");
  for (int margin : {0, 2, 7}) {
    const ToolRun run =
        text(dir, "--pixels --margin " + std::to_string(margin) + " -o a.png 'Hello'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Rgba p = readRgba(dir.path() / "a.png");
    ASSERT_GT(p.width, 2 * margin);
    // The ink touches the inner edges of the margin, which is see-through.
    auto [left, right] = p.columns(0, p.height - 1);
    // For example, margin 7 and width 50 require ink from column 7 to column 42.
    EXPECT_EQ(left, margin);
    EXPECT_EQ(right, p.width - 1 - margin);
    int top = -1, bottom = -1;
    for (int y = 0; y < p.height; ++y)
      if (p.columns(y, y).first >= 0) {
        // A row has ink when columns() over that single row finds a left edge; the first such row
        // is the top, the latest one the bottom.
        if (top < 0) top = y;
        bottom = y;
      }
    EXPECT_EQ(top, margin);
    EXPECT_EQ(bottom, p.height - 1 - margin);
    // At margin 0 the corner may itself be ink, so the pixel is then compared with itself and the
    // check says nothing.
    EXPECT_EQ(p.at(0, 0)[3], margin ? 0 : p.at(0, 0)[3]);
    // Black by default, so that it shows on a white page.
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (p.ink(x, y)) {
          // The comparison includes alpha, so a half-transparent edge pixel would fail: --pixels
          // output has no smoothing.
          ASSERT_EQ(std::memcmp(p.at(x, y), "\x00\x00\x00\xff", 4), 0);
        }
  }
}

TEST(TextTool, ColoursAsPaletteIndexOrHexAndABackground) {
  TempDir dir("text");
  struct Case {
    std::string args;
    std::array<int, 4> ink, background;
  };
  // Hex digits go in pairs: #102030 is 16, 32, 48. The rows also cover the spelling --color and a
  // colour name in mixed case, and show that navy (blue 128) differs from palette index 1 (blue
  // 170).
  const Case cases[] = {
      {"--colour 14", {255, 255, 85, 255}, {0, 0, 0, 0}},
      {"--colour '#102030'", {16, 32, 48, 255}, {0, 0, 0, 0}},
      {"--colour 0 --background 15", {0, 0, 0, 255}, {255, 255, 255, 255}},
      {"--color 1 --background '#ff8000'", {0, 0, 170, 255}, {255, 128, 0, 255}},
      {"--colour navy --background White", {0, 0, 128, 255}, {255, 255, 255, 255}},
      {"--colour white", {255, 255, 255, 255}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const ToolRun run = text(dir, "--pixels " + c.args + " -o a.png 'I'");
    ASSERT_EQ(run.exitCode, 0) << c.args << run.err;
    const Rgba p = readRgba(dir.path() / "a.png");
    // Widened to int so that the pixel compares directly with the table and a failure prints
    // numbers, not characters.
    auto pixel = [&](int x, int y) {
      const uint8_t* q = p.at(x, y);
      return std::array<int, 4>{q[0], q[1], q[2], q[3]};
    };
    EXPECT_EQ(pixel(0, 0), c.background) << c.args;  // within the margin
    bool inked = false;
    for (int y = 2; y < p.height - 2; ++y)
      for (int x = 2; x < p.width - 2; ++x)
        if (pixel(x, y) != c.background) {
          EXPECT_EQ(pixel(x, y), c.ink) << c.args;
          inked = true;
        }
    // A blank picture would pass the loop above, as it has no pixel that differs from the
    // background.
    EXPECT_TRUE(inked) << c.args;
  }
}

TEST(TextTool, LinesGoDownByTheLineHeightAndAlign) {
  TempDir dir("text");
  // The standard font covers glyph rows 0 to 10; with a gap of two, a line is 13 units, 52
  // pixels at size 16.
  ASSERT_EQ(text(dir, "--pixels --margin 0 -o one.png 'I'").exitCode, 0);
  ASSERT_EQ(text(dir, "--pixels --margin 0 -o two.png 'I' 'I'").exitCode, 0);
  ASSERT_EQ(text(dir, "--pixels --margin 0 -o split.png \"$(printf 'I\\nI')\"").exitCode, 0);
  const Rgba one = readRgba(dir.path() / "one.png"), two = readRgba(dir.path() / "two.png");
  EXPECT_EQ(two.height - one.height, 52);
  EXPECT_EQ(two.width, one.width);
  EXPECT_EQ(readRgba(dir.path() / "split.png").bytes, two.bytes);  // a line end splits a TEXT

  struct Case {
    const char* align;
    bool sameLeft, sameRight;
  };
  for (const Case& c :
       {Case{"left", true, false}, Case{"right", false, true}, Case{"centre", false, false}}) {
    ASSERT_EQ(
        text(dir, std::string("--pixels --align ") + c.align + " -o al.png IIIIII I").exitCode, 0);
    const Rgba p = readRgba(dir.path() / "al.png");
    // Both lines have the same ink height and margin, so half the height falls in the gap between
    // them and each half holds one line.
    const auto top = p.columns(0, p.height / 2 - 1), bottom = p.columns(p.height / 2, p.height - 1);
    EXPECT_EQ(top.first == bottom.first, c.sameLeft) << c.align;
    EXPECT_EQ(top.second == bottom.second, c.sameRight) << c.align;
    if (std::string(c.align) == "centre") {  // the short line in the middle of the long one
      // Left plus right is twice a line's middle, so a difference of 2 allows the middles to lie
      // one pixel apart. Edges 2 and 61 against 30 and 32 give 63 - 62 = 1.
      EXPECT_LE(std::abs((top.first + top.second) - (bottom.first + bottom.second)), 2);
    }
  }
}

TEST(TextTool, WritesToStandardOutputAndTakesOptionsAfterTheText) {
  TempDir dir("text");
  ASSERT_EQ(text(dir, "-o file.png --angle -30 Hi").exitCode, 0);
  const ToolRun out = text(dir, "Hi -o - --angle -30");  // options after TEXT, -30 a number
  ASSERT_EQ(out.exitCode, 0) << out.err;
  std::ifstream file(dir.path() / "file.png", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), {});
  // Equality of all bytes means that nothing but the picture goes to standard output, and that two
  // runs give identical files.
  EXPECT_EQ(out.out, bytes);
  EXPECT_EQ(out.err, "");
}

TEST(TextTool, WarnsOfCharactersAndCodesItCannotDraw) {
  TempDir dir("text");
  const ToolRun euro = text(dir, "--pixels -o a.png 'Größe €'");
  EXPECT_EQ(euro.exitCode, 0);
  // The whole output is compared, so ö and ß, which code page 437 has, must raise no warning.
  EXPECT_EQ(euro.err, "vecfont text: warning: code page 437 has no '€' (U+20AC); drawn as '?'\n");
  const std::string fixture = (testing::toolboxFixtures() / "steps.VEC").string();
  const ToolRun empty = text(dir, "--pixels --font '" + fixture + "' -o b.png 'VZAZ'");
  EXPECT_EQ(empty.exitCode, 0);
  // Z occurs twice in the text but is reported once.
  EXPECT_EQ(empty.err, "vecfont text: warning: the font leaves code 90 ('Z' (U+005A)) empty\n");
}

// A text of a million lines is refused by its line count before a line is set, where the format
// bounds the drawing, with the exit code the same refusal has after setting; a PDF too long for
// its page is refused after setting instead of being cut by the page.
TEST(TextTool, TooManyLinesForTheFormatAreRefusedBeforeTheyAreSet) {
  TempDir dir("text");
  const auto lines = [](int count) {
    // Line ends stand between the lines, not after the last: lines(3) is "a\na\na".
    std::string text = "a";
    for (int k = 1; k < count; ++k) text += "\na";
    return text;
  };
  std::ofstream(dir.path() / "million.txt", std::ios::binary) << lines(1000000);
  std::ofstream(dir.path() / "tall.txt", std::ios::binary) << lines(510);
  struct Case {
    const char* args;
    const char* file;
    int exitCode;
    const char* said;
  };
  // At 13.7583 mm a line, 5080 mm is passed after some 369 lines, so 510 are too many. Their
  // height is 509 steps, about 7003 mm, plus 6 mm for the last line: 7009.0.
  const Case cases[] = {
      {"--file million.txt -o m.png", "m.png", 1, "1000000 lines of 13.7583 mm would make"},
      {"--file million.txt -o m.pdf", "m.pdf", 1, "more than a PDF page holds (5080 mm a side)"},
      {"--file million.txt -o m.hpgl", "m.hpgl", 4, "the 16-bit coordinates of HPGL reach"},
      {"--file tall.txt -o t.pdf", "t.pdf", 1, "the drawing is 6.0 x 7009.0 mm, more than a PDF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun run = text(dir, c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.path() / c.file));
  }
  // On a page the lines are set and cut by the page.
  const ToolRun paged = text(dir, "--file tall.txt --page A4 -o a4.pdf");
  // The same 510 lines that were refused above succeed once --page fixes the size of the sheet.
  EXPECT_EQ(paged.exitCode, 0) << paged.err;
}

}  // namespace
}  // namespace vecfont
