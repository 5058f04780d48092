// SVG documents of a Drawing: a page whose width and height are in millimetres with a viewBox
// in millimetres, so one user unit is one millimetre; every polyline a stroked path at its
// exact points, the pen width as stroke-width, round caps and joins, one layer a pen.
//
//   vecfont::Drawing d;
//   d.width = 40, d.height = 10;
//   d.lines.push_back({{{2, 8}, {10, 2}, {18, 8}}, {0, 0, 128}});
//   std::string problem = vecfont::writeDrawingSvg(d, "label.svg");
//
// The document is always well-formed XML: coordinates that are not finite numbers are left
// out, and nothing the drawing holds is written as text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "vecfont/writers/drawing.h"

namespace vecfont {

// The SVG document of `drawing`, cut at its page (when it has a size): one layer a pen
// (<g inkscape:groupmode="layer" inkscape:label="1 #rrggbb">, colours in the order of their
// first stroke), as plotter software and editors read one pen a layer; a pen's polylines are
// subpaths of its <path>s (each of at most some 64 KB of path data, for the XML readers'
// limits), a one-point polyline a dot (a zero-length subpath, which a round cap makes a disc).
// A background fills the page first.
std::string drawingSvg(const Drawing& drawing);

// Writes drawingSvg(drawing) through writeFile. Empty on success, else
// "cannot write PATH: REASON".
std::string writeDrawingSvg(const Drawing& drawing, const std::filesystem::path& path);

// A length in millimetres as SVG writes it: the shortest decimal that reads back as the same
// double, never in exponent form; magnitudes below 1e-9 are 0, and a number that is not
// finite is "0".
std::string drawingNumber(double value);

// The namespace declaration a document holding layers needs on its <svg> element.
inline constexpr const char* kInkscapeNamespace =
    "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\"";

// The start tag of a pen's layer, as plotter software and editors read one pen a layer:
// <g inkscape:groupmode="layer" id="ID" inkscape:label="PEN #rrggbb" ATTRIBUTES>, then a
// newline. `pen` counts from 1; `attributes` (may be empty) is written as it is.
std::string svgLayerStart(size_t pen, const Rgb& colour, std::string_view id,
                          std::string_view attributes);

}  // namespace vecfont
