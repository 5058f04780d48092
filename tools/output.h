// What the drawing commands save after their run, in one place so that they speak alike, and
// the one way every command names a picture it writes. What a run prints is the runs' result.
#pragma once

#include <CLI/CLI.hpp>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/named_options.h"
#include "vecfont/fontkit/readfont.h"
#include "vecfont/services/machine.h"
#include "vecfont/services/strokes.h"
#include "vecfont/writers/drawing_plotter.h"
#include "vecfont/writers/page.h"
#include "vecfont/writers/plotter.h"

namespace vecfont::tools {

// Saves the screen as `png` when one is named; on failure says so on standard error, prefixed
// with the command's name. Returns false only when a picture was asked for and not written.
bool savePicture(const Machine& machine, const std::string& png, const char* command);

// ---- vector pictures (SVG, HPGL, G-code) ----

// What the vector formats take from the command line; the defaults are the writers' own.
struct VectorSettings {
  double scale = ScreenDrawingOptions{}.scale;  // millimetres a pixel
  double feed = PlotterSettings{}.feed;         // G-code drawing feed, millimetres a minute
  std::string penUp = PlotterSettings{}.penUp, penDown = PlotterSettings{}.penDown;
  std::string laser;                             // G-code: the laser's power as typed; empty: a pen
  std::vector<std::string> preamble, postamble;  // G-code lines
  int pens = PlotterSettings{}.pens;             // HPGL: the pens the plotter holds
  bool noOptimise = false;                       // keep the drawing order
  std::string page;                              // --page as typed; empty: the picture's own size
  bool landscape = false;                        // the page turned sideways
  std::string at;                                // --at as typed; empty: 10mm,10mm
  bool raster = false;                           // plotter files: fills and console text too
  bool verbose = false;                          // say what a plotter file holds on standard error
};

// Adds the options of the vector formats to a command: --scale, --feed, --pen-up, --pen-down,
// --laser, --preamble, --postamble, --pens, --no-optimise, --page, --landscape, --at, --raster
// and --verbose (those `line` names). Every value is checked as it is parsed: a bad one is a
// usage error naming the option and echoing the value. Where the drawing's box goes on the page
// is --page-at, and also --at unless the command has an --at of its own.
enum class PageAt { AlsoAt, Only };
void addVectorOptions(CLI::App& command, VectorSettings& settings, const NamedOptions& line,
                      PageAt pageAt = PageAt::AlsoAt);

// The page --page and --landscape ask for, millimetres; nothing without --page.
std::optional<PageSize> pageOf(const VectorSettings& settings);
// Where --at puts the drawing's box on the page, millimetres from its top left corner.
PagePoint atOf(const VectorSettings& settings);
// The settings of the plotter writers.
PlotterSettings plotterSettings(const VectorSettings& settings);
// What --verbose says of a plotter file written to `path`, on standard error.
void reportPlotterFile(const std::string& path, const PlotterFile& file);

// Whether writing `path` needs the machine's stroke log: its extension names a vector format.
bool needsStrokes(const std::string& path);
// Whether a run that writes the PNG `png` and the file `output` (either may be empty) needs the
// picture's pixels: a PNG does; the vector formats, drawn from the stroke log, do not.
bool needsPixels(const std::string& png, const std::string& output);

// A picture a command made, for whichever format its output file asks for: a part of the
// machine's screen, the colour of every attribute, and the geometry drawn.
struct Picture {
  const Machine* machine = nullptr;
  ClipRect area;                   // the part of the screen shown, in screen pixels
  std::array<Rgb, 256> palette{};  // the colour of each attribute
  int transparent = -1;            // pixels of this attribute are see-through; -1: none
  // The geometry of the picture, which the vector formats (.svg, .hpgl, .gcode) are drawn from:
  // the machine's stroke log (needsStrokes tells when one must be kept); null: none.
  const StrokeLog* strokes = nullptr;
  // The attribute a plotter leaves as the paper.
  int paper = 0;
  // The settings of the plotter files; null: the defaults.
  const struct VectorSettings* vector = nullptr;
};

// Whether `path` names a format writePicture knows ("-" is standard output, PNG).
bool knownFormat(const std::string& path);
// The extensions writePicture knows, for messages: ".png, .svg, .hpgl, .gcode".
std::string knownFormats();

// Writes the picture to `path` in the format its extension names ("-": PNG to standard
// output). Returns an empty string on success, else what went wrong, naming the path.
std::string writePicture(const Picture& picture, const std::string& path);

// Adds `-o,--output FILE` to a command whose standard output is its report: the picture in the
// format of the file's extension; an extension writePicture does not know, or "-", is a
// command-line error. Null when `line` does not name it.
CLI::Option* addOutputOption(CLI::App& command, std::string& file, const NamedOptions& line);

// Saves the whole screen as `file` through writePicture when one is named; on failure says so
// on standard error, prefixed with the command's name. Returns false only when a picture was
// asked for and not written.
bool saveOutput(const Machine& machine, const std::string& file, const char* command,
                const VectorSettings* vector = nullptr);

// Why the pictures a command is asked for (`png` given with --png, `output` with -o; empty:
// none) may not be written: the one of them that is a file the command reads (`inputs`), or a
// --png whose extension names another format. One line naming the option; empty when both may.
std::string picturesProblem(const std::string& png, const std::string& output,
                            const std::vector<std::filesystem::path>& inputs);

// The files a font named on the command line may be: the name as given and the file it is
// looked up as (a bare name among the shipped fonts, chosen by `prefer`).
std::vector<std::filesystem::path> fontInputs(const std::string& name,
                                              FontPreference prefer = FontPreference::vec);

}  // namespace vecfont::tools
