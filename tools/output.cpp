// The pen line and the pictures of the subcommands.
#include "tools/output.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "tools/numbers.h"
#include "tools/outputs.h"
#include "vecfont/fontkit/readfont.h"
#include "vecfont/toolbox/cp437text.h"
#include "vecfont/typeset/units.h"
#include "vecfont/writers/cairo_drawing.h"
#include "vecfont/writers/document.h"
#include "vecfont/writers/drawing_plotter.h"
#include "vecfont/writers/drawing_svg.h"
#include "vecfont/writers/page.h"
#include "vecfont/writers/plotter.h"
#include "vecfont/writers/png.h"
#include "vecfont/writers/svg.h"

namespace vecfont::tools {

bool savePicture(const Machine& machine, const std::string& png, const char* command) {
  if (png.empty()) return true;
  const std::string problem = writeScreenPng(machine, png);
  if (problem.empty()) return true;
  std::cerr << command << ": " << problem << "\n";
  return false;
}

namespace {

// The area's right and bottom edges are inclusive: left 0 and right 319 give 320 columns. Parts of
// the area that lie off the screen come out as clear pixels, so the image has the size of the area
// even there.
RgbaImage pixelsOf(const Picture& picture) {
  const Screen& screen = picture.machine->screenBuffer();
  const ClipRect& a = picture.area;
  RgbaImage image;
  image.width = a.right - a.left + 1;
  image.height = a.bottom - a.top + 1;
  // The zero fill is what makes skipped pixels fully clear. The cast comes first so that the
  // product is worked out in size_t and not in int.
  image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
  // Rows follow one another without padding, and the inner loop's increment moves this pointer, so
  // the `continue` for a clear pixel still steps over its four bytes.
  uint8_t* out = image.rgba.data();
  for (int y = a.top; y <= a.bottom; ++y)
    for (int x = a.left; x <= a.right; ++x, out += 4) {
      const bool inside = x >= 0 && y >= 0 && x < screen.width && y < screen.height;
      // Off the screen the attribute is taken to be the transparent one, whatever its value, so
      // the test below skips the pixel and at() is not asked for a place outside.
      const int index = inside ? screen.at(x, y) : picture.transparent;
      if (index == picture.transparent) continue;  // stays (0, 0, 0, 0)
      // A negative attribute that is not the transparent one takes entry 0; cast as it stands it
      // would become a huge subscript.
      const Rgb& c = picture.palette[static_cast<size_t>(index < 0 ? 0 : index)];
      out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = 255;
    }
  return image;
}

// formatOf sends "-" here too, so this writer has to tell standard output from a file.
std::string writePng(const Picture& picture, const std::string& path) {
  const RgbaImage image = pixelsOf(picture);
  if (path == "-") return writeRgbaPng(image, stdout, "standard output");
  return writeRgbaPng(image, std::filesystem::path(path));
}

// Declared ahead because writeSvg uses it before its definition. It dereferences picture.strokes,
// so each caller first returns a message when that is null.
Drawing placedDrawing(const Picture& picture, const VectorSettings& settings);

// The vector formats, drawn from the stroke log. An SVG on a page is the drawing in millimetres,
// one layer a pen, as the plotter files are; else the screen as it shows, pixel for pixel.
std::string writeSvg(const Picture& picture, const std::string& path) {
  if (!picture.strokes) return "no lines were kept for " + path;
  // Both ways out of this branch return, so the screen writer below runs when there are no vector
  // settings or no --page. The drawing is built inside the try, which turns DrawingTooLarge into a
  // message like any other failure.
  if (picture.vector && !picture.vector->page.empty()) try {
      return writeDrawingSvg(placedDrawing(picture, *picture.vector), path);
    } catch (const DrawingTooLarge& error) {
      return "cannot write " + path + ": " + error.what();
    }
  SvgOptions options;
  options.crop = picture.area;
  options.palette = &picture.palette;
  options.transparent = picture.transparent;
  // The same size on paper as the plotter files.
  options.millimetresPerPixel = picture.vector ? picture.vector->scale : VectorSettings{}.scale;
  return writeScreenSvg(*picture.machine, *picture.strokes, path, options);
}

// The picture as a drawing on the page the settings ask for: the part of the screen shown,
// or with --page the drawing's box placed at --at on that page.
Drawing placedDrawing(const Picture& picture, const VectorSettings& settings) {
  // The scale set here turns pixels into millimetres, so the drawing already has its real size
  // before a page comes into play; at 0.5 mm a pixel, 320 pixels span 160 mm.
  ScreenDrawingOptions options;
  options.scale = settings.scale;
  options.raster = settings.raster;
  options.mostRasterRows = kMostRasterRows;
  options.crop = picture.area;
  options.paper = picture.paper;
  options.palette = &picture.palette;
  Drawing drawing = screenDrawing(*picture.machine, *picture.strokes, options);
  // Without a page the drawing keeps the size and origin that screenDrawing gave it, and --at has
  // no effect.
  if (const std::optional<PageSize> page = pageOf(settings))
    drawing = placeOnPage(drawing, *page, atOf(settings));
  return drawing;
}

// The whole file is made in memory before anything is written, so a drawing that is too large or
// that the writer refuses leaves an existing file at `path` untouched. Warnings and the --verbose
// report come after the file is written and do not change the result, which stays empty for
// success.
std::string writePlotter(const Picture& picture, const std::string& path, bool hpgl) {
  if (!picture.strokes) return "no lines were kept for " + path;
  // Copied so that the code below works with one object whether the picture carries settings or
  // not.
  const VectorSettings settings = picture.vector ? *picture.vector : VectorSettings{};
  PlotterFile file;
  try {
    // The two writers take the same drawing and settings and differ in the text they make. An
    // exception from either step lands in the handler below.
    file = hpgl ? hpglOfDrawing(placedDrawing(picture, settings), plotterSettings(settings))
                : gcodeOfDrawing(placedDrawing(picture, settings), plotterSettings(settings));
  } catch (const DrawingTooLarge& error) {
    return "cannot write " + path + ": " + error.what();
  }
  // The writers also report trouble through this field, apart from the exception; it must be
  // looked at before file.text is used.
  if (!file.error.empty()) return "cannot write " + path + ": " + file.error;
  if (const std::string problem = writeDocument(path, file.text); !problem.empty()) return problem;
  for (const std::string& warning : file.warnings) std::cerr << path << ": " << warning << "\n";
  if (settings.verbose) reportPlotterFile(path, file);
  return {};
}

// A PDF page of the drawing, in millimetres as the plotter files are; without --page on the
// screen's own paper colour, as the screen shows it.
std::string writePdf(const Picture& picture, const std::string& path) {
  if (!picture.strokes) return "no lines were kept for " + path;
  const VectorSettings settings = picture.vector ? *picture.vector : VectorSettings{};
  Drawing drawing = placedDrawing(picture, settings);
  // The paper attribute is used as a subscript here, so it must lie from 0 to 255. With --page the
  // background is left as placedDrawing made it.
  if (settings.page.empty())
    drawing.background = picture.palette[static_cast<size_t>(picture.paper)];
  return writeDrawingPdf(drawing, path);
}

// Fixes the last argument of writePlotter so that the function fits the pointer in Format.
std::string writeHpgl(const Picture& picture, const std::string& path) {
  return writePlotter(picture, path, true);
}

std::string writeGcode(const Picture& picture, const std::string& path) {
  return writePlotter(picture, path, false);
}

// The formats by extension (lower case), each with its writer and whether it is drawn from the
// stroke log.
struct Format {
  // With its dot and in lower case, since formatOf compares it with a lowered extension.
  const char* extension;
  // Returns an empty string on success, else the message that writePicture passes on.
  std::string (*write)(const Picture&, const std::string&);
  // Read by needsStrokes, and through it by needsPixels; a vector format marked false here would
  // be run without a stroke log being asked for.
  bool fromStrokes;
};
// PNG must stay first: formatOf answers "-" with entry 0. The order is also the one in which
// knownFormats lists the extensions.
constexpr Format kFormats[] = {
    {".png", writePng, false},  {".svg", writeSvg, true},     {".pdf", writePdf, true},
    {".hpgl", writeHpgl, true}, {".gcode", writeGcode, true},
};

// Points into the static table, or is null for an unknown extension. "plan.SVG" finds .svg; a file
// called just ".png" has no extension by the rules of std::filesystem and finds nothing.
const Format* formatOf(const std::string& path) {
  if (path == "-") return &kFormats[0];
  std::string extension = std::filesystem::path(path).extension().string();
  // tolower is undefined for negative values other than EOF, which a plain char above 127 may be;
  // hence the cast to unsigned char.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Format& format : kFormats)
    if (extension == format.extension) return &format;
  return nullptr;
}

}  // namespace

bool knownFormat(const std::string& path) {
  return formatOf(path) != nullptr;
}

// Built from the table, so the help of -o and the error messages follow when a format is added.
std::string knownFormats() {
  std::string list;
  for (const Format& format : kFormats) {
    if (!list.empty()) list += ", ";
    list += format.extension;
  }
  return list;
}

std::string writePicture(const Picture& picture, const std::string& path) {
  const Format* format = formatOf(path);
  if (!format) return "cannot tell the format of " + path + " (known: " + knownFormats() + ")";
  return format->write(picture, path);
}

// The check runs while the command line is parsed, so a name with an unknown extension is refused
// before the command does its work.
CLI::Option* addOutputOption(CLI::App& command, std::string& file, const NamedOptions& line) {
  CLI::Option* option = line.addOption(
      command, "-o,--output", file,
      "Write the picture to FILE, in the format of its extension (" + knownFormats() + ")");
  if (option == nullptr) return nullptr;
  return option->type_name("FILE")->check(CLI::Validator(
      [](std::string& name) -> std::string {
        // This has to come before the knownFormat test, which accepts "-" as PNG.
        if (name == "-") return "standard output carries the report; name a file";
        if (knownFormat(name)) return {};
        return "cannot tell the format of '" + name + "' (known: " + knownFormats() + ")";
      },
      ""));
}

bool saveOutput(const Machine& machine, const std::string& file, const char* command,
                const VectorSettings* vector) {
  if (file.empty()) return true;
  const Screen& screen = machine.screenBuffer();
  Picture picture;
  picture.machine = &machine;
  // Inclusive corners: a screen of 320 by 200 gives 0, 0, 319, 199. The transparent and paper
  // attributes keep their defaults, -1 and 0.
  picture.area = {0, 0, screen.width - 1, screen.height - 1};
  picture.palette = screen.palette;
  // This may be null when no log was kept; a PNG is still written then, while the vector writers
  // return their "no lines were kept" message.
  picture.strokes = machine.config().strokeLog;
  picture.vector = vector;
  const std::string problem = writePicture(picture, file);
  if (problem.empty()) return true;
  std::cerr << command << ": " << problem << "\n";
  return false;
}

// The --png option is looked at first, and the first problem found is the one reported.
std::string picturesProblem(const std::string& png, const std::string& output,
                            const std::vector<std::filesystem::path>& inputs) {
  if (!png.empty())
    if (std::string problem = pictureOutputProblem("--png", png, ".png", "a PNG picture", inputs);
        !problem.empty())
      return problem;
  // The empty list of extensions turns off that test in outputProblem, so what remains is whether
  // the file is one of the inputs.
  if (!output.empty()) return outputProblem("-o", output, {}, "", inputs);
  return {};
}

// The name as given stays in the list even when no such file exists; the comparison with an output
// skips names it cannot stat, and a file listed twice does no harm.
std::vector<std::filesystem::path> fontInputs(const std::string& name, FontPreference prefer) {
  std::vector<std::filesystem::path> files{name};
  try {
    files.push_back(findFont(name, prefer));
  } catch (const FontError&) {
    // Not found: nothing more it could be.
  }
  return files;
}

// An unknown extension and an empty path both give false.
bool needsStrokes(const std::string& path) {
  const Format* format = formatOf(path);
  return format && format->fromStrokes;
}

// The empty test on `output` is needed because needsStrokes("") is false and would otherwise count
// as a need for pixels. With no --png, "a.svg" gives false, while "a.png" and "-" give true.
bool needsPixels(const std::string& png, const std::string& output) {
  return !png.empty() || (!output.empty() && !needsStrokes(output));
}

namespace {

// %g drops trailing zeros, so a limit reads "10000" where std::to_string would give
// "10000.000000".
std::string millimetresText(double mm) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", mm);
  return text;
}

// Why `text` is no length from `lowest` to `highest` millimetres; empty when it is one, and then
// `value` holds it in millimetres. A bare number counts `bareUnit` mm a unit: on paper, mm.
std::string lengthProblem(std::string_view text, double lowest, double highest, double& value,
                          double bareUnit = 1) {
  std::string problem;
  const std::optional<double> mm = typeset::parseLength(text, problem, bareUnit);
  if (!mm) return problem;
  // Stored before the range is checked, so `value` may change even when a problem is returned.
  value = *mm;
  // Written as a negated "inside" test so that a NaN, for which both comparisons are false, is
  // refused.
  if (!(value >= lowest && value <= highest))
    return "'" + shownText(text) + "' is out of range (" + millimetresText(lowest) + " to " +
           millimetresText(highest) + " mm)";
  return {};
}

// Bounds --at as well, in both directions, so the box may start left of the page or above it.
constexpr double kLargestPage = 10000;  // millimetres a side

std::string pageProblem(std::string_view text, PageSize& page) {
  if (std::optional<PageSize> named = namedPage(text)) {
    page = *named;
    return {};
  }
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos)
    return "'" + shownText(text) + "' is no page (A3, A4, A5, A6, letter or WIDTHxHEIGHT)";
  // A unit after the height counts for the width too: "300x200mm", "12x9in".
  const std::string_view height = text.substr(x + 1);
  // In "12x9in" the height's inch gives 25.4, so the bare 12 becomes 304.8 mm. The unit applies to
  // a bare width alone: one with its own unit keeps it, and with no unit on either side both are
  // millimetres.
  const double unit = typeset::unitOf(height).value_or(1);
  if (std::string problem = lengthProblem(text.substr(0, x), 1, kLargestPage, page.width, unit);
      !problem.empty())
    return problem;
  return lengthProblem(height, 1, kLargestPage, page.height);
}

