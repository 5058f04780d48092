// The Cairo writers: one path per run of polylines in a colour, stroked with round caps and
// joins, onto a PDF surface or an image surface (the reference picture), in millimetres scaled
// to the surface.
#include "vecfont/writers/cairo_drawing.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "vecfont/writers/file.h"

namespace vecfont {

namespace {

// clang-format off
#define VECFONT_CAIRO_FUNCTIONS(X) \
  X(cairo_create) X(cairo_destroy) X(cairo_image_surface_create) X(cairo_line_to) \
  X(cairo_move_to) X(cairo_new_path) X(cairo_paint) X(cairo_pdf_surface_create_for_stream) \
  X(cairo_scale) X(cairo_set_line_cap) X(cairo_set_line_join) X(cairo_set_line_width) \
  X(cairo_set_source_rgb) X(cairo_status) X(cairo_status_to_string) X(cairo_stroke) \
  X(cairo_surface_destroy) X(cairo_surface_finish) X(cairo_surface_status) \
  X(cairo_surface_write_to_png_stream)
// clang-format on

struct CairoLibrary {
#define VECFONT_CAIRO_POINTER(name) decltype(&::name) name = nullptr;
  VECFONT_CAIRO_FUNCTIONS(VECFONT_CAIRO_POINTER)
#undef VECFONT_CAIRO_POINTER
};

// Loaded once, by the first picture; it stays loaded for the rest of the process. Empty
// `error`: loaded.
struct Loaded {
  CairoLibrary library;
  // Must be tested before any pointer in `library` is called: when one symbol fails to resolve,
  // that pointer and those after it stay null.
  std::string error;
};

// The function-local static runs the loading once, even with several threads calling. A failure is
// kept as well, so installing Cairo while the process runs changes nothing until it restarts.
const Loaded& cairoLibrary() {
  static const Loaded loaded = [] {
    Loaded out;
    void* handle = nullptr;
    // The versioned name comes first because a machine set up only to run programs often has no
    // plain libcairo.so, which usually arrives with the development files.
    for (const char* name : {"libcairo.so.2", "libcairo.so"})
      if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!handle) {
      // dlerror() describes the latest failed attempt, thus the second name, and may return null,
      // which std::string must not be given.
      const char* reason = dlerror();
      out.error = std::string("Cairo cannot be loaded (") + (reason ? reason : "libcairo.so.2") +
                  "); install libcairo2";
      return out;
    }
#define VECFONT_CAIRO_RESOLVE(name)                                             \
  out.library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  if (!out.library.name) {                                                      \
    out.error = "the Cairo library lacks " #name;                               \
    return out;                                                                 \
  }
    VECFONT_CAIRO_FUNCTIONS(VECFONT_CAIRO_RESOLVE)
#undef VECFONT_CAIRO_RESOLVE
    return out;
  }();
  return loaded;
}

// Cairo's stream callback for both formats. Cairo delivers the file in pieces, in order, and each
// is added to the string behind `closure`; callers therefore clear that string first and keep it
// alive until Cairo has finished writing.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

bool finite(const PagePoint& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// Paints the drawing on `cr`, whose user space is millimetres.
void paint(const CairoLibrary& c, cairo_t* cr, const Drawing& drawing) {
  // Comes before the pen test, so a drawing without a usable pen width still gets its background.
  if (drawing.background) {
    const Rgb& b = *drawing.background;
    c.cairo_set_source_rgb(cr, b.r / 255.0, b.g / 255.0, b.b / 255.0);
    c.cairo_paint(cr);
  }
  const double pen = std::isfinite(drawing.penWidth) && drawing.penWidth > 0 ? drawing.penWidth : 0;
  if (pen == 0) return;
  c.cairo_set_line_width(cr, pen);
  c.cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  c.cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Each round takes the longest run of neighbouring lines in one colour and strokes it as one
  // path. Lines coloured red, red, blue, red make three strokes, so later colours still cover
  // earlier ones. `j` passes `i` at least once, since a line matches its own colour, so the loop
  // ends.
  for (size_t i = 0; i < drawing.lines.size();) {
    const Rgb colour = drawing.lines[i].colour;
    c.cairo_new_path(cr);
    size_t j = i;
    for (; j < drawing.lines.size() && drawing.lines[j].colour == colour; ++j) {
      bool first = true;
      PagePoint last;
      for (const PagePoint& p : drawing.lines[j].points) {
        // A point that is not finite is left out and its neighbours are joined directly; a
        // polyline with no finite point adds nothing to the path.
        if (!finite(p)) continue;
        if (first)
          c.cairo_move_to(cr, p.x, p.y);
        else
          c.cairo_line_to(cr, p.x, p.y);
        first = false;
        last = p;
      }
      // A lone point: a zero-length line, which the round cap draws as a disc.
      if (!first) c.cairo_line_to(cr, last.x, last.y);
    }
    c.cairo_set_source_rgb(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
    c.cairo_stroke(cr);
    i = j;
  }
}

// Turns a negative or non-finite page side into 0, which drawingPdf then raises to one point.
double side(double mm) {
  return std::isfinite(mm) && mm > 0 ? mm : 0;
}
}  // namespace

bool cairoAvailable() {
  return cairoLibrary().error.empty();
}

// The returns before png.clear() leave `png` as the caller had it; a failure while painting leaves
// it empty.
std::string cairoDrawingPng(const Drawing& drawing, double dpi, std::string& png) {
  const Loaded& loaded = cairoLibrary();
  if (!loaded.error.empty()) return "cannot draw a PNG: " + loaded.error;
  const CairoLibrary& c = loaded.library;
  int width = 0, height = 0;
  if (std::string problem = drawingPixelSize(drawing, dpi, width, height); !problem.empty())
    return "cannot draw a PNG: " + problem;
  const double scale = dpi / 25.4;
  cairo_surface_t* surface = c.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = c.cairo_create(surface);
  c.cairo_scale(cr, scale, scale);
  paint(c, cr, drawing);
  std::string problem;
  // Cairo's create calls return an object in an error state instead of null, and a context keeps
  // its first error. One test after painting therefore covers the surface, the context and every
  // drawing call.
  if (cairo_status_t s = c.cairo_status(cr); s != CAIRO_STATUS_SUCCESS)
    problem = std::string("cannot draw a PNG: ") + c.cairo_status_to_string(s);
  c.cairo_destroy(cr);
  png.clear();
  if (problem.empty())
    if (cairo_status_t s = c.cairo_surface_write_to_png_stream(surface, append, &png);
        s != CAIRO_STATUS_SUCCESS)
      problem = std::string("cannot encode a PNG: ") + c.cairo_status_to_string(s);
  c.cairo_surface_destroy(surface);
  return problem;
}

std::string drawingPdf(const Drawing& drawing, std::string& pdf) {
  const Loaded& loaded = cairoLibrary();
  if (!loaded.error.empty()) return "cannot draw a PDF: " + loaded.error;
  const CairoLibrary& c = loaded.library;
  constexpr double kPointsPerMm = 72 / 25.4;
  if (!(side(drawing.width) <= kDrawingPdfMaxSideMm &&
        side(drawing.height) <= kDrawingPdfMaxSideMm)) {
    char size[96];
    std::snprintf(size, sizeof size, "%.1f x %.1f mm", drawing.width, drawing.height);
    return std::string("the drawing is ") + size + ", more than a PDF page holds (5080 mm a side)";
  }
  // A PDF page is at most 200 inches a side; at least a point.
  const double w = std::clamp(side(drawing.width) * kPointsPerMm, 1.0, 14400.0),
               h = std::clamp(side(drawing.height) * kPointsPerMm, 1.0, 14400.0);
  pdf.clear();
  cairo_surface_t* surface = c.cairo_pdf_surface_create_for_stream(append, &pdf, w, h);
  cairo_t* cr = c.cairo_create(surface);
  c.cairo_scale(cr, kPointsPerMm, kPointsPerMm);
  paint(c, cr, drawing);
  std::string problem;
  if (cairo_status_t s = c.cairo_status(cr); s != CAIRO_STATUS_SUCCESS)
    problem = std::string("cannot draw a PDF: ") + c.cairo_status_to_string(s);
  c.cairo_destroy(cr);
  // Finishing makes Cairo write out what remains of the PDF, so `pdf` is complete only after this
  // call, and the surface's status has to be read after it to notice a failure in that last part.
  c.cairo_surface_finish(surface);
  if (problem.empty())
    if (cairo_status_t s = c.cairo_surface_status(surface); s != CAIRO_STATUS_SUCCESS)
      problem = std::string("cannot draw a PDF: ") + c.cairo_status_to_string(s);
  c.cairo_surface_destroy(surface);
  return problem;
}

std::string writeDrawingPdf(const Drawing& drawing, const std::filesystem::path& path) {
  std::string pdf;
  // Nothing is written to `path` unless the whole PDF was made in memory.
  if (std::string problem = drawingPdf(drawing, pdf); !problem.empty()) return problem;
  return writeFile(path, pdf);
}

}  // namespace vecfont
