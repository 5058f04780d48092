// The font workshop's entries: set a text with a toolbox routine, run a macro line, and keep
// one font open for its glyphs to be checked, drawn on a sheet and edited. Each entry draws
// into one of the page's canvases and answers with a JSON document (valid until the next call).
// Files live in the module's memory file system; the page writes them there.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "vecfont/fontkit/fontsource.h"
#include "vecfont/fontkit/glyphcheck.h"
#include "vecfont/fontkit/registry.h"
#include "vecfont/fontkit/svgfont.h"
#include "vecfont/runs/draw_run.h"
#include "vecfont/runs/text_run.h"
#include "vecfont/runs/typeset_run.h"
#include "vecfont/services/cp437.h"
#include "vecfont/services/machine.h"
#include "vecfont/services/strokes.h"
#include "vecfont/services/work_budget.h"
#include "vecfont/toolbox/vecfont.h"
#include "vecfont/typeset/glyph_geometry.h"
#include "vecfont/typeset/typeset.h"
#include "vecfont/writers/drawing_svg.h"
#include "vecfont/writers/file.h"
#include "vecfont/writers/svg.h"
#include "web/canvas_backend.h"

namespace {

using namespace vecfont;
using fontkit::jsonString;

// clang-format off
EM_JS(void, vf_show, (int target, const uint8_t* rgba, int width, int height), {
  Module.vecfontPage.show(target, HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
// clang-format on

// The page's canvases.
enum Target { kTextPicture = 0, kMacroPicture = 1, kSheetPicture = 2 };

void show(Target target, const Machine& machine) {
  static IndexedImage image;
  static std::vector<uint8_t> rgba;
  const web::ScreenPicture size = web::screenRgba(machine, image, rgba);
  vf_show(target, rgba.data(), size.width, size.height);
}

std::string answer;

const char* reply(std::string json) {
  answer = std::move(json);
  return answer.c_str();
}

std::string errorJson(const BasicError& error) {
  return "{\"number\":" + std::to_string(error.number()) +
         ",\"message\":" + jsonString(error.message()) + ",\"where\":" + jsonString(error.where()) +
         ",\"position\":" + std::to_string(error.position()) +
         ",\"detail\":" + jsonString(error.detail()) + "}";
}

// A run's error as the page describes it; number 0 is a font that cannot be read, its message
// the whole line.
std::string errorJson(const std::optional<runs::RunError>& error) {
  if (!error) return "null";
  return "{\"number\":" + std::to_string(error->number) +
         ",\"message\":" + jsonString(error->message) + ",\"where\":" + jsonString(error->where) +
         ",\"position\":" + std::to_string(error->position) +
         ",\"detail\":" + jsonString(error->blamed.empty() ? error->detail : error->blamed) + "}";
}

std::string stringsJson(const std::vector<std::string>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + jsonString(values[i]);
  return out + "]";
}

std::string segmentsJson(const std::vector<Segment>& segments, int ox = 0, int oy = 0) {
  std::string out = "[";
  for (size_t i = 0; i < segments.size(); ++i) {
    const Segment& s = segments[i];
    if (i) out += ',';
    out += "[" + std::to_string(s.x0 - ox) + "," + std::to_string(s.y0 - oy) + "," +
           std::to_string(s.x1 - ox) + "," + std::to_string(s.y1 - oy) + "]";
  }
  return out + "]";
}

template <typename Array>
std::string numbersJson(const Array& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + std::to_string(values[i]);
  return out + "]";
}

// The work one call of the page may do in all: a quarter of a command's, so that the page's
// answers while typing stay within a fraction of a second however costly the font's glyphs.
constexpr uint64_t kCallWork = kCommandWork / 4;

// What ran over a call's budget, as the tools say it; null while nothing did.
std::string overrunJson(const WorkBudget& budget) {
  const std::string text = budget.overrunText(kToolWorkLimit);
  return text.empty() ? "null" : jsonString(text);
}

// The open font of the glyph editor and what the checks say of it; `checked`: the report
// covers the whole font as it is now; `checkOverrun`: what ran over the budget of its check.
fontkit::FontFile font;
fontkit::FontReport report;
bool checked = false;
std::string checkOverrun = "null";

// The checks of one glyph of the open font: a font whose other lines are empty checks in a
// fraction of the time and says the same of that glyph.
fontkit::FontReport checkAlone(int code, WorkBudget& budget) {
  fontkit::FontFile alone;
  alone.name = font.name;
  alone.lines.resize(font.lines.size());
  if (static_cast<size_t>(code) < font.lines.size()) alone.lines[code] = font.lines[code];
  return fontkit::checkFont(alone, std::nullopt, kToolWorkLimit, &budget);
}

// The line `vecfont check` prints for one code of `checks`.
std::string glyphCheckLine(const fontkit::FontReport& checks, int code) {
  fontkit::FontReport one = checks;
  one.glyphs.clear();
  for (const fontkit::GlyphReport& g : checks.glyphs)
    if (g.code == code) one.glyphs.push_back(g);
  const std::string text = fontkit::reportText(one);
  char head[16];
  std::snprintf(head, sizeof head, "%4d ", code);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(head, 0) == 0) return line;
  return {};
}

// The macro in pieces that each end with one move (U D L R E F G H M) and its number, the
// commands before it (B, N, C, S, A, TA, P) in the same piece. Nothing for a macro that holds
// "=" or "X": variable references are bytes that letters cannot be told from.
std::optional<std::vector<std::string_view>> movePieces(std::string_view macro) {
  if (macro.find_first_of("=Xx") != std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> pieces;
  size_t start = 0;
  bool afterMove = false;
  for (size_t i = 0; i < macro.size(); ++i) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(macro[i])));
    if (c < 'A' || c > 'Z') continue;
    if (afterMove) {
      pieces.push_back(macro.substr(start, i - start));
      start = i;
    }
    afterMove = std::string_view("UDLREFGHM").find(c) != std::string_view::npos;
  }
  pieces.push_back(macro.substr(start));
  return pieces;
}

// The pen after each move of the macro, found by running it piece by piece on a machine set
// up as `reference` was before the macro: [x, y, blind] relative to the screen. Nothing when
// the pieces do not end where the whole macro ended (the path would not be the macro's).
std::string penPathJson(std::string_view macro, int mode, bool at, int x, int y, int colour,
                        const GraphicsState& reference) {
  const auto pieces = movePieces(macro);
  if (!pieces) return "null";
  Machine m({.workLimit = kToolWorkLimit});
  std::string out;
  try {
    m.screen(mode);
    if (at) m.pset(x, y, m.point(static_cast<double>(x), static_cast<double>(y)));
    m.draw("C" + std::to_string(colour));
    out = "[[" + std::to_string(m.graphics().penX) + "," + std::to_string(m.graphics().penY) +
          ",false]";
    for (std::string_view piece : *pieces) {
      m.draw(piece);
      const bool blind = piece.find_first_of("Bb") != std::string_view::npos;
      out += ",[" + std::to_string(m.graphics().penX) + "," + std::to_string(m.graphics().penY) +
             (blind ? ",true]" : ",false]");
    }
  } catch (const BasicError&) {
    return "null";
  }
  const GraphicsState& g = m.graphics();
  if (g.penX != reference.penX || g.penY != reference.penY || g.penFracX != reference.penFracX ||
      g.penFracY != reference.penFracY)
    return "null";
  return out + "]";
}

// A number of glyph units as JSON: whole numbers without a fraction.
std::string unitJson(double v) {
  if (v == std::floor(v) && std::fabs(v) < 1e9) return std::to_string(static_cast<long long>(v));
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// Why the mouse editor cannot hold a glyph exactly; empty when it can. The editor writes a
// glyph back as relative moves at the font's own size, so a macro that fills, colours, scales,
// turns or goes to a fixed point of the screen would lose what it says.
std::string notEditable(std::string_view macro, const typeset::GlyphShape& shape) {
  for (size_t i = 0; i < macro.size(); ++i) {
    switch (std::toupper(static_cast<unsigned char>(macro[i]))) {
      case 'P': return "it fills (P)";
      case 'C': return "it sets colours (C)";
      case 'S': return "it scales (S)";
      case 'A':
      case 'T': return "it turns (A, TA)";
      case 'M': {
        size_t j = i + 1;
        while (j < macro.size() && (macro[j] == ' ' || macro[j] == '\t')) ++j;
        if (j == macro.size() || (macro[j] != '+' && macro[j] != '-'))
          return "it goes to a fixed point (M x,y)";
        break;
      }
      default: break;
    }
  }
  auto whole = [](const typeset::GlyphPoint& p) {
    return p.x == std::floor(p.x) && p.y == std::floor(p.y);
  };
  for (const typeset::GlyphStroke& stroke : shape.strokes)
    for (const typeset::GlyphPoint& p : stroke.points)
      if (!whole(p)) return "its points fall between units";
  if (!whole(shape.advance)) return "its end falls between units";
  return {};
}

// The glyph's strokes as the mouse editor takes them: "shape" with its strokes (lists of
// [x, y] in glyph units) and its end, and "fixed": null, or why the editor only shows it.
std::string glyphShapeJson(std::string_view macro) {
  typeset::GlyphShape shape;
  try {
    shape = typeset::readGlyph(macro);
  } catch (const typeset::GlyphError& e) {
    return ",\"shape\":null,\"fixed\":" + jsonString(std::string("it cannot be read: ") + e.what());
  }
  std::string out = ",\"shape\":{\"strokes\":[";
  for (size_t s = 0; s < shape.strokes.size(); ++s) {
    out += s ? ",[" : "[";
    const std::vector<typeset::GlyphPoint>& points = shape.strokes[s].points;
    for (size_t i = 0; i < points.size(); ++i)
      out += (i ? ",[" : "[") + unitJson(points[i].x) + "," + unitJson(points[i].y) + "]";
    out += "]";
  }
  out += "],\"advance\":[" + unitJson(shape.advance.x) + "," + unitJson(shape.advance.y) + "]}";
  const std::string why = notEditable(macro, shape);
  return out + ",\"fixed\":" + (why.empty() ? std::string("null") : jsonString(why));
}

// Calls one toolbox routine as `vecfont render` does (see ws_render). With `svg`, the machine
// keeps a stroke log and the SVG of its screen is put there instead of the picture being shown.
std::string renderCall(const char* fontPath, const char* routine, const char* text,
                       const int32_t* numbers, int mode, int seeded, double seed,
                       std::string* svg) {
  runs::TextRequest request;
  request.font = fontPath;
  request.routine = routine;
  request.text = text;
  for (size_t i = 0; i < kMaxRoutineNumbers; ++i) request.numbers[i] = numbers[i];
  request.mode = mode;
  if (seeded) request.seed = seed;
  runs::RunConsole console;
  StrokeLog strokes;
  WorkBudget budget(kCallWork);
  Machine m(runs::runConfig(console, svg ? &strokes : nullptr, &budget));
  const runs::TextResult result = runs::setText(m, console, request);
  if (svg) {
    // As `vecfont render -o`: the whole screen in the screen's palette.
    const Screen& screen = m.screenBuffer();
    SvgOptions options;
    options.crop = {0, 0, screen.width - 1, screen.height - 1};
    options.palette = &screen.palette;
    *svg = screenSvg(m, strokes, options);
    return {};
  }
  show(kTextPicture, m);
  std::string out = "{\"called\":" + std::string(result.called ? "true" : "false");
  if (result.called)
    out += ",\"args\":" + numbersJson(result.args) + ",\"pen\":" + numbersJson(result.pen);
  out += ",\"error\":" + errorJson(result.error) +
         ",\"exitCode\":" + std::to_string(result.exitCode) +
         ",\"warnings\":" + stringsJson(result.warnings) + ",\"overrun\":" + overrunJson(budget) +
         ",\"console\":" + jsonString(cp437ToUtf8(result.console, true)) + "}";
  return out;
}

// The typeset font of a file, read again only when the file's bytes change (an edited glyph
// is saved to the same file).
const typeset::Font& typesetFont(const std::string& path) {
  static std::string cachedPath, cachedBytes;
  static typeset::Font cached;
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.bad() && path == cachedPath && bytes == cachedBytes) return cached;
  cachedPath.clear();
  cached = typeset::readTypesetFont(path);
  cachedPath = path;
  cachedBytes = std::move(bytes);
  return cached;
}

// A text set as `vecfont text --font FONT --height HEIGHT -o FILE.svg TEXT` sets it (with an
// empty height, at the tool's default size), or why it cannot be.
struct TypesetCall {
  typeset::Typeset set;
  std::string error;
};

TypesetCall typesetCall(const char* fontPath, const char* text, const char* height) {
  TypesetCall call;
  std::optional<double> capHeight;
  if (*height) {
    std::string problem;
    capHeight = typeset::parseLength(height, problem);
    if (!capHeight) {
      call.error = "height: " + problem;
      return call;
    }
    if (!(*capHeight > 0 && *capHeight <= 10000)) {
      call.error =
          "height: '" + std::string(height) + "' is out of range (more than 0 mm to 10000 mm)";
      return call;
    }
  }
  try {
    const typeset::Font& font = typesetFont(fontPath);
    typeset::Style style;
    style.margin = runs::kTextMarginMm;
    style = runs::sizedStyle(font, style, capHeight, runs::kTextSize, std::nullopt);
    call.set = typeset::typesetText(font, text, style);
  } catch (const std::exception& e) {
    call.error = e.what();
  }
  return call;
}

std::string colourJson(const Rgb& c) {
  char hex[10];
  std::snprintf(hex, sizeof hex, "\"#%02x%02x%02x\"", c.r, c.g, c.b);
  return hex;
}

}  // namespace

