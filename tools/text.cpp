// vecfont text: a text as a picture in one command, set in exact geometry at a size in real
// units and written as SVG, anti-aliased PNG or PDF; or, with --pixels, drawn by XOUTTEXT on
// a canvas, the pixels a program would draw.
//
//   vecfont text --font futural --height 48px -o hello.png "Hello" "world"
//   vecfont text --width 80mm --justify --align centre --file story.txt -o story.svg
//   vecfont text --batch names.txt -o 'label-{n}.svg'
//
// The command is four steps, each a function here: the options read and checked (every
// mistake exit code 2), the text set (typeset/), the drawing written (writers/), and the
// pixel picture of the routine for --pixels and the plotter files.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/commands.h"
#include "tools/numbers.h"
#include "tools/output.h"
#include "vecfont/fontkit/readfont.h"
#include "vecfont/runs/typeset_run.h"
#include "vecfont/services/cp437.h"
#include "vecfont/toolbox/cp437text.h"
#include "vecfont/toolbox/measure.h"
#include "vecfont/typeset/typeset.h"
#include "vecfont/writers/cairo_drawing.h"
#include "vecfont/writers/drawing_plotter.h"
#include "vecfont/writers/drawing_png.h"
#include "vecfont/writers/drawing_svg.h"
#include "vecfont/writers/file.h"
#include "vecfont/writers/page.h"

