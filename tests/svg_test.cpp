// SVG pictures of the screen: their numbers, their structure, and, rasterised with rsvg-convert
// at the screen's own size, the same picture as the screen within one pixel.
#include <gtest/gtest.h>

#include <png.h>
#include <cctype>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo_support.h"
#include "svg_compare.h"
#include "vecfont/services/screen_image.h"
#include "vecfont/services/strokes.h"
#include "vecfont/toolbox/vecfont.h"
#include "vecfont/writers/svg.h"

namespace vecfont {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using namespace svgtest;

TEST(SvgNumber, IsTheExactDecimalOfSixteenthsOfAPixel) {
  const std::vector<std::pair<int32_t, const char*>> cases = {
      {0, "0"},
      {256, "1"},
      {128, "0.5"},
      {-128, "-0.5"},
      {1, "0.00390625"},
      {-1, "-0.00390625"},
      {(100 << 8) + 64, "100.25"},
      {255, "0.99609375"},
      {-(3 << 8) - 1, "-3.00390625"},
      {32767 * 256 + 255, "32767.99609375"},
      {-32768 * 256, "-32768"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(svgNumber(value), text) << value;
}

Picture screenPicture(const Machine& m) {
  IndexedImage indexed;
  renderScreen(m, indexed);
  const RgbImage rgb = toRgb(indexed);
  return {rgb.width, rgb.height, rgb.rgb};
}

// Checks the machine's current screen against its SVG.
void expectSvgMatches(const Machine& m, const StrokeLog& log, const fs::path& dir,
                      const std::string& stem) {
  const Picture screen = screenPicture(m);
  const Picture vector = rasterise(screenSvg(m, log), screen.width, screen.height, dir, stem);
  ASSERT_FALSE(vector.rgb.empty()) << "rsvg-convert could not read " << stem << ".svg";
  EXPECT_EQ(disagreement(screen, vector), "") << "look at " << (dir / stem).string() << ".svg";
}

// The comparison itself: a line one pixel off passes; two pixels off, a missing dot, a stray
// dot, a wrong colour or a missing fill do not.
// The comparison itself: a line one pixel off passes; two pixels off, a missing dot, a stray
// dot, a wrong colour or a missing fill do not.
TEST(SvgPicture, TheComparisonSeesWhatIsWrong) {
  constexpr int kW = 20, kH = 20;
  auto blank = [] { return Picture{kW, kH, std::vector<uint8_t>(kW * kH * 3, 0)}; };
  auto set = [](Picture& p, int x, int y, uint8_t r, uint8_t g = 255, uint8_t b = 255) {
    uint8_t* q = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
    q[0] = r, q[1] = g, q[2] = b;
  };
  // A white line, a dot, and a red dot below the line.
  auto drawing = [&](int dy) {
    Picture p = blank();
    for (int x = 3; x < 15; ++x) set(p, x, 8 + dy, 255);
    set(p, 17, 2 + dy, 255);
    set(p, 10, 12 + dy, 255, 0, 0);
    return p;
  };
  const Picture screen = drawing(0);
  struct Case {
    const char* name;
    std::function<void(Picture&)> change;
    bool agrees;
  };
  const std::vector<Case> cases = {
      {"the same", [](Picture&) {}, true},
      {"one row lower", [&](Picture& p) { p = drawing(1); }, true},
      {"two rows lower", [&](Picture& p) { p = drawing(2); }, false},
      {"the dot missing", [&](Picture& p) { set(p, 17, 2, 0, 0, 0); }, false},
      {"a stray dot", [&](Picture& p) { set(p, 5, 15, 255); }, false},
      {"a pixel in another colour", [&](Picture& p) { set(p, 6, 8, 0, 255, 0); }, false},
      {"the red dot white", [&](Picture& p) { set(p, 10, 12, 255); }, false},
      {"a pixel missing in a line", [&](Picture& p) { set(p, 6, 8, 0, 0, 0); }, true},
      {"three pixels missing in a line",
       [&](Picture& p) {
         for (int x = 6; x < 9; ++x) set(p, x, 8, 0, 0, 0);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture vector = screen;
    c.change(vector);
    EXPECT_EQ(disagreement(screen, vector).empty(), c.agrees) << disagreement(screen, vector);
  }
  // A filled area: its pixels must be there in the vector picture.
  Picture filled = blank();
  for (int y = 5; y < 12; ++y)
    for (int x = 5; x < 12; ++x) set(filled, x, y, 0, 0, 170);
  EXPECT_NE(disagreement(filled, blank()), "");
}

TEST(SvgPicture, ShowsViewportsWithAClipPathAndTallPixelsAt4To3) {
  StrokeLog log;
  Machine m({.strokeLog = &log});
  m.screen(13);
  m.view(10, 10, 100, 80, 1, 4);
  m.draw("C14 TA30 S20 R20 U20");
  SvgOptions inPixels;
  inPixels.millimetresPerPixel = 0;
  const std::string svg = screenSvg(m, log, inPixels);
  EXPECT_NE(svg.find("width=\"320\" height=\"240\" viewBox=\"0 0 320 200\""), std::string::npos);
  EXPECT_NE(svg.find("<clipPath id=\"c"), std::string::npos);
  EXPECT_NE(svg.find("<rect x=\"10\" y=\"10\" width=\"91\" height=\"71\"/></clipPath>"),
            std::string::npos);
  EXPECT_NE(svg.find("stroke-linecap=\"round\" stroke-linejoin=\"round\""), std::string::npos);
  SvgOptions cropped = inPixels;
  cropped.crop = {5, 6, 104, 55};
  EXPECT_NE(screenSvg(m, log, cropped).find("width=\"100\" height=\"60\" viewBox=\"5 6 100 50\""),
            std::string::npos);
  cropped.millimetresPerPixel = 0.5;
  EXPECT_NE(
      screenSvg(m, log, cropped).find("width=\"50mm\" height=\"30mm\" viewBox=\"5 6 100 50\""),
      std::string::npos);
}

// On paper the screen has the plotter files' size: millimetres, the viewBox still in pixels.
TEST(SvgPicture, SizesInMillimetresTallPixelsIncluded) {
  struct Case {
    int mode;
    const char* want;
  };
  const Case cases[] = {
      {12, "width=\"160mm\" height=\"120mm\" viewBox=\"0 0 640 480\""},
      {13, "width=\"80mm\" height=\"60mm\" viewBox=\"0 0 320 200\""},
  };
  for (const Case& c : cases) {
    StrokeLog log;
    Machine m({.strokeLog = &log});
    m.screen(c.mode);
    m.draw("C14 BM10,10 R20");
    const std::string svg = screenSvg(m, log);
    EXPECT_NE(svg.find(c.want), std::string::npos) << svg.substr(0, 300);
  }
}

// What lies beyond the screen is cut off a pixel past its edge: it never shows, and the
// document holds no geometry far off its page.
TEST(SvgPicture, LinesAreCutJustBeyondThePage) {
  StrokeLog log;
  Machine m({.strokeLog = &log});
  m.screen(12);
  m.draw("BM600,400 C13 R100 D100 BM-50,-50 C14 R10");
  const std::string svg = screenSvg(m, log);
  const size_t d = svg.find(" d=\"M");
  ASSERT_NE(d, std::string::npos) << svg;
  const std::string path = svg.substr(d + 4, svg.find('"', d + 4) - d - 4);
  std::string spaced = path;
  for (char& c : spaced)
    if (std::isalpha(static_cast<unsigned char>(c))) c = ' ';
  std::istringstream in(spaced);
  std::vector<double> numbers;
  for (double v; in >> v;) numbers.push_back(v);
  ASSERT_GE(numbers.size(), 4u) << path;
  for (size_t i = 0; i + 1 < numbers.size(); i += 2) {
    EXPECT_LE(numbers[i], 642) << path;
    EXPECT_LE(numbers[i + 1], 482) << path;
  }
  EXPECT_NE(path.find("M600.5 400.5L"), std::string::npos) << path;
  EXPECT_EQ(svg.find("#ffff55"), std::string::npos) << "the line wholly off the page is gone";
}

// The layers of a screen SVG in document order: each one's id, its label, and every colour
// its strokes and fills are painted in.
struct Layer {
  std::string id, label;
  std::set<std::string> colours;
};
std::vector<Layer> layersOf(const std::string& svg) {
  const std::string start = "<g inkscape:groupmode=\"layer\" id=\"";
  std::vector<Layer> out;
  for (size_t at = svg.find(start); at != std::string::npos;) {
    const size_t next = svg.find(start, at + 1);
    const std::string part = svg.substr(at, next == std::string::npos ? next : next - at);
    Layer layer;
    const size_t id = start.size();
    layer.id = part.substr(id, part.find('"', id) - id);
    const size_t label = part.find("inkscape:label=\"") + 16;
    layer.label = part.substr(label, part.find('"', label) - label);
    for (const char* attribute : {" stroke=\"#", " fill=\"#"})
      for (size_t c = part.find(attribute); c != std::string::npos; c = part.find(attribute, c + 1))
        layer.colours.insert(part.substr(part.find('#', c), 7));
    out.push_back(layer);
    at = next;
  }
  return out;
}

// One layer a colour, labelled as the plotter drawings are ("PEN #rrggbb", pens numbered by
// the colour's first use), holding only that colour's lines, fills and text; a colour that
// comes back after another gets a new layer of the same pen, so it still paints over it.
// Console text: the cells' background in its colour's layer, the characters in theirs.
TEST(SvgPicture, OneLayerAColourInDrawingOrder) {
  struct Case {
    const char* name;
    int mode;
    std::function<void(Machine&)> draw;
    std::vector<std::pair<const char*, const char*>> layers;  // id, label
  };
  const std::vector<Case> cases = {
      {"two colours",
       12,
       [](Machine& m) { m.draw("C14 R20 BM320,240 C2 R10"); },
       {{"pen1", "1 #ffff55"}, {"pen2", "2 #00aa00"}}},
      {"a colour comes back over another",
       12,
       [](Machine& m) { m.draw("C14 BM100,100 R40 C2 BM100,100 R20 C14 BM100,100 R10"); },
       {{"pen1", "1 #ffff55"}, {"pen2", "2 #00aa00"}, {"pen1.2", "1 #ffff55"}}},
      {"a viewport's lines and a filled box",
       12,
       [](Machine& m) {
         m.view(10, 10, 100, 80, -1, -1);
         m.draw("C12 BM5,5 R200");
         m.view();
         m.line(200, 200, 260, 240, 1, LineStyle::FilledBox);
         m.draw("C12 BM0,300 R50");
       },
       {{"pen1", "1 #ff5555"}, {"pen2", "2 #0000aa"}, {"pen1.2", "1 #ff5555"}}},
      {"nothing drawn", 12, [](Machine&) {}, {}},
      {"console text over a line",
       12,
       [](Machine& m) {
         m.draw("C10 BM20,20 R100");
         m.print("Hallo");
       },
       {{"pen1", "1 #55ff55"}, {"pen2", "2 #000000"}, {"pen3", "3 #ffffff"}}},
      {"the text screen: each row's cells, then its characters",
       0,
       [](Machine& m) { m.print("Hallo"); },
       {{"pen1", "1 #000000"}, {"pen2", "2 #aaaaaa"}, {"pen1.2", "1 #000000"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StrokeLog log;
    Machine m({.strokeLog = &log});
    m.screen(c.mode);
    c.draw(m);
    const std::string svg = screenSvg(m, log);
    EXPECT_NE(svg.find("xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\""),
              std::string::npos);
    const std::vector<Layer> layers = layersOf(svg);
    ASSERT_EQ(layers.size(), c.layers.size()) << svg;
    for (size_t i = 0; i < layers.size(); ++i) {
      EXPECT_EQ(layers[i].id, c.layers[i].first) << svg;
      EXPECT_EQ(layers[i].label, c.layers[i].second) << svg;
      EXPECT_EQ(layers[i].colours, std::set<std::string>{layers[i].label.substr(2)}) << svg;
    }
    // The paper of a graphics screen (its colour 0) lies under every layer.
    if (c.mode) {
      EXPECT_LT(svg.find("fill=\"#000000\""), svg.find("inkscape:groupmode")) << svg;
    }
  }
}

// The layered picture of a two-colour drawing reads in xmllint and draws in librsvg as the
// screen's picture.
TEST(SvgPicture, LayeredTwoColourDrawingMatchesItsPicture) {
  if (!haveRsvg()) GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin)";
  TempDir dir("svg-layers");
  const std::vector<std::string> macros = {"C14 R20 BM320,240 C2 R10",
                                           "C14 BM100,100 R40 C2 BM100,100 R20 C14 BM100,100 R10"};
  for (size_t i = 0; i < macros.size(); ++i) {
    SCOPED_TRACE(macros[i]);
    StrokeLog log;
    Machine m({.strokeLog = &log});
    m.screen(12);
    m.draw(macros[i]);
    expectSvgMatches(m, log, dir.path(), "layers-" + std::to_string(i));
    if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
      const std::string lint = "xmllint --noout '" +
                               (dir.path() / ("layers-" + std::to_string(i) + ".svg")).string() +
                               "'";
      EXPECT_EQ(std::system(lint.c_str()), 0) << lint;
    }
  }
}

// A back end that keeps every key-wait screen's SVG and picture.
class SvgAtEveryWait : public ScriptedKeys {
 public:
  SvgAtEveryWait(std::string keys, const StrokeLog& log) : ScriptedKeys(keys, true), log_(log) {}
  uint8_t readKey(const Machine& machine) override {
    svgs.push_back(screenSvg(machine, log_));
    screens.push_back(screenPicture(machine));
    return ScriptedKeys::readKey(machine);
  }
  std::vector<std::string> svgs;
  std::vector<Picture> screens;

 private:
  const StrokeLog& log_;
};

TEST(SvgPicture, EveryDemonstrationPageMatchesItsPicture) {
  if (!haveRsvg()) GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin)";
  TempDir dir("svg-demo");
  StrokeLog log;
  SvgAtEveryWait keys(std::string(demo::kKeyWaits, ' '), log);
  Machine m({.directory = demo::demotest::fontsDir(), .backend = &keys, .strokeLog = &log});
  ASSERT_EQ(demo::run(m), 0);
  ASSERT_EQ(keys.svgs.size(), static_cast<size_t>(demo::kKeyWaits));
  for (size_t i = 0; i < keys.svgs.size(); ++i) {
    const std::string stem = (i < 9 ? "0" : "") + std::to_string(i + 1);
    SCOPED_TRACE("page " + stem);
    const Picture& screen = keys.screens[i];
    const Picture vector = rasterise(keys.svgs[i], screen.width, screen.height, dir.path(), stem);
    ASSERT_FALSE(vector.rgb.empty());
    EXPECT_EQ(disagreement(screen, vector), "");
  }
  // The text screen at the end, from its cells.
  expectSvgMatches(m, log, dir.path(), "end");
}

// The text screen comes from its cells, in the console font, as the PNG shows it; console
// text in a graphics mode is drawn from the log's cells, through a scroll.
TEST(SvgPicture, ConsoleTextMatchesItsPicture) {
  if (!haveRsvg()) GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin)";
  TempDir dir("svg-console");
  for (int mode : {0, 12, 13}) {
    SCOPED_TRACE(mode);
    StrokeLog log;
    Machine m({.strokeLog = &log});
    m.screen(mode);
    if (mode) m.draw("C10 BM20,20 F150");
    for (int i = 0; i < 32; ++i) m.print("Zeile " + std::to_string(i) + ": \x84\x94\x81 \xdb\xb1");
    expectSvgMatches(m, log, dir.path(), "console-" + std::to_string(mode));
  }
}

TEST(SvgPicture, TurnedAndBentTextMatchesItsPicture) {
  if (!haveRsvg()) GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin)";
  TempDir dir("svg-text");
  struct Case {
    const char* name;
    int mode;
    std::function<void(Toolbox&)> draw;
  };
  const std::vector<Case> cases = {
      {"turned by many angles", 12,
       [](Toolbox& tb) {
         for (int angle : {0, 17, 45, 90, 137, 200, 271, 333})
           OUTTEXT(tb, "Größe 42", 320, 240, 9, 1 + angle % 15, angle);
       }},
      {"small sizes, fractions of a pixel", 12,
       [](Toolbox& tb) {
         for (int size = 1; size <= 6; ++size)
           OUTTEXT(tb, "The quick brown fox", 10, 40 + size * 50, size, 14, 7 * size);
       }},
      {"around a circle and along a wave", 12,
       [](Toolbox& tb) {
         CIRCTEXT(tb, "rund um den Kreis herum", 320, 240, 8, 10);
         SINTEXT(tb, "Wellen und Wellen", 40, 420, 8, 12, 0, 0);
       }},
      {"the effects", 12,
       [](Toolbox& tb) {
         for (int effect = 1; effect <= 4; ++effect)
           XOUTTEXT(tb, "Effekt", 40, 80 * effect, 10, 11, 10 * effect, effect);
       }},
      {"mode 13, tall pixels", 13,
       [](Toolbox& tb) {
         for (int angle : {0, 30, 60, 90, 150}) OUTTEXT(tb, "Turn", 160, 100, 5, 40 + angle, angle);
         CIRCTEXT(tb, "circle of letters", 160, 100, 4, 14);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StrokeLog log;
    Machine m({.directory = demo::demotest::fontsDir(), .strokeLog = &log});
    Toolbox tb(m);
    LOADFONT(tb, "ASCII.VEC");
    m.screen(c.mode);
    c.draw(tb);
    expectSvgMatches(m, log, dir.path(), std::string("text-") + std::to_string(c.mode));
  }
}

}  // namespace
}  // namespace vecfont
