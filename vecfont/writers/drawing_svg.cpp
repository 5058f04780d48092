// SVG of a Drawing: its polylines cut at the page and gathered into one layer a pen.
#include "vecfont/writers/drawing_svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vecfont/writers/file.h"
#include "vecfont/writers/page.h"

namespace vecfont {

namespace {

// The path data one <path> holds at most before the next begins: XML readers refuse attribute
// values of many megabytes (libxml2 beyond 10 MB), and a long text's ink in one colour would
// make one.
constexpr size_t kMostPathData = 64 * 1024;

void appendNumber(std::string& out, double value) {
  if (!std::isfinite(value) || std::fabs(value) < 1e-9) value = 0;
  char text[400];  // the fixed form of a double has at most 309 digits before the point, and
                   // the shortest round trip at most 17 significant ones
#if defined(__cpp_lib_to_chars)
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (error == std::errc()) {
    out.append(text, end);
    return;
  }
#endif
  // Where the library has no shortest form of a double (the browser build's): the fewest
  // significant digits that read back as the same value, then written without an exponent.
  int digits = 1;
  for (; digits < 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
  const int exponent = std::atoi(std::strchr(text, 'e') + 1);
  const int decimals = std::max(0, digits - 1 - exponent);
  int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  if (decimals > 0) {
    while (text[length - 1] == '0') --length;
    if (text[length - 1] == '.') --length;
  }
  out.append(text, static_cast<size_t>(length));
}

void appendColour(std::string& out, const Rgb& c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.r, c.g, c.b);
  out += hex;
}

bool finite(const PagePoint& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// The subpath of one polyline: its finite points, a lone point as a dot.
void appendSubpath(std::string& d, const Polyline& line) {
  bool first = true;
  for (const PagePoint& p : line.points) {
    if (!finite(p)) continue;
    if (!d.empty() && first) d += ' ';
    d += first ? 'M' : 'L';
    appendNumber(d, p.x);
    d += ' ';
    appendNumber(d, p.y);
    first = false;
  }
  size_t count = 0;
  for (const PagePoint& p : line.points) count += finite(p);
  if (count == 1) d += "h0";
}

}  // namespace

std::string drawingNumber(double value) {
  std::string out;
  appendNumber(out, value);
  return out;
}

std::string svgLayerStart(size_t pen, const Rgb& colour, std::string_view id,
                          std::string_view attributes) {
  std::string out = "<g inkscape:groupmode=\"layer\" id=\"";
  out += id;
  out += "\" inkscape:label=\"" + std::to_string(pen) + " ";
  appendColour(out, colour);
  out += '"';
  if (!attributes.empty()) out += ' ';
  out += attributes;
  out += ">\n";
  return out;
}

std::string drawingSvg(const Drawing& drawing) {
  const double width = std::isfinite(drawing.width) && drawing.width > 0 ? drawing.width : 0;
  const double height = std::isfinite(drawing.height) && drawing.height > 0 ? drawing.height : 0;
  const double pen = std::isfinite(drawing.penWidth) && drawing.penWidth > 0 ? drawing.penWidth : 0;
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" ";
  out += kInkscapeNamespace;
  out += " version=\"1.1\" width=\"";
  appendNumber(out, width);
  out += "mm\" height=\"";
  appendNumber(out, height);
  out += "mm\" viewBox=\"0 0 ";
  appendNumber(out, width);
  out += ' ';
  appendNumber(out, height);
  out += "\">\n";
  if (drawing.background) {
    out += "<rect width=\"";
    appendNumber(out, width);
    out += "\" height=\"";
    appendNumber(out, height);
    out += "\" fill=\"";
    appendColour(out, *drawing.background);
    out += "\"/>\n";
  }
  // One layer a pen, in the order of the pens' first strokes: plotter software and editors
  // take each layer as one pen. A pen's path data is split into <path>s of at most some
  // kMostPathData bytes.
  const bool onPage = width > 0 && height > 0;
  const Drawing cut = onPage ? cutAtPage(drawing) : drawing;
  std::vector<Rgb> pens;
  std::vector<std::vector<std::string>> paths;
  for (const Polyline& line : cut.lines) {
    const size_t k = std::find(pens.begin(), pens.end(), line.colour) - pens.begin();
    if (k == pens.size()) pens.push_back(line.colour), paths.emplace_back(1);
    if (paths[k].back().size() >= kMostPathData) paths[k].emplace_back();
    appendSubpath(paths[k].back(), line);
  }
  for (size_t k = 0; k < pens.size(); ++k) {
    if (paths[k].front().empty()) continue;
    std::string attributes = "fill=\"none\" stroke=\"";
    appendColour(attributes, pens[k]);
    attributes += "\" stroke-width=\"";
    appendNumber(attributes, pen);
    attributes += "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";
    out += svgLayerStart(k + 1, pens[k], "pen" + std::to_string(k + 1), attributes);
    for (const std::string& d : paths[k]) {
      if (d.empty()) continue;
      out += "<path d=\"";
      out += d;
      out += "\"/>\n";
    }
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

std::string writeDrawingSvg(const Drawing& drawing, const std::filesystem::path& path) {
  return writeFile(path, drawingSvg(drawing));
}

}  // namespace vecfont