namespace vecfont::tools {

namespace {

namespace ts = vecfont::typeset;

constexpr const char* kName = "vecfont text";
// The attribute of the background: no routine draws it with the colours allowed here (0-15).
constexpr uint8_t kBackground = 255;
// Blank glyph units between lines, beyond the height the font's glyphs cover.
constexpr int kLineGapUnits = 2;
// The most bytes of text read from --file or --batch.
constexpr size_t kMaxTextBytes = size_t{16} << 20;

// The command line as typed; every number is read and checked by parseOptions.
struct TextRequest {
  std::string font = "ASCII.VEC";
  std::string size, height, dpi = "96", width, lineSpacing = "1", letterSpacing = "0";
  std::string strokeWidth, colour = "black", angle = "0", effect = "0";
  std::string background = "transparent", margin = "2", align = "left";
  bool justify = false, pixels = false;
  std::string file, batch;
  std::string output;
  std::vector<std::string> texts;
  VectorSettings vector;
  // Which of the options were given (given()), for those that exclude one another; null: an
  // option the line does not name.
  CLI::Option *sizeOption = nullptr, *heightOption = nullptr, *dpiOption = nullptr,
              *widthOption = nullptr, *justifyOption = nullptr, *lineSpacingOption = nullptr,
              *letterSpacingOption = nullptr, *strokeOption = nullptr, *effectOption = nullptr,
              *scaleOption = nullptr;
};

// A colour of the command line: a palette index 0-15, #RRGGBB or a CSS name.
struct Colour {
  int index = 15;
  std::optional<Rgb> rgb;
  Rgb value() const { return rgb ? *rgb : palette16()[static_cast<size_t>(index)]; }
};

struct UsageError {
  std::string message;
};

// A file the command line names that cannot be read: exit code 1.
struct ReadError {
  std::string message;
};

// What the command is to do, every number checked.
struct TextOptions {
  bool pixels = false;  // the routine's picture
  // The typeset picture.
  ts::Style style;
  std::optional<double> height;  // mm of cap height; else the size's unit
  double size = runs::kTextSize;
  std::optional<double> strokeWidth;
  double dpi = 96;
  // The pixel picture.
  TextStyle pixelStyle;
  Colour colour, background;
  bool transparent = true;
  int marginPixels = 2;
  double alignment = 0;
  // Both.
  std::string output;
  bool batch = false;
};

// Text set at a real size takes a font at its source's resolution; the routine's picture the
// .VEC sized for its screen.
FontPreference preferenceOf(const TextOptions& options) {
  return options.pixels ? FontPreference::vec : FontPreference::exact;
}

int wholeOption(const std::string& option, const std::string& text, int lowest, int highest) {
  return static_cast<int>(wholeNumber(option, text, lowest, highest));
}

std::string shown(std::string_view text) {
  return "'" + shownText(text) + "'";
}

std::string millimetres(double mm) {
  char text[32];
  std::snprintf(text, sizeof text, "%g mm", mm);
  return text;
}

// A length of the command line in millimetres, from `lowest` to `highest` mm.
double lengthOption(const std::string& option, const std::string& text, double lowest,
                    double highest, bool lowestIncluded = true) {
  std::string error;
  const std::optional<double> mm = ts::parseLength(text, error);
  if (!mm) {
    // What has no unit is refused in the words every option uses for numbers.
    bool unit = false;
    for (std::string_view name : {"mm", "cm", "in", "pt", "px"}) unit |= text.ends_with(name);
    if (std::string problem = realProblem(text, -1e300, 1e300); !unit && !problem.empty())
      throw UsageError{option + ": " + problem};
    throw UsageError{option + ": " + error};
  }
  if (*mm < lowest || (!lowestIncluded && *mm == lowest) || *mm > highest)
    throw UsageError{option + ": " + shown(text) + " is out of range (" +
                     (lowestIncluded ? "" : "more than ") + millimetres(lowest) + " to " +
                     millimetres(highest) + ")"};
  return *mm;
}

std::optional<Rgb> hexColour(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  unsigned value = 0;
  auto [stop, error] = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
  if (error != std::errc() || stop != text.data() + 7) return std::nullopt;
  return Rgb{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
             static_cast<uint8_t>(value)};
}

// The CSS colour names people type most: the sixteen of HTML and a few more.
std::optional<Rgb> namedColour(std::string_view name) {
  struct Named {
    std::string_view name;
    Rgb rgb;
  };
  static constexpr Named kNames[] = {{"black", {0, 0, 0}},          {"white", {255, 255, 255}},
                                     {"red", {255, 0, 0}},          {"lime", {0, 255, 0}},
                                     {"green", {0, 128, 0}},        {"blue", {0, 0, 255}},
                                     {"yellow", {255, 255, 0}},     {"cyan", {0, 255, 255}},
                                     {"aqua", {0, 255, 255}},       {"magenta", {255, 0, 255}},
                                     {"fuchsia", {255, 0, 255}},    {"silver", {192, 192, 192}},
                                     {"gray", {128, 128, 128}},     {"grey", {128, 128, 128}},
                                     {"maroon", {128, 0, 0}},       {"olive", {128, 128, 0}},
                                     {"navy", {0, 0, 128}},         {"purple", {128, 0, 128}},
                                     {"teal", {0, 128, 128}},       {"orange", {255, 165, 0}},
                                     {"brown", {165, 42, 42}},      {"pink", {255, 192, 203}},
                                     {"gold", {255, 215, 0}},       {"darkgray", {169, 169, 169}},
                                     {"darkgrey", {169, 169, 169}}, {"lightgray", {211, 211, 211}},
                                     {"lightgrey", {211, 211, 211}}};
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (const Named& n : kNames)
    if (n.name == lower) return n.rgb;
  return std::nullopt;
}

Colour colourOf(const std::string& option, const std::string& text) {
  const std::string problem =
      option + ": " + shown(text) + " is not a colour (0 to 15, #RRGGBB or a name: black, red ...)";
  if (text.starts_with('#')) {
    if (auto rgb = hexColour(text)) return {15, rgb};
    throw UsageError{problem};
  }
  if (auto rgb = namedColour(text)) return {15, rgb};
  if (!wholeProblem(text, 0, 15).empty()) throw UsageError{problem};
  return {wholeOption(option, text, 0, 15), std::nullopt};
}

enum class Format { Svg, Png, Pdf, Hpgl, Gcode, Unknown };

Format formatOf(const std::string& path) {
  if (path == "-") return Format::Png;
  const std::string ext = std::filesystem::path(path).extension().string();
  std::string lower = ext;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (lower == ".svg") return Format::Svg;
  if (lower == ".png") return Format::Png;
  if (lower == ".pdf") return Format::Pdf;
  if (lower == ".hpgl") return Format::Hpgl;
  if (lower == ".gcode") return Format::Gcode;
  return Format::Unknown;
}

// ---- options ----

TextOptions parseOptions(const TextRequest& request) {
  TextOptions o;
  o.pixels = request.pixels;
  o.output = request.output;
  o.batch = !request.batch.empty();
  if (request.output.empty())
    throw UsageError{
        "-o FILE is required (the format by its extension; - for PNG on standard output)"};
  const Format format = formatOf(request.output);
  if (format == Format::Unknown)
    throw UsageError{"-o: cannot tell the format of " + shown(request.output) +
                     " (known: .svg, .png, .pdf, .hpgl, .gcode)"};
  if (o.pixels && format == Format::Pdf)
    throw UsageError{"-o: a PDF is drawn from the typeset text, not with --pixels"};

  const int angle = wholeOption("--angle", request.angle, -360, 360);
  const int effect = wholeOption("--effect", request.effect, 0, 4);
  o.colour = colourOf("--colour", request.colour);
  o.transparent = request.background == "transparent";
  if (!o.transparent) o.background = colourOf("--background", request.background);
  if (request.align == "left")
    o.alignment = 0;
  else if (request.align == "centre" || request.align == "center")
    o.alignment = 0.5;
  else if (request.align == "right")
    o.alignment = 1;
  else
    throw UsageError{"--align: " + shown(request.align) + " is not left, centre or right"};
  const double margin = lengthOption("--margin", request.margin, 0, 1000);
  if (given(request.sizeOption) && given(request.heightOption))
    throw UsageError{"--height and --size both set the size: give one"};
  if (!request.size.empty()) o.size = wholeOption("--size", request.size, 1, 255);

  if (o.pixels) {
    for (const CLI::Option* option :
         {request.heightOption, request.dpiOption, request.widthOption, request.justifyOption,
          request.lineSpacingOption, request.letterSpacingOption, request.strokeOption})
      if (given(option))
        throw UsageError{option->get_name() +
                         ": not with --pixels (the routine's pixel picture has a size and an "
                         "angle only)"};
    o.pixelStyle.routine = TextRoutine::Xouttext;
    o.pixelStyle.size = static_cast<int>(o.size);
    o.pixelStyle.angle = angle;
    o.pixelStyle.effect = effect;
    o.marginPixels = static_cast<int>(std::lround(margin / ts::kMmPerPx));
    return o;
  }
  if (given(request.effectOption) && effect != 0)
    throw UsageError{"--effect: only with --pixels (the effects are the routine's pixels)"};
  // (--raster asks for fills and console text, which a typeset drawing has none of.)
  if (given(request.scaleOption))
    throw UsageError{"--scale: only with --pixels (a typeset drawing is in millimetres already)"};

  ts::Style& s = o.style;
  s.angle = angle;
  s.margin = margin;
  s.ink = o.colour.value();
  if (!o.transparent) s.background = o.background.value();
  s.align = o.alignment == 0   ? ts::Align::Left
            : o.alignment == 1 ? ts::Align::Right
                               : ts::Align::Centre;
  s.justify = request.justify;
  if (!request.height.empty()) o.height = lengthOption("--height", request.height, 0, 10000, false);
  if (!request.strokeWidth.empty())
    o.strokeWidth = lengthOption("--stroke-width", request.strokeWidth, 0, 1000, false);
  if (o.height && o.strokeWidth && *o.strokeWidth >= *o.height)
    throw UsageError{"--stroke-width: " + shown(request.strokeWidth) +
                     " is not less than --height " + shown(request.height)};
  o.dpi = realNumber("--dpi", request.dpi, 1, 10000);
  if (!request.width.empty()) s.width = lengthOption("--width", request.width, 0, 100000, false);
  s.lineSpacing = realNumber("--line-spacing", request.lineSpacing, 0.001, 100);
  s.letterSpacing = lengthOption("--letter-spacing", request.letterSpacing, -1000, 1000);
  return o;
}

// ---- the text ----

// The contents of a file ("-": standard input), at most kMaxTextBytes.
std::string readText(const std::string& option, const std::string& name) {
  std::string text;
  std::FILE* in = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
  if (!in) throw ReadError{option + ": cannot read " + shown(name) + ": " + std::strerror(errno)};
  char buffer[65536];
  size_t n = 0;
  bool tooLong = false;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    if (text.size() + n > kMaxTextBytes) {
      tooLong = true;
      break;
    }
    text.append(buffer, n);
  }
  const bool failed = std::ferror(in);
  if (in != stdin) std::fclose(in);
  if (tooLong)
    throw ReadError{option + ": " + shown(name) + " is longer than " +
                    std::to_string(kMaxTextBytes >> 20) + " MiB"};
  if (failed) throw ReadError{option + ": cannot read " + shown(name)};
  return text;
}

// The lines of a text: split at line ends (CR LF, CR or LF).
std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(text[i]);
    }
  }
  lines.push_back(line);
  return lines;
}