// Unlike a page, the two lengths do not share a unit: "1,2in" is 1 mm across and 50.8 mm down.
// Negative values are allowed.
std::string atProblem(std::string_view text, PagePoint& at) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos)
    return "'" + shownText(text) + "' is not X,Y (two lengths, as 20mm,30mm)";
  if (std::string problem = lengthProblem(text.substr(0, comma), -kLargestPage, kLargestPage, at.x);
      !problem.empty())
    return problem;
  return lengthProblem(text.substr(comma + 1), -kLargestPage, kLargestPage, at.y);
}

}  // namespace

std::optional<PageSize> pageOf(const VectorSettings& settings) {
  if (settings.page.empty()) return std::nullopt;
  PageSize page;
  // Text that does not parse counts as no page here; the message is given earlier, when the
  // option's check runs the same function.
  if (!pageProblem(settings.page, page).empty()) return std::nullopt;
  // The sides are swapped, not sorted: 300x200 with --landscape becomes 200 wide and 300 high.
  if (settings.landscape) std::swap(page.width, page.height);
  return page;
}

PagePoint atOf(const VectorSettings& settings) {
  PagePoint at{10, 10};
  // The result is not looked at because the option's check has already run this function on the
  // same text.
  if (!settings.at.empty()) atProblem(settings.at, at);
  return at;
}

