// The pen line and the pictures of the subcommands.
#include "tools/output.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "tools/numbers.h"
#include "tools/outputs.h"
#include "vecfont/fontkit/readfont.h"
#include "vecfont/writers/plotter.h"
#include "vecfont/writers/png.h"
#include "vecfont/writers/svg.h"

namespace vecfont::tools {

std::string errorLine(const BasicError& error) {
  std::string line = "error " + std::to_string(error.number()) + ": " + error.message();
  if (!error.detail().empty()) line += " (" + error.detail() + ")";
  return line;
}

void printPen(Machine& machine) {
  std::cout << "pen " << static_cast<int>(machine.point(0)) << ' '
            << static_cast<int>(machine.point(1)) << std::endl;
}

bool savePicture(const Machine& machine, const std::string& png, const char* command) {
  if (png.empty()) return true;
  const std::string problem = writeScreenPng(machine, png);
  if (problem.empty()) return true;
  std::cerr << command << ": " << problem << "\n";
  return false;
}

namespace {

RgbaImage pixelsOf(const Picture& picture) {
  const Screen& screen = picture.machine->screenBuffer();
  const ClipRect& a = picture.area;
  RgbaImage image;
  image.width = a.right - a.left + 1;
  image.height = a.bottom - a.top + 1;
  image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
  uint8_t* out = image.rgba.data();
  for (int y = a.top; y <= a.bottom; ++y)
    for (int x = a.left; x <= a.right; ++x, out += 4) {
      const bool inside = x >= 0 && y >= 0 && x < screen.width && y < screen.height;
      const int index = inside ? screen.at(x, y) : picture.transparent;
      if (index == picture.transparent) continue;  // stays (0, 0, 0, 0)
      const Rgb& c = picture.palette[static_cast<size_t>(index < 0 ? 0 : index)];
      out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = 255;
    }
  return image;
}

std::string writePng(const Picture& picture, const std::string& path) {
  const RgbaImage image = pixelsOf(picture);
  if (path == "-") return writeRgbaPng(image, stdout, "standard output");
  return writeRgbaPng(image, std::filesystem::path(path));
}

// The vector formats, drawn from the stroke log.
std::string writeSvg(const Picture& picture, const std::string& path) {
  if (!picture.strokes) return "no lines were kept for " + path;
  SvgOptions options;
  options.crop = picture.area;
  options.palette = &picture.palette;
  options.transparent = picture.transparent;
  return writeScreenSvg(*picture.machine, *picture.strokes, path, options);
}

std::string writePlotter(const Picture& picture, const std::string& path,
                         PlotterOptions::Format format) {
  if (!picture.strokes) return "no lines were kept for " + path;
  const VectorSettings settings = picture.vector ? *picture.vector : VectorSettings{};
  PlotterOptions options;
  options.format = format;
  options.scale = settings.scale;
  options.feed = settings.feed;
  options.penUp = settings.penUp;
  options.penDown = settings.penDown;
  options.raster = settings.raster;
  options.crop = picture.area;
  options.paper = picture.paper;
  PlotterReport report;
  const std::string problem =
      writePlotterFile(*picture.machine, *picture.strokes, path, options, &report);
  if (problem.empty() && settings.verbose) {
    char line[200];
    std::snprintf(line, sizeof line,
                  "%s: %ld strokes, %d pens, %.1f mm drawn, pen-up travel %.1f mm (%.1f mm in "
                  "the order drawn)\n",
                  path.c_str(), report.strokes, report.pens, report.drawnMm, report.travelMm,
                  report.unorderedTravelMm);
    std::cerr << line;
    for (size_t i = 0; i < report.penColours.size(); ++i) {
      const Rgb& c = picture.palette[report.penColours[i]];
      std::snprintf(line, sizeof line, "  pen %zu: attribute %d, #%02x%02x%02x\n", i + 1,
                    report.penColours[i], c.r, c.g, c.b);
      std::cerr << line;
    }
  }
  return problem;
}

std::string writeHpgl(const Picture& picture, const std::string& path) {
  return writePlotter(picture, path, PlotterOptions::Hpgl);
}

std::string writeGcode(const Picture& picture, const std::string& path) {
  return writePlotter(picture, path, PlotterOptions::Gcode);
}

// The formats by extension (lower case), each with its writer and whether it is drawn from the
// stroke log.
struct Format {
  const char* extension;
  std::string (*write)(const Picture&, const std::string&);
  bool fromStrokes;
};
constexpr Format kFormats[] = {
    {".png", writePng, false},
    {".svg", writeSvg, true},
    {".hpgl", writeHpgl, true},
    {".gcode", writeGcode, true},
};

const Format* formatOf(const std::string& path) {
  if (path == "-") return &kFormats[0];
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Format& format : kFormats)
    if (extension == format.extension) return &format;
  return nullptr;
}

}  // namespace

