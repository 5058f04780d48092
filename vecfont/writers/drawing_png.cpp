// The PNG writer of drawings: each run of polylines in one colour is one path, clipped in
// floating point to the picture and a pen's width around it (so that the stroker and the
// rasteriser's fixed point, 24.8 bits, only see coordinates near it), stroked by AGG's stroker
// into outlines that its scanline rasteriser fills (non-zero winding, 256 levels of coverage),
// blended onto the page in plain RGBA, then encoded by encodePng.
#include "vecfont/writers/drawing_png.h"

#include <agg_gamma_lut.h>

// AGG's sRGB tables are static members of templates, filled at start-up (768 calls of pow) in
// every program that includes its colour types, whether or not it converts a colour. This
// writer blends plain RGBA and converts nothing to or from sRGB: declared here as explicit
// specialisations that are defined nowhere, the tables stay out of the program, and a
// conversion brought in by mistake fails to link instead of reading an empty table. The
// declarations come before the headers that use the tables.
namespace agg {
template <>
sRGB_lut<float> sRGB_conv_base<float>::lut;
template <>
sRGB_lut<int16u> sRGB_conv_base<int16u>::lut;
template <>
sRGB_lut<int8u> sRGB_conv_base<int8u>::lut;
}  // namespace agg

#include <agg_conv_clip_polyline.h>
#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>

#include <algorithm>
#include <cmath>

#include "vecfont/writers/file.h"
#include "vecfont/writers/png.h"

namespace vecfont {

namespace {

// Coordinates in pixels beyond this distance count as at it: farther than any drawing made of
// text goes (unchanged pixels), near enough that clipping at the picture stays precise.
constexpr double kFar = 1e15;
// The widest pen drawn, pixels: wider than any picture, so every wider one covers as much.
constexpr double kWidestPen = 4.0 * kDrawingPngMaxSide;
// A dot is a line this long (pixels): its round caps make the disc; AGG drops a line of none.
constexpr double kDotLength = 1.0 / 256;
// The rasteriser keeps every cell of a path until it is rendered, and drops what comes beyond
// its limit; a run of one colour is rendered in parts of at most about this many cells (each
// 16 bytes). Where parts of one run overlap, their edge pixels are blended twice.
constexpr double kCellsAPart = 1 << 20;

using PixelFormat = agg::pixfmt_rgba32_plain;
using Rasteriser = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl>;

double side(double mm) {
  return std::isfinite(mm) && mm > 0 ? mm : 0;
}

double held(double v, double lowest, double highest) {
  return std::clamp(v, lowest, highest);
}

}  // namespace

std::string drawingPixelSize(const Drawing& drawing, double dpi, int& width, int& height) {
  if (!std::isfinite(dpi) || dpi < 1 || dpi > 10000)
    return "the dpi must be a number from 1 to 10000";
  const double scale = dpi / 25.4;
  const double w = std::ceil(side(drawing.width) * scale - 1e-9),
               h = std::ceil(side(drawing.height) * scale - 1e-9);
  const long wide = std::max(1L, static_cast<long>(std::min(w, 1e12))),
             high = std::max(1L, static_cast<long>(std::min(h, 1e12)));
  if (wide > kDrawingPngMaxSide || high > kDrawingPngMaxSide || wide * high > kDrawingPngMaxPixels)
    return "the picture would be " + std::to_string(wide) + "x" + std::to_string(high) +
           " pixels, more than a PNG is drawn with (" + std::to_string(kDrawingPngMaxSide) +
           " a side, " + std::to_string(kDrawingPngMaxPixels) + " in all)";
  width = static_cast<int>(wide);
  height = static_cast<int>(high);
  return {};
}

std::string drawingRgba(const Drawing& drawing, double dpi, RgbaImage& image) {
  int width = 0, height = 0;
  if (std::string problem = drawingPixelSize(drawing, dpi, width, height); !problem.empty())
    return problem;
  const double scale = dpi / 25.4;
  image.width = width;
  image.height = height;
  image.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  agg::rendering_buffer buffer(image.rgba.data(), static_cast<unsigned>(width),
                               static_cast<unsigned>(height), width * 4);
  PixelFormat pixels(buffer);
  agg::renderer_base<PixelFormat> base(pixels);
  if (drawing.background) {
    const Rgb& b = *drawing.background;
    base.clear(agg::rgba8(b.r, b.g, b.b, 255));
  }
  const double pen = std::isfinite(drawing.penWidth) && drawing.penWidth > 0
                         ? std::min(drawing.penWidth * scale, kWidestPen)
                         : 0;
  if (pen == 0) return {};

  const double left = -kFar, top = -kFar, right = width + kFar, bottom = height + kFar;
  agg::path_storage path;
  agg::conv_clip_polyline<agg::path_storage> clipped(path);
  const double margin = pen / 2 + 4;
  clipped.clip_box(-margin, -margin, width + margin, height + margin);
  agg::conv_stroke<agg::conv_clip_polyline<agg::path_storage>> stroke(clipped);
  stroke.width(pen);
  stroke.line_cap(agg::round_cap);
  stroke.line_join(agg::round_join);
  Rasteriser rasteriser;
  rasteriser.clip_box(0, 0, width, height);
  agg::scanline_u8 scanline;
  double cells = 0;  // an estimate of the cells of the path so far
  auto render = [&](const Rgb& colour) {
    if (path.total_vertices() == 0) return;
    rasteriser.reset();
    rasteriser.add_path(stroke);
    agg::render_scanlines_aa_solid(rasteriser, scanline, base,
                                   agg::rgba8(colour.r, colour.g, colour.b, 255));
    path.remove_all();
    cells = 0;
  };
  for (size_t i = 0; i < drawing.lines.size();) {
    const Rgb colour = drawing.lines[i].colour;
    size_t j = i;
    for (; j < drawing.lines.size() && drawing.lines[j].colour == colour; ++j) {
      bool first = true, dot = true;
      double firstX = 0, firstY = 0, lastX = 0, lastY = 0;
      for (const PagePoint& p : drawing.lines[j].points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        const double x = held(p.x * scale, left, right), y = held(p.y * scale, top, bottom);
        if (first) {
          path.move_to(x, y);
          firstX = x;
          firstY = y;
        } else {
          path.line_to(x, y);
          dot = dot && x == firstX && y == firstY;
          cells += 2 * (std::abs(x - lastX) + std::abs(y - lastY));
        }
        first = false;
        lastX = x;
        lastY = y;
      }
      if (first) continue;
      if (dot) path.line_to(firstX + kDotLength, firstY);
      cells += 8 * pen + 16;
      if (cells > kCellsAPart) render(colour);
    }
    render(colour);
    i = j;
  }
  return {};
}

std::string drawingPng(const Drawing& drawing, double dpi, std::string& png) {
  RgbaImage image;
  png.clear();
  if (std::string problem = drawingRgba(drawing, dpi, image); !problem.empty())
    return "cannot draw a PNG: " + problem;
  if (std::string problem = encodePng(image, png, PngEffort::fast); !problem.empty()) {
    png.clear();
    return "cannot encode a PNG: " + problem;
  }
  return {};
}

std::string writeDrawingPng(const Drawing& drawing, double dpi, const std::filesystem::path& path) {
  std::string png;
  if (std::string problem = drawingPng(drawing, dpi, png); !problem.empty()) return problem;
  return writeFile(path, png);
}

}  // namespace vecfont
