// HPGL and G-code of a drawing: cut at the page, ordered per pen, then written in machine
// coordinates.
#include "vecfont/writers/drawing_plotter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vecfont/writers/page.h"

namespace vecfont {

namespace {

// Three decimals, then trailing zeros and a bare point removed: 12.5 goes from "12.500" to "12.5",
// and 100 from "100.000" to "100". The point stops the stripping, so zeros of the whole part
// survive. A tiny negative such as -0.0001 ends as "-0", which is written "0".
std::string millimetres(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.3f", v);
  std::string s = text;
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

// A file refused for its size, its text let go.
PlotterFile tooLarge(const char* format, size_t mostBytes) {
  // A fresh result, so the travel, pens and warnings already tallied are dropped along with the
  // text.
  PlotterFile file;
  file.error = std::string("the ") + format + " would be larger than " +
               std::to_string(mostBytes >> 20) + " MiB (" + std::to_string(mostBytes) +
               " bytes), the most a plotter file may be";
  return file;
}

std::string hex(const Rgb& c) {
  // Holds exactly "#rrggbb" and its terminating zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

double length(const PagePoint& a, const PagePoint& b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// What both formats start from: the drawing cut at its page, its colours given pens (colours
// beyond `pens` drawn with the pen they share), and ordered.
struct Prepared {
  Drawing ordered;
  std::vector<Rgb> penColours;  // pen 1, 2, ...
  std::vector<std::string> warnings;
  PenTravel travel;
};

Prepared prepare(const Drawing& drawing, const PlotterSettings& settings, int pens) {
  Prepared out;
  Drawing cut = cutAtPage(drawing);
  std::vector<Rgb> colours;
  // Pens are numbered by the order in which colours first appear after the cut, so a colour with
  // no line left on the page takes no pen.
  for (const Polyline& line : cut.lines)
    if (std::find(colours.begin(), colours.end(), line.colour) == colours.end())
      colours.push_back(line.colour);
  // Zero only when there are no lines at all; the modulo below is then never reached, as it needs
  // more colours than pens.
  const size_t penCount = std::min(colours.size(), static_cast<size_t>(std::max(pens, 1)));
  out.penColours.assign(colours.begin(), colours.begin() + static_cast<long>(penCount));
  if (colours.size() > penCount) {
    out.warnings.push_back(std::to_string(colours.size()) + " colours on " +
                           std::to_string(penCount) + " pens: colours " +
                           std::to_string(penCount + 1) + " to " + std::to_string(colours.size()) +
                           " are drawn with pens 1 to " +
                           std::to_string(std::min(penCount, colours.size() - penCount)) +
                           " in turn (--pens sets how many the plotter holds)");
    // Each line takes its pen's first colour, so that a pen's strokes are drawn together.
    for (Polyline& line : cut.lines) {
      // With five colours on two pens, k runs from 0 to 4 and the pens come out as 1, 2, 1, 2, 1.
      // After this every line's colour is found in penColours, which penOf relies on.
      const size_t k = std::find(colours.begin(), colours.end(), line.colour) - colours.begin();
      line.colour = out.penColours[k % penCount];
    }
  }
  PenOrderOptions order = settings.order;
  // Bottom left in page coordinates, where y points down. Both writers flip y, so this is the
  // machine's origin, and the ordering starts from there unless the caller names another point.
  if (!order.start) order.start = PagePoint{0, cut.height};
  out.ordered = orderForPlotter(cut, order, &out.travel);
  return out;
}

void tally(PlotterFile& file, const Prepared& prepared) {
  file.travel = prepared.travel;
  file.penColours = prepared.penColours;
  file.warnings = prepared.warnings;
  // Counts the ordered lines, so strokes and drawn length describe what is written to the file,
  // not the drawing passed in. A dot adds a stroke but no length.
  for (const Polyline& line : prepared.ordered.lines) {
    ++file.strokes;
    for (size_t i = 1; i < line.points.size(); ++i)
      file.drawnMm += length(line.points[i - 1], line.points[i]);
  }
}

// Zero-based; the writers add 1 for the pen's number. A colour not in the list would give the
// list's size.
size_t penOf(const std::vector<Rgb>& penColours, const Rgb& colour) {
  return std::find(penColours.begin(), penColours.end(), colour) - penColours.begin();
}

}  // namespace

// Returns an empty string for a usable line, else a phrase for the caller to put after the line's
// name. Spaces and comments do not count towards the limit: "G1 X10 (go)" keeps five characters.
std::string gcodeLineProblem(std::string_view line) {
  size_t kept = 0;
  bool inComment = false;
  for (char c : line) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) return "holds a character other than printable ASCII";
    if (inComment) {
      // The first closing bracket ends the comment, as an opening one inside it is skipped like
      // other text.
      if (c == ')') inComment = false;
      continue;
    }
    if (c == '(') {
      inComment = true;
      continue;
    }
    if (c == ';') break;  // a comment to the end of the line
    if (c != ' ') ++kept;
  }
  if (inComment) return "has a comment that is not closed";
  if (kept == 0) return "holds no command";
  if (kept > kGcodeLineLimit)
    return "is " + std::to_string(kept) + " characters long; GRBL takes at most " +
           std::to_string(kGcodeLineLimit);
  return {};
}

PlotterFile hpglOfDrawing(const Drawing& drawing, const PlotterSettings& settings) {
  PlotterFile file;
  // Written as a negated "at most" so that a NaN side is refused too.
  if (!(drawing.width <= kHpglLimitMm && drawing.height <= kHpglLimitMm)) {
    file.error = "the page, " + millimetres(drawing.width) + " x " + millimetres(drawing.height) +
                 " mm, is beyond the 16-bit coordinates of HPGL (at most " +
                 millimetres(std::floor(kHpglLimitMm * 10) / 10) + " mm a side)";
    return file;
  }
  const Prepared prepared = prepare(drawing, settings, std::clamp(settings.pens, 1, kMaxPens));
  tally(file, prepared);
  const double height = drawing.height;
  // 40 plotter units make a millimetre. On a page 100 mm high, the point (10, 10) becomes
  // 400,3600.
  auto unit = [](double v) { return std::to_string(std::lround(v * 40)); };
  auto point = [&](const PagePoint& p) { return unit(p.x) + "," + unit(height - p.y); };
  std::string& out = file.text;
  out += "IN;\n";
  // No pen held yet, so the first line always selects one.
  size_t pen = SIZE_MAX;
  for (const Polyline& line : prepared.ordered.lines) {
    // Tested before each line, so the text outgrows the limit by little more than one line before
    // the work stops; the test after the loop catches the last line and the ending.
    if (out.size() > settings.mostBytes) return tooLarge("HPGL", settings.mostBytes);
    const size_t mine = penOf(prepared.penColours, line.colour);
    if (mine != pen) out += "SP" + std::to_string(mine + 1) + ";\n", pen = mine;
    out += "PU" + point(line.points.front()) + ";PD";
    // A dot: the pen lowered in place, which readers draw; a zero-length line they skip.
    for (size_t i = 1; i < line.points.size(); ++i)
      out += (i > 1 ? "," : "") + point(line.points[i]);
    out += ";\n";
  }
  out += "PU;SP0;\n";
  if (out.size() > settings.mostBytes) return tooLarge("HPGL", settings.mostBytes);
  return file;
}

PlotterFile gcodeOfDrawing(const Drawing& drawing, const PlotterSettings& settings) {
  PlotterFile file;
  const Prepared prepared = prepare(drawing, settings, kMaxPens);
  tally(file, prepared);
  const bool laser = settings.laserPower.has_value();
  // With a laser power set, the pen's own up and down commands are not used.
  const std::string up = laser ? "M5" : settings.penUp;
  const std::string down = laser ? "M3 S" + std::to_string(*settings.laserPower) : settings.penDown;
  const double height = drawing.height;
  auto xy = [&](const PagePoint& p) {
    return "X" + millimetres(p.x) + " Y" + millimetres(height - p.y);
  };

  std::string& out = file.text;
  out += "(vecfont: G-code for GRBL 1.1)\n";
  out += "(page " + millimetres(drawing.width) + " x " + millimetres(drawing.height) +
         " mm, units mm, origin bottom left, y up)\n";
  out += laser ? "(laser: M3 S" + std::to_string(*settings.laserPower) + " on, M5 off)\n"
               : std::string("(pen: lifted and lowered by the lines below)\n");
  for (size_t i = 0; i < prepared.penColours.size(); ++i)
    out += "(pen " + std::to_string(i + 1) + ": " + hex(prepared.penColours[i]) + ")\n";
  // Millimetres, absolute, feed per minute, the feed in force before the first G1.
  out += "G21\nG90\nG94\nF" + millimetres(settings.feed) + "\n";
  for (const std::string& line : settings.preamble) out += line + "\n";
  // Raises the pen or turns the laser off before the first G0, which would otherwise mark the way
  // to the first line.
  out += up + "\n";
  size_t pen = SIZE_MAX;
  for (const Polyline& line : prepared.ordered.lines) {
    if (out.size() > settings.mostBytes) return tooLarge("G-code", settings.mostBytes);
    const size_t mine = penOf(prepared.penColours, line.colour);
    // The first pen is taken to be in place; each later change pauses with M0 for the swap. The
    // line before has already ended with `up`, so nothing is drawn or burnt during the pause.
    if (mine != pen) {
      if (pen != SIZE_MAX)
        out += "M0 (pen " + std::to_string(mine + 1) + ": " + hex(line.colour) + ")\n";
      pen = mine;
    }
    out += "G0 " + xy(line.points.front()) + "\n" + down + "\n";
    // A dot burns while the laser dwells; a pen marks it going down.
    if (laser && line.points.size() == 1) out += "G4 P0.1\n";
    for (size_t i = 1; i < line.points.size(); ++i) out += "G1 " + xy(line.points[i]) + "\n";
    out += up + "\n";
  }
  // Returns to the origin with the pen up, ahead of the caller's closing lines; M2 then ends the
  // program after them.
  out += "G0 X0 Y0\n";
  for (const std::string& line : settings.postamble) out += line + "\n";
  out += "M2\n";
  if (out.size() > settings.mostBytes) return tooLarge("G-code", settings.mostBytes);
  return file;
}

}  // namespace vecfont