extern "C" {

// Sets a text in a font at a cap height (a length as `vecfont text --height` takes it: 48px,
// 5mm, 12pt; empty: the tool's default size) as `vecfont text` sets it: {"error": null or why
// not, "width", "height" (the page, mm), "penWidth" (mm), "background": null,
// "lines": [[COLOUR, [x, y, x, y ...]] ...] (whole micrometres, y down), "missing": [CODE
// POINTS]}.
EMSCRIPTEN_KEEPALIVE const char* ws_typeset(const char* fontPath, const char* text,
                                            const char* height) {
  const TypesetCall call = typesetCall(fontPath, text, height);
  if (!call.error.empty()) return reply("{\"error\":" + jsonString(call.error) + "}");
  const Drawing& d = call.set.drawing;
  std::string out =
      "{\"error\":null,\"width\":" + drawingNumber(d.width) +
      ",\"height\":" + drawingNumber(d.height) + ",\"penWidth\":" + drawingNumber(d.penWidth) +
      ",\"background\":" + (d.background ? colourJson(*d.background) : std::string("null")) +
      ",\"lines\":[";
  for (size_t i = 0; i < d.lines.size(); ++i) {
    const Polyline& line = d.lines[i];
    out += (i ? ",[" : "[") + colourJson(line.colour) + ",[";
    // Whole micrometres, far finer than a screen shows, and written as fast as integers are
    // (the shortest exact form of a double costs this build a dozen conversions a number).
    char number[48];
    for (size_t k = 0; k < line.points.size(); ++k) {
      const int length = std::snprintf(number, sizeof number, k ? ",%lld,%lld" : "%lld,%lld",
                                       std::llround(line.points[k].x * 1000),
                                       std::llround(line.points[k].y * 1000));
      out.append(number, static_cast<size_t>(std::max(0, length)));
    }
    out += "]]";
  }
  out += "],\"missing\":[";
  for (size_t i = 0; i < call.set.missing.size(); ++i)
    out += (i ? "," : "") + std::to_string(static_cast<uint32_t>(call.set.missing[i]));
  return reply(out + "]}");
}

// The same text as the SVG document `vecfont text --font FONT --height HEIGHT -o FILE.svg`
// writes; empty when it cannot be set (ws_typeset says why).
EMSCRIPTEN_KEEPALIVE const char* ws_typeset_svg(const char* fontPath, const char* text,
                                                const char* height) {
  const TypesetCall call = typesetCall(fontPath, text, height);
  return reply(call.error.empty() ? drawingSvg(call.set.drawing) : std::string());
}

// Calls one toolbox routine as `vecfont render` does: LOADFONT fontPath, SCREEN mode, then
// the routine with the numbers as its variables. routine: outtext, circtext, sintext or
// xouttext; numbers: seven, those the routine takes first.
EMSCRIPTEN_KEEPALIVE const char* ws_render(const char* fontPath, const char* routine,
                                           const char* text, const int32_t* numbers, int mode,
                                           int seeded, double seed) {
  return reply(renderCall(fontPath, routine, text, numbers, mode, seeded, seed, nullptr));
}

// The same call as ws_render, drawn again with a stroke log: answers the SVG document
// `vecfont render -o FILE.svg` writes for it (the picture on the page is left as it is).
EMSCRIPTEN_KEEPALIVE const char* ws_render_svg(const char* fontPath, const char* routine,
                                               const char* text, const int32_t* numbers, int mode,
                                               int seeded, double seed) {
  std::string svg;
  renderCall(fontPath, routine, text, numbers, mode, seeded, seed, &svg);
  return reply(std::move(svg));
}

// The text routines: [{"name", "help", "numbers": [NAMES]}], in the tool's order.
EMSCRIPTEN_KEEPALIVE const char* ws_routines() {
  std::string out = "[";
  for (const TextRoutineInfo& routine : textRoutines()) {
    out += (out.size() > 1 ? ",{\"name\":" : "{\"name\":") + jsonString(routine.name) +
           ",\"help\":" + jsonString(routine.help) + ",\"numbers\":[";
    for (size_t i = 0; i < routine.numbers.size(); ++i)
      out += (i ? "," : "") + jsonString(routine.numbers[i]);
    out += "]}";
  }
  return reply(out + "]");
}

// Runs a macro as `vecfont draw` does: SCREEN mode, the pen set at (x, y) when `at` is set,
// "C" colour, then the macro. Answers the pen, the error and the lines drawn.
EMSCRIPTEN_KEEPALIVE const char* ws_draw(const char* macro, int mode, int at, int x, int y,
                                         int colour) {
  std::vector<Segment> segments;
  Machine m({.segmentLog = &segments, .workLimit = kToolWorkLimit});  // as `vecfont draw`
  runs::DrawRequest request{.mode = mode, .at = {}, .colour = colour, .macros = {macro}};
  if (at) request.at = {{x, y}};
  const runs::DrawResult result = runs::drawMacros(m, request);
  std::string pen = "null";
  if (result.screen) {
    pen = numbersJson(result.pen);
    show(kMacroPicture, m);
  }
  const std::string path =
      result.error ? "null" : penPathJson(macro, mode, at != 0, x, y, colour, m.graphics());
  return reply("{\"pen\":" + pen + ",\"error\":" + errorJson(result.error) +
               ",\"place\":" + jsonString(result.place) +
               ",\"segments\":" + segmentsJson(segments) + ",\"path\":" + path + "}");
}

// Opens a font for the glyph editor: a .VEC read as LOADFONT reads it, a source, SVG or
// LibreCAD font by its content, compiled to code page 437. `label` is the name the checks and
// the sheet show for it. The whole font is checked only when the sheet or ws_font_check needs
// it, so that opening a font costly to draw answers at once.
// A font that cannot be read leaves the open font as it was.
EMSCRIPTEN_KEEPALIVE const char* ws_font_open(const char* path, const char* label) {
  fontkit::FontFile opened = fontkit::openFontFile(path);
  if (!opened.problem.empty()) return reply("{\"problem\":" + jsonString(opened.problem) + "}");
  font = std::move(opened);
  checked = false;
  report = {};
  checkOverrun = "null";
  font.name = label;
  std::string lines = "[";
  for (size_t i = 0; i < font.lines.size(); ++i)
    lines += (i ? "," : "") + jsonString(font.lines[i]);
  return reply("{\"problem\":null,\"lines\":" + lines + "]}");
}

// Replaces the macro of one code in the open font (lines up to it are added empty). Checks of
// the whole font are kept up to date for that glyph; their summary follows with ws_font_check.
EMSCRIPTEN_KEEPALIVE void ws_font_set(int code, const char* macro) {
  if (code < 0 || code > 256) return;
  if (font.lines.size() <= static_cast<size_t>(code)) font.lines.resize(code + 1);
  font.lines[code] = macro;
  const size_t index = static_cast<size_t>(code);
  if (!checked || report.glyphs.size() != font.lines.size()) {
    checked = false;
    return;
  }
  WorkBudget budget(kCallWork);
  const fontkit::FontReport alone = checkAlone(code, budget);
  if (index >= alone.glyphs.size()) {
    checked = false;
    return;
  }
  report.glyphs[index] = alone.glyphs[index];
}

// Checks the whole open font again (its summary, the sheet's layout and marks).
EMSCRIPTEN_KEEPALIVE void ws_font_check() {
  WorkBudget budget(kCallWork);
  report = fontkit::checkFont(font, std::nullopt, kToolWorkLimit, &budget);
  checked = true;
  checkOverrun = overrunJson(budget);
}

// Writes the open font as a .VEC file: its lines, each ended by CR LF, whole or not at all.
// Answers an empty string, or what went wrong and why.
EMSCRIPTEN_KEEPALIVE const char* ws_font_save(const char* path) {
  std::string bytes;
  for (const std::string& line : font.lines) bytes.append(line).append("\r\n");
  return reply(writeFile(path, bytes));
}

// The open font as an SVG font of single-line paths, as `vecfont export` writes it, under the
// family name `family`.
EMSCRIPTEN_KEEPALIVE const char* ws_font_svg(const char* family) {
  return reply(fontkit::exportSvgFont(font, family).text);
}

// One glyph of the open font: its macro, what the check says, the lines it draws at size 4
// in mode 12 from its start (glyph units, relative to the start), and its exact strokes for
// the mouse editor (see glyphShapeJson).
EMSCRIPTEN_KEEPALIVE const char* ws_glyph(int code) {
  if (code < 0 || code > 256) return reply("null");
  const std::string macro = static_cast<size_t>(code) < font.lines.size() ? font.lines[code] : "";
  std::string out = "{\"code\":" + std::to_string(code) + ",\"macro\":" + jsonString(macro);
  WorkBudget budget(kCallWork);
  const fontkit::FontReport checks = checked ? fontkit::FontReport{} : checkAlone(code, budget);
  const fontkit::FontReport& source = checked ? report : checks;
  const fontkit::GlyphReport* g = nullptr;
  for (const fontkit::GlyphReport& r : source.glyphs)
    if (r.code == code) g = &r;
  out += ",\"check\":" + jsonString(glyphCheckLine(source, code));
  if (g && g->advance) out += ",\"advance\":" + numbersJson(*g->advance);
  if (g && g->bbox) out += ",\"bbox\":" + numbersJson(*g->bbox);
  if (g && g->error)
    out += ",\"error\":{\"number\":" + std::to_string(g->error->number) +
           ",\"message\":" + jsonString(g->error->message) +
           ",\"run\":" + jsonString(g->error->run) + "}";
  if (g && !g->breaks.empty()) {
    out += ",\"breaks\":[";
    for (size_t i = 0; i < g->breaks.size(); ++i) out += (i ? "," : "") + jsonString(g->breaks[i]);
    out += "]";
  }
  std::vector<Segment> segments;
  MachineConfig config;
  config.segmentLog = &segments;
  config.workLimit = kToolWorkLimit;
  config.budget = &budget;
  Machine m(config);
  constexpr int kStartX = 320, kStartY = 240;
  std::string error = "null";
  try {
    m.screen(12);
    fontkit::GlyphPen pen(m);
    segments.clear();
    pen.draw(kStartX, kStartY, macro, 4, 15, 0);
  } catch (const BasicError& e) {
    if (e.number() == kWorkLimitExceeded) budget.overran(code);
    error = errorJson(e);
  }
  out += ",\"drawError\":" + error + ",\"segments\":" + segmentsJson(segments, kStartX, kStartY);
  out += ",\"overrun\":" + overrunJson(budget);
  return reply(out + glyphShapeJson(macro) + "}");
}

// Any macro's exact strokes as ws_glyph gives them for a glyph: {"shape", "fixed"}.
EMSCRIPTEN_KEEPALIVE const char* ws_macro_shape(const char* macro) {
  return reply("{" + glyphShapeJson(macro).substr(1) + "}");
}

// Draws the sheet of the open font (codes 0-255 in 8 rows of 32) and answers its layout.
// What ran over the budgets of the check and of the drawing is said in "overrun" (a check
// made before counts too, as the marks it left are shown).
EMSCRIPTEN_KEEPALIVE const char* ws_sheet(int mode) {
  if (!checked) ws_font_check();
  const fontkit::SheetLayout layout = fontkit::sheetLayout(report, {mode, std::nullopt});
  WorkBudget budget(kCallWork);
  Machine m({.workLimit = kToolWorkLimit, .budget = &budget});  // as `vecfont sheet`
  fontkit::drawSheet(m, font, report, layout, mode);
  show(kSheetPicture, m);
  const std::string drawn = overrunJson(budget);
  return reply(
      "{\"size\":" + std::to_string(layout.size) + ",\"pitchX\":" + std::to_string(layout.pitchX) +
      ",\"pitchY\":" + std::to_string(layout.pitchY) + ",\"left\":" + std::to_string(layout.left) +
      ",\"top\":" + std::to_string(layout.top) + ",\"ok\":" + (report.ok() ? "true" : "false") +
      ",\"overrun\":" + (checkOverrun != "null" ? checkOverrun : drawn) + "}");
}

// Compiles a font source into a .VEC file. Answers the error (file:line: message) or null,
// and the source line that defines each code (0: none).
EMSCRIPTEN_KEEPALIVE const char* ws_source_compile(const char* sourcePath, const char* vecPath) {
  try {
    const fontkit::FontSource source = fontkit::readFontSource(sourcePath);
    if (const std::string problem = writeFile(vecPath, fontkit::compileFont(source));
        !problem.empty())
      return reply("{\"error\":" + jsonString(problem) + "}");
    std::array<int, 256> lines{};
    for (size_t i = 0; i < source.glyphs.size(); ++i)
      lines[i] = source.glyphs[i].defined ? source.glyphs[i].line : 0;
    return reply("{\"error\":null,\"lines\":" + numbersJson(lines) + "}");
  } catch (const fontkit::FontSourceError& e) {
    return reply("{\"error\":" + jsonString(e.what()) + "}");
  } catch (const std::exception& e) {
    return reply("{\"error\":" + jsonString(e.what()) + "}");
  }
}

}  // extern "C"