// A line of a batch made safe as a part of a file name: letters, digits, '-', '_', '.' and
// the characters beyond ASCII stay; every other byte, a leading '.' and invalid UTF-8 become
// '_'; at most 80 bytes.
std::string safeName(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size() && out.size() < 80;) {
    const size_t at = i;
    const char32_t cp = decodeUtf8At(text, i);
    const bool keep = (cp >= U'0' && cp <= U'9') || (cp >= U'A' && cp <= U'Z') ||
                      (cp >= U'a' && cp <= U'z') || cp == U'-' || cp == U'_' ||
                      (cp == U'.' && !out.empty()) || (cp >= 0xA0 && cp != 0xFFFD);
    if (keep && out.size() + (i - at) <= 80)
      out.append(text.substr(at, i - at));
    else if (!keep)
      out.push_back('_');
    else
      break;
  }
  return out.empty() ? "_" : out;
}

std::string batchPath(const std::string& pattern, size_t number, std::string_view line) {
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    if (pattern.compare(i, 3, "{n}") == 0) {
      out += std::to_string(number);
      i += 3;
    } else if (pattern.compare(i, 6, "{text}") == 0) {
      out += safeName(line);
      i += 6;
    } else {
      out.push_back(pattern[i++]);
    }
  }
  return out;
}

void warnMissing(const std::vector<char32_t>& missing, bool hasQuestion) {
  if (missing.empty()) return;
  std::string list;
  for (char32_t cp : missing) {
    if (!list.empty()) list += ", ";
    list += describeCodePoint(cp);
  }
  std::cerr << kName << ": warning: the font has no glyph for " << list
            << (hasQuestion ? "; drawn as '?'\n" : "; left out\n");
}

// ---- the typeset picture ----

struct Typesetter {
  const TextOptions& options;
  const VectorSettings& vector;
  ts::Font font;
  ts::Style style;
  std::vector<char32_t> missing;

  Typesetter(const TextOptions& o, const VectorSettings& v, ts::Font f)
      : options(o),
        vector(v),
        font(std::move(f)),
        style(runs::sizedStyle(font, o.style, o.height, o.size, o.strokeWidth)) {}

