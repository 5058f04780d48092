// What `vecfont draw` and `vecfont render` print and save after their run, in one place so
// that both speak alike.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "vecfont/services/machine.h"
#include "vecfont/services/strokes.h"

namespace vecfont::tools {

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

}  // namespace vecfont::tools
