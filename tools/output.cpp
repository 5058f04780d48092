// The pen line and the picture of the drawing subcommands.
#include "tools/output.h"

#include <cctype>
#include <filesystem>
#include <iostream>

#include "vecfont/backends/plotter.h"
#include "vecfont/backends/png.h"
#include "vecfont/backends/svg.h"

namespace vecfont::tools {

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

// ---- vector pictures ----

namespace {

std::string lowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace

bool needsStrokes(const std::string& path) {
  const std::string extension = lowerExtension(path);
  return extension == ".svg" || extension == ".hpgl" || extension == ".gcode";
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
      ->check(CLI::Range(0.001, 100.0))
      ->type_name("MM")
      ->capture_default_str();
  command.add_option("--feed", settings.feed, "G-code: feed of drawing moves, mm a minute")
      ->check(CLI::Range(1.0, 1e6))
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