  // What the number of lines alone tells, before any line is set: at any angle the first and
  // last line lie that far apart, so the drawing is at least that long over 1.42 on one of its
  // sides. A format whose pages or coordinates are bounded refuses a text that cannot fit; the
  // problem, or empty.
  std::string tooManyLines(std::string_view text, const std::string& path) const {
    if (pageOf(vector)) return {};  // the page bounds the drawing
    const Format format = formatOf(path);
    double most = 0;  // the longest side the format holds, millimetres
    const char* what = "";
    if (format == Format::Png)
      most = kDrawingPngMaxSide * 25.4 / options.dpi, what = "a PNG is drawn with";
    else if (format == Format::Pdf)
      most = kDrawingPdfMaxSideMm, what = "a PDF page holds";
    else if (format == Format::Hpgl)
      most = kHpglLimitMm, what = "the 16-bit coordinates of HPGL reach";
    else
      return {};
    size_t lines = 1;
    for (size_t i = 0; i < text.size(); ++i)
      lines +=
          text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    const double pitch = font.lineHeight() * style.unit * style.lineSpacing;
    const double span = static_cast<double>(lines - 1) * pitch / 1.4143;
    if (!(span > most)) return {};
    const std::string problem = std::to_string(lines) + " lines of " + millimetres(pitch) +
                                " would make a drawing at least " +
                                std::to_string(std::lround(span)) + " mm on a side, more than " +
                                what + " (" + millimetres(most) + " a side)";
    return format == Format::Hpgl ? "cannot write " + path + ": " + problem : problem;
  }

  // Sets and writes one text; the problem, or empty. With --page the drawing's box is placed
  // at --at on that page.
  std::string write(std::string_view text, const std::string& path) {
    if (std::string problem = tooManyLines(text, path); !problem.empty()) return problem;
    ts::Typeset set = ts::typesetText(font, text, style);
    for (char32_t cp : set.missing)
      if (std::find(missing.begin(), missing.end(), cp) == missing.end()) missing.push_back(cp);
    Drawing drawing = std::move(set.drawing);
    if (const std::optional<PageSize> page = pageOf(vector))
      drawing = placeOnPage(drawing, *page, atOf(vector));
    switch (formatOf(path)) {
      case Format::Svg: return writeDrawingSvg(drawing, path);
      case Format::Pdf: return writeDrawingPdf(drawing, path);
      case Format::Hpgl: return writePlotter(drawing, path, true);
      case Format::Gcode: return writePlotter(drawing, path, false);
      default: return writeDrawingPng(drawing, options.dpi, path);
    }
  }

  std::string writePlotter(const Drawing& drawing, const std::string& path, bool hpgl) {
    const PlotterFile file = hpgl ? hpglOfDrawing(drawing, plotterSettings(vector))
                                  : gcodeOfDrawing(drawing, plotterSettings(vector));
    if (!file.error.empty()) return "cannot write " + path + ": " + file.error;
    if (std::string problem = writeFile(path, file.text); !problem.empty()) return problem;
    for (const std::string& warning : file.warnings) std::cerr << path << ": " << warning << "\n";
    if (vector.verbose) reportPlotterFile(path, file);
    return {};
  }
};

// ---- the pixel picture ----

// The height of a line in glyph units: the rows that the ink of all the font's glyphs covers,
// at size 4 where a unit is a pixel, and a gap. A font without ink: 8 units.
int lineUnits(const GlyphTable& glyphs, WorkBudget& budget) {
  std::string all;
  for (int code = 0; code <= 255; ++code)
    if (!glyphs[code].empty()) all.push_back(static_cast<char>(code));
  TextMeasure m;
  try {
    m = measureText(glyphs, all, TextStyle{.size = 4}, 0, 0, &budget);
  } catch (const BasicError&) {
    return 8 + kLineGapUnits;  // a faulty glyph shows when the text is drawn
  }
  if (!m.hasInk) return 8 + kLineGapUnits;
  return m.ink.bottom - m.ink.top + 1 + kLineGapUnits;
}

void warnUnmapped(const std::vector<char32_t>& unmapped) {
  if (unmapped.empty()) return;
  std::string list;
  for (char32_t cp : unmapped) {
    if (!list.empty()) list += ", ";
    list += describeCodePoint(cp);
  }
  std::cerr << kName << ": warning: code page 437 has no " << list << "; drawn as '?'\n";
}

void warnEmptyCodes(const GlyphTable& glyphs, const std::vector<std::string>& lines) {
  bool seen[256] = {};
  std::string list;
  for (const std::string& line : lines)
    for (char c : line) {
      const auto code = static_cast<uint8_t>(c);
      if (seen[code] || !glyphs[code].empty()) continue;
      seen[code] = true;
      if (!list.empty()) list += ", ";
      list += std::to_string(code);
      const char32_t cp = cp437ToUnicode(code);
      if (cp >= 0x20 && cp != 0x7F) list += " (" + describeCodePoint(cp) + ")";
    }
  if (!list.empty()) std::cerr << kName << ": warning: the font leaves code " << list << " empty\n";
}

struct Placed {
  int x = 0, y = 0;  // start, relative to the first line's
  TextMeasure measure;
};