PlotterSettings plotterSettings(const VectorSettings& settings) {
  PlotterSettings out;
  out.feed = settings.feed;
  out.penUp = settings.penUp;
  out.penDown = settings.penDown;
  // Empty text leaves laserPower at its default, so a typed 0 stays distinct from no --laser. stoi
  // throws on text that is no number; the option's transform has by then reduced the text to plain
  // decimal within int's range.
  if (!settings.laser.empty()) out.laserPower = std::stoi(settings.laser);
  out.preamble = settings.preamble;
  out.postamble = settings.postamble;
  out.pens = settings.pens;
  out.order.optimise = !settings.noOptimise;
  return out;
}

void reportPlotterFile(const std::string& path, const PlotterFile& file) {
  // The path goes beside the figures, not through a buffer of fixed size: never cut.
  char line[300];
  // snprintf cuts at the size of the buffer, so very large figures could shorten the line but not
  // overrun it.
  std::snprintf(line, sizeof line,
                ": %ld strokes, %zu pens, %.1f mm drawn, pen-up travel %.1f mm (%.1f mm in "
                "the order drawn, %.1f mm nearest first)\n",
                file.strokes, file.penColours.size(), file.drawnMm, file.travel.ordered,
                file.travel.drawingOrder, file.travel.nearestNeighbour);
  std::cerr << shownText(path) << line;
  // Pens are numbered from 1 in the report; a first pen of colour (255, 128, 0) reads "pen 1:
  // #ff8000".
  for (size_t i = 0; i < file.penColours.size(); ++i) {
    const Rgb& c = file.penColours[i];
    std::snprintf(line, sizeof line, "  pen %zu: #%02x%02x%02x\n", i + 1, c.r, c.g, c.b);
    std::cerr << line;
  }
}

