// The geometry of what a machine draws, beside its pixels: lines as polylines at the pen's full
// precision, filled areas, and console text as its cells, in the order they were drawn. Vector
// writers (SVG, plotter files) walk it; nothing is parsed back from the picture.
//
//   vecfont::StrokeLog log;
//   vecfont::Machine m({.strokeLog = &log});
//   m.screen(12);
//   m.draw("S8 U8 R4 D8");
//   for (const vecfont::StrokeItem& item : log.items()) ...
//
// Coordinates are screen coordinates in 1/256 pixel: the pixel (x, y) covers [x, x+1) x [y, y+1)
// and a pen standing on it with the fraction 1/2 is at its centre ((x << 8) + 128, (y << 8) + 128).
// A line is drawn from its first to its last point; the raster lights the pixels the points fall
// in and those between (both ends included), clipped to the item's rectangle.
//
// The log keeps the picture, not the history: what a later opaque fill of the whole screen
// (SCREEN, CLS, a VIEW fill, a filled box or a P fill that covers every pixel) hides is dropped,
// and a console scroll moves what it moves. A machine with no log pays a pointer test per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vecfont/services/graphics_state.h"
#include "vecfont/services/screen.h"

namespace vecfont {

// A point in 1/256 pixel, screen coordinates.
struct StrokePoint {
  int32_t x = 0, y = 0;
  friend bool operator==(const StrokePoint&, const StrokePoint&) = default;
};

struct StrokeItem {
  enum Kind : uint8_t {
    Polyline,  // points [first, first+count), count >= 2 (a dot: two equal points)
    Box,       // the rectangle `box` filled in `colour`
    Area,      // the pixel runs [first, first+count) filled in `colour`
    Text,      // console characters [first, first+count) of text(), one row of cells from the
               // corner (box.left, box.top), each cellWidth x cellHeight, `colour` on
               // `background`, drawn with the console font
  };
  Kind kind = Polyline;
  uint8_t colour = 0;
  uint8_t background = 0;                 // Text
  uint8_t cellWidth = 0, cellHeight = 0;  // Text
  uint32_t clip = 0;  // index into clips(): the rectangle the item is clipped to
  uint32_t first = 0, count = 0;
  ClipRect box;  // Box: the filled rectangle; Text: the cells; else unused
};

// The most pixel runs of fills a log keeps: 2^22 (48 MiB), as many as a plotter file's raster
// may hold.
inline constexpr size_t kStrokeLogMostRuns = size_t{1} << 22;

class StrokeLog {
 public:
  // ---- what the machine calls while it draws ----

  // A new screen of this size: everything before is gone.
  void reset(int width, int height);
  // A line from (x0,y0) to (x1,y1) in 1/256 pixel, clipped to `clip`. A line that starts where
  // the last polyline of the same colour and clip ended continues it.
  void line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour, const ClipRect& clip);
  // The rectangle r (corners in any order, whole pixels) filled, clipped.
  void box(int x0, int y0, int x1, int y1, uint8_t colour, const ClipRect& clip);
  // The area a fill painted in `paint` within `clip`: the rows of pixels as the fill painted
  // them (fillArea's runs, in any order, none overlapping). Past kStrokeLogMostRuns runs in
  // all, an area is only counted (droppedRuns), so that fills cost the log bounded memory.
  void area(const std::vector<PixelRun>& runs, uint8_t paint, const ClipRect& clip);
  // One console character at the pixel corner (left, top).
  void character(int left, int top, uint8_t character, int cellWidth, int cellHeight,
                 uint8_t colour, uint8_t background);
  // The rows [0, height) move up by `rows` pixels; the rows left free at the bottom become
  // `background`.
  void scroll(int rows, int height, uint8_t background);

  // ---- what writers read ----

  int width() const noexcept { return width_; }
  int height() const noexcept { return height_; }
  const std::vector<StrokeItem>& items() const noexcept { return items_; }
  const std::vector<StrokePoint>& points() const noexcept { return points_; }
  const std::vector<PixelRun>& runs() const noexcept { return runs_; }
  const std::vector<ClipRect>& clips() const noexcept { return clips_; }
  const std::string& text() const noexcept { return text_; }
  // The runs of the areas left out past kStrokeLogMostRuns.
  size_t droppedRuns() const noexcept { return droppedRuns_; }
  // For each item, whether a later polyline with the same points and clip (in any colour, as
  // when a glyph is drawn again to erase or recolour it) covers exactly its pixels, so that
  // writers may leave it out.
  std::vector<bool> hiddenByLater() const;
  // The whole screen as a rectangle.
  ClipRect screenRect() const noexcept { return {0, 0, width_ - 1, height_ - 1}; }
  void clear();

 private:
  uint32_t clipIndex(const ClipRect& clip);
  // Drops every item before the one about to be added when it hides the whole screen.
  void dropHidden();
  bool coversScreen(const ClipRect& r, const ClipRect& clip) const noexcept;

  int width_ = 0, height_ = 0;
  std::vector<StrokeItem> items_;
  std::vector<StrokePoint> points_;
  std::vector<PixelRun> runs_;
  std::vector<ClipRect> clips_;
  std::string text_;
  size_t droppedRuns_ = 0;
};

// The box of the pixels of the logged picture in colours other than `paper`, as a scan of the
// pixels would find it (the picture starts in colour 0); empty (right < left) when there are
// none. nullopt where the log alone cannot tell: a line that leaves its clip, console text,
// runs left out, or anything drawn in `paper` once other colours are (it may erase them).
std::optional<ClipRect> inkOf(const StrokeLog& log, uint8_t paper);

}  // namespace vecfont
