// vecfont text: a text as a picture in one command, cropped to its ink.
//
//   vecfont text --font outline --size 32 --colour '#ff8000' -o hello.png "Hello" "world"
//
// Each TEXT argument, and each part of one between line ends, is a line. The lines are set with
// XOUTTEXT on a canvas just large enough, so the pixels are those a program would draw.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/commands.h"
#include "tools/numbers.h"
#include "tools/output.h"
#include "vecfont/fontkit/readfont.h"
#include "vecfont/services/cp437.h"
#include "vecfont/toolbox/cp437text.h"
#include "vecfont/toolbox/measure.h"

namespace vecfont::tools {

namespace {

constexpr const char* kName = "vecfont text";
// The attribute of the background: no routine draws it with the colours allowed here (0-15).
constexpr uint8_t kBackground = 255;
// Blank glyph units between lines, beyond the height the font's glyphs cover.
constexpr int kLineGapUnits = 2;

struct TextRequest {
  std::string font = "ASCII.VEC";
  std::string size = "16", colour = "15", angle = "0", effect = "0";
  std::string background = "transparent", margin = "2", align = "left";
  std::string output;
  std::vector<std::string> texts;
  VectorSettings vector;
};

// A colour of the command line: a palette index 0-15 or #RRGGBB.
struct Colour {
  int index = 15;
  std::optional<Rgb> rgb;
};

struct UsageError {
  std::string message;
};

int wholeOption(const std::string& option, const std::string& text, int lowest, int highest) {
  return static_cast<int>(wholeNumber(option, text, lowest, highest));
}

std::optional<Rgb> hexColour(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  unsigned value = 0;
  auto [stop, error] = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
  if (error != std::errc() || stop != text.data() + 7) return std::nullopt;
  return Rgb{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
             static_cast<uint8_t>(value)};
}

Colour colourOf(const std::string& option, const std::string& text) {
  if (text.starts_with('#')) {
    if (auto rgb = hexColour(text)) return {15, rgb};
    throw UsageError{option + ": '" + shownText(text) + "' is not a colour (#RRGGBB or 0 to 15)"};
  }
  if (!wholeProblem(text, 0, 15).empty())
    throw UsageError{option + ": '" + shownText(text) + "' is not a colour (#RRGGBB or 0 to 15)"};
  return {wholeOption(option, text, 0, 15), std::nullopt};
}

// The lines of the texts: each argument, split at line ends (CR LF, CR or LF).
std::vector<std::string> linesOf(const std::vector<std::string>& texts) {
  std::vector<std::string> lines;
  for (const std::string& text : texts) {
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
  }
  return lines;
}

// The height of a line in glyph units: the rows that the ink of all the font's glyphs covers,
// at size 4 where a unit is a pixel, and a gap. A font without ink: 8 units.
int lineUnits(const GlyphTable& glyphs) {
  std::string all;
  for (int code = 0; code <= 255; ++code)
    if (!glyphs[code].empty()) all.push_back(static_cast<char>(code));
  TextMeasure m;
  try {
    m = measureText(glyphs, all, TextStyle{.size = 4});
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

int runText(const TextRequest& request) {
  // The command line first, so that every mistake in it is exit code 2.
  TextStyle style;
  Colour colour, background;
  int margin = 0;
  double alignment = 0;
  try {
    style.routine = TextRoutine::Xouttext;
    style.size = wholeOption("--size", request.size, 1, 255);
    style.angle = wholeOption("--angle", request.angle, -360, 360);
    style.effect = wholeOption("--effect", request.effect, 0, 4);
    margin = wholeOption("--margin", request.margin, 0, 1000);
    colour = colourOf("--colour", request.colour);
    const bool transparent = request.background == "transparent";
    if (!transparent) background = colourOf("--background", request.background);
    if (transparent) background.index = -1;
    if (request.align == "left")
      alignment = 0;
    else if (request.align == "centre" || request.align == "center")
      alignment = 0.5;
    else if (request.align == "right")
      alignment = 1;
    else
      throw UsageError{"--align: '" + shownText(request.align) + "' is not left, centre or right"};
    if (request.output.empty())
      throw UsageError{
          "-o FILE is required (the format by its extension; - for PNG on standard output)"};
    if (!knownFormat(request.output))
      throw UsageError{"-o: cannot tell the format of '" + shownText(request.output) +
                       "' (known: " + knownFormats() + ")"};
    if (request.texts.empty()) throw UsageError{"no TEXT given"};
    if (std::string problem = picturesProblem({}, request.output, fontInputs(request.font));
        !problem.empty())
      throw UsageError{problem};
  } catch (const UsageError& error) {
    std::cerr << kName << ": " << error.message << "\n";
    return 2;
  } catch (const NumberError& error) {
    std::cerr << kName << ": " << error.what() << "\n";
    return 2;
  }
  style.colour = colour.index;

  GlyphTable glyphs;
  try {
    glyphs = readFont(findFont(request.font));
  } catch (const FontError& error) {
    std::cerr << kName << ": " << error.what() << "\n";
    return kExitUnreadable;
  }

  // Bytes that are not UTF-8 are drawn as '?' and said to be what they are, where they are.
  for (size_t i = 0; i < request.texts.size(); ++i)
    if (const std::optional<size_t> at = malformedUtf8(request.texts[i])) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02x",
                    static_cast<unsigned>(static_cast<uint8_t>(request.texts[i][*at])));
      std::cerr << kName << ": warning: TEXT " << i + 1 << " is not valid UTF-8 from byte " << *at
                << " (" << byte << "); drawn as '?'\n";
    }
  std::vector<std::string> lines;
  std::vector<char32_t> unmapped;
  for (const std::string& line : linesOf(request.texts)) {
    Cp437Text text = toCp437(line);
    const bool malformed = malformedUtf8(line).has_value();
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
  const double pitch = lineUnits(glyphs) * style.size / 4.0;

  std::vector<Placed> placed(lines.size());
  try {
    std::vector<double> lengths(lines.size());
    double longest = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const TextMeasure m = measureText(glyphs, lines[i], style);
      lengths[i] = m.advanceX * along[0] + m.advanceY * along[1];
      longest = std::max(longest, lengths[i]);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      const double shift = (longest - lengths[i]) * alignment;
      const double row = static_cast<double>(i) * pitch;
      placed[i].x = static_cast<int>(std::lround(row * down[0] + shift * along[0]));
      placed[i].y = static_cast<int>(std::lround(row * down[1] + shift * along[1]));
      placed[i].measure = measureText(glyphs, lines[i], style, placed[i].x, placed[i].y);
    }
  } catch (const BasicError& error) {
    std::cerr << kName << ": error " << error.number() << ": " << error.message();
    if (error.number() == kOverflow)
      std::cerr << " (the pen leaves its 16-bit range: a shorter text or a smaller --size)";
    std::cerr << "\n";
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
    std::cerr << kName << ": the picture would be " << width << "x" << height
              << " pixels, more than a canvas holds (" << kCanvasMaxSide << " a side, "
              << kCanvasMaxPixels << " in all)\n";
    return 1;
  }

  StrokeLog strokes;
  MachineConfig config;
  config.workLimit = kToolWorkLimit;
  if (needsStrokes(request.output)) config.strokeLog = &strokes;
  Machine machine(config);
  Toolbox tb(machine);
  tb.GLYPHTABLE = glyphs;
  try {
    machine.canvas(static_cast<int>(width), static_cast<int>(height));
    machine.line(0, 0, static_cast<double>(width - 1), static_cast<double>(height - 1), kBackground,
                 LineStyle::FilledBox);
    for (size_t i = 0; i < lines.size(); ++i)
      drawText(tb, lines[i], placed[i].x + left, placed[i].y + top, style);
  } catch (const BasicError& error) {
    std::cerr << kName << ": error " << error.number() << ": " << error.message() << "\n";
    return 1;
  }

  // Crop to the ink as drawn, plus the margin.
  const Screen& screen = machine.screenBuffer();
  ClipRect ink{screen.width, screen.height, -1, -1};
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      if (screen.at(x, y) != kBackground) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
  if (ink.right < 0)  // nothing drawn: the box of the pens
    ink = {box.left + left, box.top + top, box.right + left, box.bottom + top};
  Picture picture;
  picture.machine = &machine;
  picture.area = {std::max(0, ink.left - margin), std::max(0, ink.top - margin),
                  std::min(screen.width - 1, ink.right + margin),
                  std::min(screen.height - 1, ink.bottom + margin)};
  picture.palette = screen.palette;
  picture.strokes = config.strokeLog;
  picture.paper = kBackground;
  picture.vector = &request.vector;
  if (colour.rgb) {
    // Colour 15 is drawn; a shadow (effect 2) falls in 7, half as bright.
    picture.palette[15] = *colour.rgb;
    picture.palette[7] = {static_cast<uint8_t>(colour.rgb->r / 2),
                          static_cast<uint8_t>(colour.rgb->g / 2),
                          static_cast<uint8_t>(colour.rgb->b / 2)};
  }
  if (background.index < 0) {
    picture.transparent = kBackground;
  } else {
    picture.palette[kBackground] =
        background.rgb ? *background.rgb : palette16()[static_cast<size_t>(background.index)];
  }
  if (const std::string problem = writePicture(picture, request.output); !problem.empty()) {
    std::cerr << kName << ": " << problem << "\n";
    return kExitUnwritable;
  }
  return 0;
}

}  // namespace

void addTextCommand(CLI::App& app, int& exitCode) {
  auto* cmd = app.add_subcommand(
      "text", "Turn a text into a picture cropped to its ink (one line per TEXT and line end)");
  auto request = std::make_shared<TextRequest>();
  cmd->add_option("--font", request->font,
                  "Font: a file, or a name looked up in the current folder, then among the "
                  "shipped fonts (ascii, outline, small); .VEC or .glyphs")
      ->type_name("NAME|FILE")
      ->capture_default_str();
  cmd->add_option("--size", request->size, "Size, 1 to 255 (4: a glyph unit is one pixel)")
      ->type_name("N")
      ->capture_default_str();
  cmd->add_option("--colour,--color", request->colour,
                  "Colour: 0 to 15 (the VGA colours) or #RRGGBB")
      ->type_name("C|#RRGGBB")
      ->capture_default_str();
  cmd->add_option("--angle", request->angle, "Angle in degrees, counter-clockwise, -360 to 360")
      ->type_name("A")
      ->capture_default_str();
  cmd->add_option("--effect", request->effect,
                  "0 plain, 1 bold, 2 shadowed, 3 rounded, 4 random colours")
      ->type_name("0-4")
      ->capture_default_str();
  cmd->add_option("--background", request->background, "transparent, 0 to 15, or #RRGGBB")
      ->type_name("transparent|C|#RRGGBB")
      ->capture_default_str();
  cmd->add_option("--margin", request->margin, "Pixels around the ink, 0 to 1000")
      ->type_name("PX")
      ->capture_default_str();
  cmd->add_option("--align", request->align, "Alignment of the lines: left, centre or right")
      ->type_name("left|centre|right")
      ->capture_default_str();
  cmd->add_option("-o,--output", request->output,
                  "The picture; its extension names the format (.png, .svg, .hpgl, .gcode); - "
                  "writes a PNG to standard output")
      ->type_name("FILE");
  addVectorOptions(*cmd, request->vector);
  cmd->add_option("TEXT", request->texts, "The text, UTF-8; each argument is a line");
  cmd->footer(
      "Lines go down by the height the font's glyphs cover plus two glyph units, times SIZE/4. "
      "Characters that code page 437 lacks are drawn as '?' with a warning; codes the font leaves "
      "empty get a warning too. A TEXT that begins with '-' needs '--' before it. Exit "
      "codes: 0 written, 1 the font or the picture failed, 2 a bad command line.");
  cmd->callback([request, &exitCode] { exitCode = runText(*request); });
}

}  // namespace vecfont::tools
