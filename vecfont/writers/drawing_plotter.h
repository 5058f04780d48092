// Plotter files of a drawing (drawing.h): HPGL for pen plotters and G-code for GRBL 1.1
// machines (pen plotters with a Z lift or a servo, lasers). Both are in machine coordinates:
// millimetres (HPGL: 40 plotter units a millimetre) from the page's bottom left corner, y up,
// so that a point lands on the same place of the paper as in the SVG. What lies beyond the
// page is cut off; the strokes are ordered for short pen-up travel (pen_order.h).
//
//   vecfont::PlotterSettings settings;
//   settings.laserPower = 600;
//   vecfont::PlotterFile file = vecfont::gcodeOfDrawing(drawing, settings);
//   if (!file.error.empty()) report(file.error); else write(file.text);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vecfont/writers/drawing.h"
#include "vecfont/writers/pen_order.h"

namespace vecfont {

struct PlotterSettings {
  // G-code: the feed of drawing moves, millimetres a minute, > 0.
  double feed = 1000;
  // G-code: the lines that lift and lower the pen (each a valid command line, see
  // gcodeLineProblem).
  std::string penUp = "G0 Z2";
  std::string penDown = "G1 Z0";
  // G-code: a laser, switched on with "M3 S<power>" and off with "M5" instead of the pen lines.
  std::optional<int> laserPower;
  // G-code: lines written after the set-up and before the end.
  std::vector<std::string> preamble, postamble;
  // HPGL: the pens the plotter holds, 1..kMaxPens. Colours beyond share pens, in turn.
  int pens = 8;
  PenOrderOptions order;
  // The largest file made, bytes: past it the file is refused (`error`) as soon as it is.
  size_t mostBytes = size_t{64} << 20;
};

constexpr int kMaxPens = 256;
constexpr int kDefaultLaserPower = 1000;
// The longest line GRBL's line buffer holds, after spaces and comments are dropped.
constexpr size_t kGcodeLineLimit = 79;
// The largest page side HPGL's 16-bit coordinates reach, millimetres (32767 plotter units).
constexpr double kHpglLimitMm = 32767 / 40.0;

struct PlotterFile {
  std::string text;                   // the whole file; empty when `error` is set
  std::string error;                  // why no file could be made ("the page ... is beyond ...")
  std::vector<std::string> warnings;  // things the user should know (colours sharing pens)
  PenTravel travel;                   // pen-up travel, millimetres
  std::vector<Rgb> penColours;        // pen 1, 2, ...: the colour first drawn with it
  long strokes = 0;                   // pen-down runs
  double drawnMm = 0;                 // length drawn with the pen down
};

PlotterFile hpglOfDrawing(const Drawing& drawing, const PlotterSettings& settings = {});
PlotterFile gcodeOfDrawing(const Drawing& drawing, const PlotterSettings& settings = {});

// Why `line` cannot be a G-code line of a file for GRBL: empty when it can. It must be one line
// of printable ASCII, not empty, and hold at most kGcodeLineLimit characters once spaces and
// comments are dropped; comments must be closed.
std::string gcodeLineProblem(std::string_view line);

}  // namespace vecfont