bool knownFormat(const std::string& path) {
  return formatOf(path) != nullptr;
}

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

CLI::Option* addOutputOption(CLI::App& command, std::string& file) {
  return command
      .add_option(
          "-o,--output", file,
          "Write the picture to FILE, in the format of its extension (" + knownFormats() + ")")
      ->type_name("FILE")
      ->check(CLI::Validator(
          [](std::string& name) -> std::string {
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
  picture.area = {0, 0, screen.width - 1, screen.height - 1};
  picture.palette = screen.palette;
  picture.strokes = machine.config().strokeLog;
  picture.vector = vector;
  const std::string problem = writePicture(picture, file);
  if (problem.empty()) return true;
  std::cerr << command << ": " << problem << "\n";
  return false;
}

std::string picturesProblem(const std::string& png, const std::string& output,
                            const std::vector<std::filesystem::path>& inputs) {
  if (!png.empty())
    if (std::string problem = pictureOutputProblem("--png", png, ".png", "a PNG picture", inputs);
        !problem.empty())
      return problem;
  if (!output.empty()) return outputProblem("-o", output, {}, "", inputs);
  return {};
}

std::vector<std::filesystem::path> fontInputs(const std::string& name) {
  std::vector<std::filesystem::path> files{name};
  try {
    files.push_back(findFont(name));
  } catch (const FontError&) {
    // Not found: nothing more it could be.
  }
  return files;
}

bool needsStrokes(const std::string& path) {
  const Format* format = formatOf(path);
  return format && format->fromStrokes;
}

void addVectorOptions(CLI::App& command, VectorSettings& settings) {
  auto penCommand = CLI::Validator(
      [](const std::string& text) {
        return validPenCommand(text) ? std::string()
                                     : std::string(
                                           "one line of printable ASCII, at most 200 "
                                           "characters");
      },
      "CMD");
  command
      .add_option("--scale", settings.scale,
                  "Plotter files (.hpgl, .gcode): millimetres a screen pixel, 0.001 to 100")
      ->transform(realIn(0.001, 100.0))
      ->type_name("MM")
      ->capture_default_str();
  command.add_option("--feed", settings.feed, "G-code: feed of drawing moves, mm a minute")
      ->transform(realIn(1.0, 1e6))
      ->type_name("MM_PER_MIN")
      ->capture_default_str();
  command.add_option("--pen-up", settings.penUp, "G-code: the command that lifts the pen")
      ->check(penCommand)
      ->capture_default_str();
  command.add_option("--pen-down", settings.penDown, "G-code: the command that lowers the pen")
      ->check(penCommand)
      ->capture_default_str();
  command.add_flag("--raster", settings.raster,
                   "Plotter files: draw fills and console text too, as rows of strokes");
  command.add_flag("--verbose", settings.verbose,
                   "Plotter files: say how many strokes and pens, the length drawn and the "
                   "pen-up travel");
}

}  // namespace vecfont::tools