// CLI11 keeps references to the fields of `settings`, so the object must outlive the parsing. Each
// addOption may return null when `line` does not name the option, hence the test before anything
// is chained to it. The shown defaults are captured at this moment, so they must be set before the
// call.
void addVectorOptions(CLI::App& command, VectorSettings& settings, const NamedOptions& line,
                      PageAt pageAt) {
  // gcodeLineProblem gives the reason alone, so the value is put in front of it; an empty result
  // must stay empty, since CLI11 takes any other text as a refusal.
  auto gcodeLine = CLI::Validator(
      [](const std::string& text) {
        const std::string problem = gcodeLineProblem(text);
        return problem.empty() ? problem : "'" + shownText(text) + "' " + problem;
      },
      "LINE");
  if (auto* o = line.addOption(command, "--scale", settings.scale,
                               "Vector files: millimetres a screen pixel, 0.001 to 100"))
    o->transform(realIn(0.001, 100.0))->type_name("MM")->capture_default_str();
  if (auto* o = line.addOption(command, "--feed", settings.feed,
                               "G-code: feed of drawing moves, mm a minute"))
    o->transform(realIn(1.0, 1e6))->type_name("MM_PER_MIN")->capture_default_str();
  if (auto* o = line.addOption(command, "--pen-up", settings.penUp,
                               "G-code: the line that lifts the pen"))
    o->check(gcodeLine)->capture_default_str();
  if (auto* o = line.addOption(command, "--pen-down", settings.penDown,
                               "G-code: the line that lowers the pen"))
    o->check(gcodeLine)->capture_default_str();
  // Kept as text because the power may be left out, and a separate word after --laser could then
  // be taken for it; that is why the help asks for --laser=POWER.
  if (auto* o = line.addOption(
          command, "--laser", settings.laser,
          "G-code: a laser, on with M3 S<POWER> and off with M5 instead of the pen lines "
          "(POWER 0 to 100000, default 1000; give it as --laser=POWER)"))
    o->expected(0, 1)
        ->default_str(std::to_string(kDefaultLaserPower))
        ->transform(wholeIn(0, 100000))
        ->type_name("[POWER]");
  // An option bound to a vector would take several words in a row; expected(1) limits each use to
  // one, and TakeAll gathers the repeated uses instead of refusing them.
  if (auto* o =
          line.addOption(command, "--preamble", settings.preamble,
                         "G-code: a line to run after the set-up, before drawing (repeatable)"))
    o->check(gcodeLine)->type_name("LINE")->expected(1)->multi_option_policy(
        CLI::MultiOptionPolicy::TakeAll);
  if (auto* o = line.addOption(command, "--postamble", settings.postamble,
                               "G-code: a line to run at the end, back at the origin (repeatable)"))
    o->check(gcodeLine)->type_name("LINE")->expected(1)->multi_option_policy(
        CLI::MultiOptionPolicy::TakeAll);
  if (auto* o = line.addOption(command, "--pens", settings.pens,
                               "HPGL: the pens the plotter holds; colours beyond share them"))
    o->transform(wholeIn(1, kMaxPens))->capture_default_str();
  line.addFlag(command, "--no-optimise", settings.noOptimise,
               "Plotter files: draw the strokes in the order they were made, pen by pen");
  // The check parses into a page that is thrown away and the option keeps the typed text. pageOf
  // parses it again later, when --landscape is known whatever the order of the options.
  if (auto* o =
          line.addOption(command, "--page", settings.page,
                         "Vector files: put the drawing on a page: A3, A4, A5, A6, letter or "
                         "WIDTHxHEIGHT (lengths in mm, cm, in, pt or px; a bare number is mm)"))
    o->check(CLI::Validator(
                 [](const std::string& text) {
                   PageSize page;
                   return pageProblem(text, page);
                 },
                 ""))
        ->type_name("PAGE");
  line.addFlag(command, "--landscape", settings.landscape,
               "Vector files: the page turned sideways");
  // Both names belong to one option. CLI11 refuses a name that a command already has, so a command
  // with its own --at must pass PageAt::Only.
  if (auto* o = line.addOption(
          command, pageAt == PageAt::AlsoAt ? "--at,--page-at" : "--page-at", settings.at,
          "Vector files: with --page, where the top left corner of the drawing's box "
          "goes, from the page's top left corner (default 10mm,10mm; a bare number is mm)"))
    o->check(CLI::Validator(
                 [](const std::string& text) {
                   PagePoint at;
                   return atProblem(text, at);
                 },
                 ""))
        ->type_name("X,Y");
  // The limit in the help is the same constant that placedDrawing hands to screenDrawing.
  line.addFlag(command, "--raster", settings.raster,
               "Plotter files: draw fills and console text too, as rows of strokes (at most " +
                   std::to_string(kMostRasterRows) +
                   " rows; a plotter file larger than 64 MiB is refused, exit code 4)");
  line.addFlag(command, "--verbose", settings.verbose,
               "Plotter files: say how many strokes and pens, the length drawn and the "
               "pen-up travel against the drawing order and nearest first");
}

}  // namespace vecfont::tools