// The routine's picture: the lines set with XOUTTEXT on a canvas just large enough, cropped to
// the ink and the margin, in the format of `path`. Messages on standard error; the exit code.
int drawPixels(const GlyphTable& glyphs, const std::vector<std::string>& utf8Lines,
               const TextOptions& options, const std::string& path,
               const VectorSettings& vectorSettings) {
  TextStyle style = options.pixelStyle;
  const Colour& colour = options.colour;
  const int margin = options.marginPixels;
  const double alignment = options.alignment;
  style.colour = colour.index;

  std::vector<std::string> lines;
  std::vector<char32_t> unmapped;
  for (const std::string& line : utf8Lines) {
    Cp437Text text = toCp437(line);
    const bool malformed = malformedUtf8(line).has_value();  // said already
    for (char32_t cp : text.unmapped)
      if (!(malformed && cp == 0xFFFD) &&
          std::find(unmapped.begin(), unmapped.end(), cp) == unmapped.end())
        unmapped.push_back(cp);
    lines.push_back(std::move(text.bytes));
  }
  warnUnmapped(unmapped);
  warnEmptyCodes(glyphs, lines);

  // Lines go down by the line height across the baseline, and shift along it to align.
  const double radians = style.angle * (3.14159265358979323846 / 180.0);
  const double along[2] = {std::cos(radians), -std::sin(radians)};
  const double down[2] = {std::sin(radians), std::cos(radians)};
  // One budget for measuring and drawing.
  WorkBudget budget;
  const double pitch = lineUnits(glyphs, budget) * style.size / 4.0;
  // What the number of lines alone tells, before any line is measured: at any angle the first
  // and last line lie that far apart, so the picture is at least that long over 1.42 on one
  // of its sides.
  if (const double span = static_cast<double>(lines.size() - 1) * pitch / 1.4143;
      span > kCanvasMaxSide) {
    std::cerr << kName << ": " << lines.size() << " lines of " << pitch
              << " pixels would make a picture at least " << static_cast<long>(span)
              << " pixels on a side, more than a canvas holds (" << kCanvasMaxSide << " a side)\n";
    return 1;
  }

  std::vector<Placed> placed(lines.size());
  try {
    std::vector<double> lengths(lines.size());
    double longest = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const TextMeasure m = measureText(glyphs, lines[i], style, 0, 0, &budget);
      lengths[i] = m.advanceX * along[0] + m.advanceY * along[1];
      longest = std::max(longest, lengths[i]);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      const double shift = (longest - lengths[i]) * alignment;
      const double row = static_cast<double>(i) * pitch;
      placed[i].x = static_cast<int>(std::lround(row * down[0] + shift * along[0]));
      placed[i].y = static_cast<int>(std::lround(row * down[1] + shift * along[1]));
      placed[i].measure = measureText(glyphs, lines[i], style, placed[i].x, placed[i].y, &budget);
    }
  } catch (const BasicError& error) {
    std::cerr << kName << ": error " << error.number() << ": " << error.message();
    if (error.number() == kOverflow)
      std::cerr << " (the pen leaves its 16-bit range: a shorter text or a smaller --size)";
    std::cerr << "\n";
    reportOverruns(kName, budget);
    return 1;
  }

  // The box of the ink (or, for a text without ink, of where the pen goes), then a canvas with
  // the margin and two pixels more on every side: the copies of the rounded effects may land a
  // pixel off their measure, and the picture is cropped to the ink drawn.
  bool any = false;
  ClipRect box;
  auto include = [&](int left, int top, int right, int bottom) {
    if (!any) box = {left, top, right, bottom};
    box = {std::min(box.left, left), std::min(box.top, top), std::max(box.right, right),
           std::max(box.bottom, bottom)};
    any = true;
  };
  for (const Placed& p : placed)
    if (p.measure.hasInk)
      include(p.x + p.measure.ink.left, p.y + p.measure.ink.top, p.x + p.measure.ink.right,
              p.y + p.measure.ink.bottom);
  const bool inked = any;
  if (!inked)
    for (const Placed& p : placed)
      include(std::min(p.x, p.x + p.measure.advanceX), std::min(p.y, p.y + p.measure.advanceY),
              std::max(p.x, p.x + p.measure.advanceX), std::max(p.y, p.y + p.measure.advanceY));

  const int slack = margin + 2;
  int left = slack - box.left, top = slack - box.top;  // where the first line starts
  // A start of -1 would mean "at the pen" to the routine; one more pixel of canvas avoids it.
  while (
      std::any_of(placed.begin(), placed.end(), [&](const Placed& p) { return p.x + left == -1; }))
    ++left;
  while (
      std::any_of(placed.begin(), placed.end(), [&](const Placed& p) { return p.y + top == -1; }))
    ++top;
  const long width =
      static_cast<long>(box.right) - box.left + 1 + left - (slack - box.left) + 2L * slack;
  const long height =
      static_cast<long>(box.bottom) - box.top + 1 + top - (slack - box.top) + 2L * slack;
  if (width > kCanvasMaxSide || height > kCanvasMaxSide || width * height > kCanvasMaxPixels) {
    // Said of the picture that would be written (the ink and the margin), with the most it may
    // be: the canvas holds a few pixels of slack around it.
    const long pictureWidth = static_cast<long>(box.right) - box.left + 1 + 2L * margin;
    const long pictureHeight = static_cast<long>(box.bottom) - box.top + 1 + 2L * margin;
    std::cerr << kName << ": the picture would be " << pictureWidth << "x" << pictureHeight
              << " pixels, more than a canvas holds with the slack drawing needs ("
              << kCanvasMaxSide - (width - pictureWidth) << " wide and "
              << kCanvasMaxSide - (height - pictureHeight) << " high at most, " << kCanvasMaxPixels
              << " pixels in all with the slack)\n";
    return 1;
  }

  // A vector file is drawn from the stroke log alone, and so is the ink it is cropped to, where
  // the log tells it (inkOf); else, or where a glyph fills, the canvas keeps its pixels.
  StrokeLog strokes;
  const bool vector = needsStrokes(path);
  bool pixels = !vector || std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return glyphs.mayFill(line);
  });
  const WorkBudget budgetBefore = budget;
  std::unique_ptr<Machine> drawn;
  std::optional<ClipRect> logInk;
  for (;;) {
    MachineConfig config;
    config.workLimit = kToolWorkLimit;
    config.budget = &budget;
    config.raster = pixels;
    if (vector) config.strokeLog = &strokes;
    drawn = std::make_unique<Machine>(config);
    Machine& machine = *drawn;
    Toolbox tb(machine);
    tb.GLYPHTABLE = glyphs;
    try {
      machine.canvas(static_cast<int>(width), static_cast<int>(height));
      machine.line(0, 0, static_cast<double>(width - 1), static_cast<double>(height - 1),
                   kBackground, LineStyle::FilledBox);
      for (size_t i = 0; i < lines.size(); ++i)
        drawText(tb, lines[i], placed[i].x + left, placed[i].y + top, style);
    } catch (const BasicError& error) {
      std::cerr << kName << ": error " << error.number() << ": " << error.message() << "\n";
      reportOverruns(kName, budget);
      return 1;
    }
    if (!pixels && !(logInk = inkOf(strokes, kBackground))) {
      pixels = true;  // drawn again with pixels, as if the first time
      budget = budgetBefore;
      continue;
    }
    break;
  }
  const Machine& machine = *drawn;

  // Crop to the ink as drawn, plus the margin.
  const Screen& screen = machine.screenBuffer();
  ClipRect ink = logInk.value_or(ClipRect{0, 0, -1, -1});
  if (!logInk)
    for (int y = 0; y < screen.height; ++y)
      for (int x = 0; x < screen.width; ++x)
        if (screen.at(x, y) != kBackground) {
          if (ink.right < ink.left) ink = {x, y, x, y};
          ink.left = std::min(ink.left, x);
          ink.right = std::max(ink.right, x);
          ink.top = std::min(ink.top, y);
          ink.bottom = std::max(ink.bottom, y);
        }
  if (ink.right < ink.left)  // nothing drawn: the box of the pens
    ink = {box.left + left, box.top + top, box.right + left, box.bottom + top};
  Picture picture;
  picture.machine = &machine;
  picture.area = {std::max(0, ink.left - margin), std::max(0, ink.top - margin),
                  std::min(screen.width - 1, ink.right + margin),
                  std::min(screen.height - 1, ink.bottom + margin)};
  picture.palette = screen.palette;
  picture.strokes = machine.config().strokeLog;
  picture.paper = kBackground;
  picture.vector = &vectorSettings;
  if (colour.rgb) {
    // Colour 15 is drawn; a shadow (effect 2) falls in 7, half as bright.
    picture.palette[15] = *colour.rgb;
    picture.palette[7] = {static_cast<uint8_t>(colour.rgb->r / 2),
                          static_cast<uint8_t>(colour.rgb->g / 2),
                          static_cast<uint8_t>(colour.rgb->b / 2)};
  }
  if (options.transparent)
    picture.transparent = kBackground;
  else
    picture.palette[kBackground] = options.background.value();
  if (const std::string problem = writePicture(picture, path); !problem.empty()) {
    std::cerr << kName << ": " << problem << "\n";
    return kExitUnwritable;
  }
  return 0;
}

