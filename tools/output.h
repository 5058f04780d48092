// What `vecfont draw` and `vecfont render` print and save after their run, in one place so
// that both speak alike, and the one way every command names a picture it writes.
#pragma once

#include <CLI/CLI.hpp>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "vecfont/services/machine.h"
#include "vecfont/services/strokes.h"

namespace vecfont::tools {

// The line a run-time error leaves on standard error: "error N: MESSAGE", then " (DETAIL)"
// where the error carries one (a font that failed to load names the file and line).
std::string errorLine(const BasicError& error);

// Prints "pen X Y", the integers POINT(0) and POINT(1) report, on standard output.
void printPen(Machine& machine);

// Saves the screen as `png` when one is named; on failure says so on standard error, prefixed
// with the command's name. Returns false only when a picture was asked for and not written.
bool savePicture(const Machine& machine, const std::string& png, const char* command);

// ---- vector pictures (SVG, HPGL, G-code) ----

// What the vector formats take from the command line.
struct VectorSettings {
  double scale = 0.25;  // millimetres a pixel (plotter files)
  double feed = 1000;   // G-code drawing feed, millimetres a minute
  std::string penUp = "G0 Z2", penDown = "G1 Z0";
  bool raster = false;   // plotter files: fills and console text too
  bool verbose = false;  // say what a plotter file holds on standard error
};

// Adds --scale, --feed, --pen-up, --pen-down, --raster and --verbose to a command.
void addVectorOptions(CLI::App& command, VectorSettings& settings);

// Whether writing `path` needs the machine's stroke log: its extension names a vector format.
bool needsStrokes(const std::string& path);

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
// command-line error.
CLI::Option* addOutputOption(CLI::App& command, std::string& file);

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
// looked up as (a bare name among the shipped fonts).
std::vector<std::filesystem::path> fontInputs(const std::string& name);

}  // namespace vecfont::tools
