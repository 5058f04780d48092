// Plotter files of a machine's screen from its stroke log (strokes.h): HPGL and G-code for pen
// plotters, laser and CNC engraving. Pens are numbered from 1 in the order their colours are
// first drawn. Every line is drawn once (lines drawn again on the same
// points, in any direction, and lines hidden by the same shape drawn later are left out), lines
// that continue one another are drawn without lifting the pen, and the strokes of each pen are
// ordered to keep the travel with the pen up short. The background colour (0 unless told) is the
// paper and is not drawn; fills and console text only when asked, as rows of pen strokes.
//
//   vecfont::PlotterOptions options;
//   options.format = vecfont::PlotterOptions::Gcode;
//   vecfont::PlotterReport report;
//   std::string gcode = vecfont::plotterFile(machine, log, options, &report);
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "vecfont/services/machine.h"
#include "vecfont/services/strokes.h"

namespace vecfont {

struct PlotterOptions {
  enum Format { Hpgl, Gcode };
  Format format = Hpgl;
  // Millimetres per screen pixel across; a 320x200 screen's pixels are 6/5 as tall, as on a
  // 4:3 monitor.
  double scale = 0.25;
  // Also fills (P, filled boxes, CLS and VIEW in a colour other than 0) and console text.
  bool raster = false;
  // G-code: the feed of drawing moves in millimetres per minute, and the commands that lift and
  // lower the pen (one line each).
  double feed = 1000;
  std::string penUp = "G0 Z2";
  std::string penDown = "G1 Z0";
  // The part of the screen drawn, screen pixels, edges included; empty: the whole screen.
  ClipRect crop;
  // The attribute of the paper: what is drawn in it is not drawn.
  int paper = 0;
};

struct PlotterReport {
  int pens = 0;                     // colours drawn
  std::vector<uint8_t> penColours;  // the attribute of pen 1, 2, ...
  long strokes = 0;                 // pen-down runs
  double drawnMm = 0;               // length drawn with the pen down
  double travelMm = 0;              // pen-up travel, from the origin, in the order written
  double unorderedTravelMm = 0;  // pen-up travel had the strokes been drawn as the screen drew them
};

// Whether a pen command is acceptable: printable ASCII on one line, at most 200 characters.
bool validPenCommand(const std::string& command);

// The plotter file of the current screen; `report`, when given, says what it holds.
std::string plotterFile(const Machine& machine, const StrokeLog& log, const PlotterOptions& options,
                        PlotterReport* report = nullptr);

// Writes plotterFile to `path`. Returns an empty string on success, else what went wrong,
// naming the path.
std::string writePlotterFile(const Machine& machine, const StrokeLog& log,
                             const std::filesystem::path& path, const PlotterOptions& options,
                             PlotterReport* report = nullptr);

}  // namespace vecfont