// ---- the command ----

int runText(const TextRequest& request) {
  TextOptions options;
  std::vector<std::string> texts;  // each one picture; a batch's lines with their numbers
  std::vector<size_t> numbers;
  std::filesystem::path fontPath;  // the font as found; empty when it is not
  try {
    options = parseOptions(request);
    if (options.batch) {
      if (!request.texts.empty() || !request.file.empty())
        throw UsageError{"--batch: the texts are its lines; give no TEXT or --file"};
      if (request.output.find("{n}") == std::string::npos &&
          request.output.find("{text}") == std::string::npos)
        throw UsageError{"-o: " + shown(request.output) +
                         " has neither {n} nor {text} for the labels of a batch"};
      const std::vector<std::string> lines = linesOf(readText("--batch", request.batch));
      for (size_t n = 0; n < lines.size(); ++n)
        if (!lines[n].empty()) {
          texts.push_back(lines[n]);
          numbers.push_back(n + 1);
        }
    } else if (!request.file.empty()) {
      if (!request.texts.empty()) throw UsageError{"--file: give no TEXT with it"};
      std::string text = readText("--file", request.file);
      // A file's last line end ends its last line; it starts no empty one.
      if (text.ends_with("\r\n"))
        text.resize(text.size() - 2);
      else if (text.ends_with('\n') || text.ends_with('\r'))
        text.pop_back();
      texts.push_back(std::move(text));
    } else {
      if (request.texts.empty()) throw UsageError{"no TEXT given"};
      std::string text;
      for (size_t i = 0; i < request.texts.size(); ++i) {
        if (i) text += '\n';
        text += request.texts[i];
      }
      texts.push_back(std::move(text));
    }
    // No picture is written over a file the command reads.
    std::vector<std::filesystem::path> inputs = fontInputs(request.font, preferenceOf(options));
    if (inputs.size() > 1) fontPath = inputs[1];
    for (const std::string* read : {&request.file, &request.batch})
      if (!read->empty() && *read != "-") inputs.emplace_back(*read);
    for (size_t i = 0; i < (options.batch ? numbers.size() : 1); ++i) {
      const std::string path =
          options.batch ? batchPath(request.output, numbers[i], texts[i]) : request.output;
      if (std::string problem = picturesProblem({}, path, inputs); !problem.empty())
        throw UsageError{problem};
    }
  } catch (const UsageError& error) {
    std::cerr << kName << ": " << error.message << "\n";
    return kExitUsage;
  } catch (const NumberError& error) {
    std::cerr << kName << ": " << error.what() << "\n";
    return kExitUsage;
  } catch (const ReadError& error) {
    std::cerr << kName << ": " << error.message << "\n";
    return kExitUnreadable;
  }

  // The pixel picture takes the font's GLYPHTABLE; typesetting takes every glyph it has.
  GlyphTable glyphs;
  ts::Font font;
  std::string drawnText;  // every character the pictures can draw: the glyphs to compile
  for (const std::string& text : texts) drawnText += text;
  try {
    // Looked up again only when it was not found, to say why.
    if (fontPath.empty()) fontPath = findFont(request.font, preferenceOf(options));
    if (options.pixels)
      glyphs = readFont(fontPath);
    else
      font = ts::readTypesetFont(fontPath, drawnText);
  } catch (const FontError& error) {
    std::cerr << kName << ": " << error.what() << "\n";
    return kExitUnreadable;
  }

  // Bytes that are not UTF-8 are drawn as '?' and said to be what they are, where they are.
  const bool fromArguments = !options.batch && request.file.empty();
  const std::vector<std::string>& checked = fromArguments ? request.texts : texts;
  bool malformed = false;
  for (size_t i = 0; i < checked.size(); ++i)
    if (const std::optional<size_t> at = malformedUtf8(checked[i])) {
      malformed = true;
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02x",
                    static_cast<unsigned>(static_cast<uint8_t>(checked[i][*at])));
      const std::string where = fromArguments ? "TEXT " + std::to_string(i + 1)
                                : options.batch
                                    ? "line " + std::to_string(numbers[i]) + " of --batch"
                                    : std::string("the --file");
      std::cerr << kName << ": warning: " << where << " is not valid UTF-8 from byte " << *at
                << " (" << byte << "); drawn as '?'\n";
    }
  std::vector<std::string> paths;
  for (size_t i = 0; i < texts.size(); ++i)
    paths.push_back(options.batch ? batchPath(request.output, numbers[i], texts[i])
                                  : request.output);
  auto pathOf = [&](size_t i) { return paths[i]; };
  if (options.pixels) {
    for (size_t i = 0; i < texts.size(); ++i)
      if (int code = drawPixels(glyphs, linesOf(texts[i]), options, pathOf(i), request.vector))
        return code;
    return 0;
  }
  try {
    Typesetter setter(options, request.vector, std::move(font));
    for (size_t i = 0; i < texts.size(); ++i) {
      if (const std::string problem = setter.write(texts[i], pathOf(i)); !problem.empty()) {
        std::cerr << kName << ": " << problem << "\n";
        return problem.starts_with("cannot write") ? kExitUnwritable : kExitFailed;
      }
    }
    if (malformed)
      setter.missing.erase(std::remove(setter.missing.begin(), setter.missing.end(), U'\uFFFD'),
                           setter.missing.end());
    warnMissing(setter.missing, setter.font.find(U'?') != nullptr);
  } catch (const ts::TypesetError& error) {
    std::cerr << kName << ": " << error.what() << "\n";
    return kExitFailed;
  }
  return 0;
}

}  // namespace

void addTextCommand(CLI::App& app, int& exitCode, const NamedOptions& line) {
  auto* cmd = app.add_subcommand(
      "text",
      "Set a text as a picture: SVG, PNG or PDF in real units (one line per TEXT and line end)");
  auto request = std::make_shared<TextRequest>();
  // Only the options the line can name are made: a short line does not pay for the others.
  if (auto* o = line.addOption(
          *cmd, "--font", request->font,
          "Font: a file, or a name looked up in the current folder, then among the "
          "shipped fonts (ascii, outline, small, futural, timesr ...): .VEC, .glyphs, "
          "SVG or LibreCAD fonts. A name the Hershey library holds (futural, greek, "
          "scripts ...) is its exact font, not the .VEC of that name sized for the "
          "BASIC routines; with --pixels the .VEC comes first. Name FUTURAL.VEC for the "
          ".VEC"))
    o->type_name("NAME|FILE")->capture_default_str();
  if (auto* o = request->heightOption = line.addOption(
          *cmd, "--height", request->height,
          "Cap height: the ink of 'H', stroke included (48px, 12pt, 5mm, 0.2in; a bare "
          "number is px)"))
    o->type_name("LEN");
  if (auto* o = request->sizeOption =
          line.addOption(*cmd, "--size", request->size,
                         "Size as DRAW's scale, 1 to 255: a glyph unit is SIZE/4 px (default 16)"))
    o->type_name("N");
  if (auto* o = request->dpiOption =
          line.addOption(*cmd, "--dpi", request->dpi, "Pixels an inch of a PNG, 1 to 10000"))
    o->type_name("N")->capture_default_str();
  if (auto* o = request->widthOption =
          line.addOption(*cmd, "--width", request->width,
                         "Wrap lines at spaces to this width (a bare number is px)"))
    o->type_name("LEN");
  request->justifyOption =
      line.addFlag(*cmd, "--justify", request->justify,
                   "Stretch the spaces of wrapped lines (but a paragraph's last)");
  if (auto* o = line.addOption(*cmd, "--align", request->align,
                               "Alignment of the lines: left, centre or right"))
    o->type_name("left|centre|right")->capture_default_str();
  if (auto* o = request->lineSpacingOption =
          line.addOption(*cmd, "--line-spacing", request->lineSpacing,
                         "Distance of lines, a multiple of the font's line height"))
    o->type_name("F")->capture_default_str();
  if (auto* o = request->letterSpacingOption =
          line.addOption(*cmd, "--letter-spacing", request->letterSpacing,
                         "Added after every character (negative: closer; a bare number is px)"))
    o->type_name("LEN")->capture_default_str();
  if (auto* o = request->strokeOption = line.addOption(
          *cmd, "--stroke-width", request->strokeWidth,
          "The pen's width (default: a tenth of the cap height; a bare number is px)"))
    o->type_name("LEN");
  if (auto* o = line.addOption(
          *cmd, "--colour,--color", request->colour,
          "Ink: 0 to 15 (the VGA colours), #RRGGBB or a name (black, navy, red ...)"))
    o->type_name("C")->capture_default_str();
  if (auto* o = line.addOption(*cmd, "--background", request->background,
                               "transparent, or a colour as --colour"))
    o->type_name("transparent|C")->capture_default_str();
  if (auto* o =
          line.addOption(*cmd, "--margin", request->margin, "Around the ink (a bare number is px)"))
    o->type_name("LEN")->capture_default_str();
  if (auto* o = line.addOption(*cmd, "--angle", request->angle,
                               "Angle in degrees, counter-clockwise, -360 to 360"))
    o->type_name("A")->capture_default_str();
  line.addFlag(*cmd, "--pixels", request->pixels,
               "The routine's picture: XOUTTEXT on a canvas, 1-pixel strokes (.png, .svg)");
  if (auto* o = request->effectOption =
          line.addOption(*cmd, "--effect", request->effect,
                         "With --pixels: 0 plain, 1 bold, 2 shadowed, 3 rounded, 4 random colours"))
    o->type_name("0-4")->capture_default_str();
  if (auto* o = line.addOption(*cmd, "--file", request->file,
                               "Read the text from FILE (- for standard input)"))
    o->type_name("FILE");
  if (auto* o = line.addOption(*cmd, "--batch", request->batch,
                               "Every line of FILE a picture of its own, named by -o with {n} (its "
                               "line number) or {text} (the line as a file name)"))
    o->type_name("FILE");
  if (auto* o = line.addOption(*cmd, "-o,--output", request->output,
                               "The picture; its extension names the format (.svg, .png, .pdf, "
                               ".hpgl, .gcode); - writes a PNG to standard output"))
    o->type_name("FILE");
  addVectorOptions(*cmd, request->vector, line);
  request->scaleOption = cmd->get_option_no_throw("--scale");
  cmd->add_option("TEXT", request->texts, "The text, UTF-8; each argument is a line");
  cmd->footer(
      "Lengths take mm, cm, in, pt or px (1/96 in); a bare number is px. Lines go down by the "
      "height the font's glyphs cover plus two glyph units, times --line-spacing. Characters "
      "the font has no glyph for fall back to plain forms („“” to \", ‚‘’ to ', –— to -, … "
      "to ...), else are drawn as '?' with one warning. .hpgl and .gcode, and --pixels, draw "
      "the routine's pixels. A TEXT that begins with '-' needs '--' before it.");
  cmd->callback([request, &exitCode] { exitCode = runText(*request); });
}

}  // namespace vecfont::tools
