// The stroke log: polylines joined as they are drawn, areas as pixel runs, text as cells.
#include "vecfont/services/strokes.h"

#include <algorithm>
#include <unordered_map>

namespace vecfont {

void StrokeLog::clear() {
  items_.clear();
  points_.clear();
  runs_.clear();
  clips_.clear();
  text_.clear();
  droppedRuns_ = 0;
}

void StrokeLog::reset(int width, int height) {
  width_ = width;
  height_ = height;
  clear();
}

uint32_t StrokeLog::clipIndex(const ClipRect& clip) {
  // Nearly every item shares the clip of the one before.
  if (!items_.empty() && clips_[items_.back().clip] == clip) return items_.back().clip;
  for (size_t i = clips_.size(); i-- > 0;)
    if (clips_[i] == clip) return static_cast<uint32_t>(i);
  clips_.push_back(clip);
  return static_cast<uint32_t>(clips_.size() - 1);
}

bool StrokeLog::coversScreen(const ClipRect& r, const ClipRect& clip) const noexcept {
  return r.left <= 0 && r.top <= 0 && r.right >= width_ - 1 && r.bottom >= height_ - 1 &&
         clip.left <= 0 && clip.top <= 0 && clip.right >= width_ - 1 && clip.bottom >= height_ - 1;
}

void StrokeLog::dropHidden() {
  clear();
}

void StrokeLog::line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour,
                     const ClipRect& clip) {
  if (!items_.empty()) {
    StrokeItem& last = items_.back();
    if (last.kind == StrokeItem::Polyline && last.colour == colour && clips_[last.clip] == clip &&
        points_.back() == StrokePoint{x0, y0}) {
      if (x1 != x0 || y1 != y0) {
        points_.push_back({x1, y1});
        ++last.count;
      }
      return;
    }
  }
  StrokeItem item;
  item.kind = StrokeItem::Polyline;
  item.colour = colour;
  item.clip = clipIndex(clip);
  item.first = static_cast<uint32_t>(points_.size());
  item.count = 2;
  points_.push_back({x0, y0});
  points_.push_back({x1, y1});
  items_.push_back(item);
}

void StrokeLog::box(int x0, int y0, int x1, int y1, uint8_t colour, const ClipRect& clip) {
  ClipRect r{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
  // Only the visible part counts.
  r.left = std::max(r.left, clip.left), r.right = std::min(r.right, clip.right);
  r.top = std::max(r.top, clip.top), r.bottom = std::min(r.bottom, clip.bottom);
  if (r.left > r.right || r.top > r.bottom) return;
  if (coversScreen(r, clip)) dropHidden();
  StrokeItem item;
  item.kind = StrokeItem::Box;
  item.colour = colour;
  item.clip = clipIndex(clip);
  item.box = r;
  items_.push_back(item);
}

// The same area as the span fill: the 4-connected pixels other than `border` that hold (x, y),
// within `clip`. Runs are found a row at a time from seeds, as the fill finds them, then sorted.
void StrokeLog::area(const std::vector<PixelRun>& runs, uint8_t paint, const ClipRect& clip) {
  if (runs.empty()) return;
  const size_t firstRun = runs_.size();
  size_t painted = 0;
  for (const PixelRun& run : runs) painted += static_cast<size_t>(run.right - run.left + 1);
  if (painted != static_cast<size_t>(width_) * height_ &&
      runs_.size() + runs.size() > kStrokeLogMostRuns) {
    droppedRuns_ += runs.size();
    return;
  }
  runs_.insert(runs_.end(), runs.begin(), runs.end());
  std::sort(runs_.begin() + static_cast<std::ptrdiff_t>(firstRun), runs_.end(),
            [](const PixelRun& a, const PixelRun& b) {
              return a.y != b.y ? a.y < b.y : a.left < b.left;
            });
  if (painted == static_cast<size_t>(width_) * height_) {
    // Every pixel: as a box, and what lies under it is hidden.
    runs_.resize(firstRun);
    box(0, 0, width_ - 1, height_ - 1, paint, clip);
    return;
  }
  StrokeItem item;
  item.kind = StrokeItem::Area;
  item.colour = paint;
  item.clip = clipIndex(clip);
  item.first = static_cast<uint32_t>(firstRun);
  item.count = static_cast<uint32_t>(runs_.size() - firstRun);
  items_.push_back(item);
}

std::vector<bool> StrokeLog::hiddenByLater() const {
  std::vector<bool> hidden(items_.size(), false);
  auto samePoints = [&](const StrokeItem& a, const StrokeItem& b) {
    return a.count == b.count && clips_[a.clip] == clips_[b.clip] &&
           std::equal(points_.begin() + a.first, points_.begin() + a.first + a.count,
                      points_.begin() + b.first);
  };
  // From the last item back: the first of each shape seen is the one that stays.
  std::unordered_multimap<uint64_t, size_t> later;
  for (size_t i = items_.size(); i-- > 0;) {
    const StrokeItem& item = items_[i];
    if (item.kind != StrokeItem::Polyline) continue;
    uint64_t h = clips_[item.clip].left * 31u + clips_[item.clip].top;
    for (uint32_t k = item.first; k < item.first + item.count; ++k)
      h = (h ^ static_cast<uint32_t>(points_[k].x)) * 0x100000001B3u ^
          static_cast<uint32_t>(points_[k].y) * 0x9E3779B97F4A7C15u;
    auto [from, to] = later.equal_range(h);
    for (auto it = from; it != to && !hidden[i]; ++it)
      if (samePoints(item, items_[it->second])) hidden[i] = true;
    if (!hidden[i]) later.emplace(h, i);
  }
  return hidden;
}

void StrokeLog::character(int left, int top, uint8_t character, int cellWidth, int cellHeight,
                          uint8_t colour, uint8_t background) {
  if (!items_.empty()) {
    StrokeItem& last = items_.back();
    if (last.kind == StrokeItem::Text && last.box.top == top && last.box.right + 1 == left &&
        last.colour == colour && last.background == background && last.cellWidth == cellWidth &&
        last.cellHeight == cellHeight) {
      text_.push_back(static_cast<char>(character));
      ++last.count;
      last.box.right += cellWidth;
      return;
    }
  }
  StrokeItem item;
  item.kind = StrokeItem::Text;
  item.colour = colour;
  item.background = background;
  item.cellWidth = static_cast<uint8_t>(cellWidth);
  item.cellHeight = static_cast<uint8_t>(cellHeight);
  item.clip = clipIndex(screenRect());
  item.first = static_cast<uint32_t>(text_.size());
  item.count = 1;
  item.box = {left, top, left + cellWidth - 1, top + cellHeight - 1};
  text_.push_back(static_cast<char>(character));
  items_.push_back(item);
}

void StrokeLog::scroll(int rows, int height, uint8_t background) {
  const int32_t shift = rows * 256;
  // Everything moves up; what leaves the top entirely goes.
  std::vector<StrokeItem> kept;
  kept.reserve(items_.size());
  for (StrokeItem item : items_) {
    int32_t bottom = 0;  // the lowest pixel row the item reaches, after the move
    switch (item.kind) {
      case StrokeItem::Polyline:
        for (uint32_t i = item.first; i < item.first + item.count; ++i) {
          points_[i].y -= shift;
          bottom = std::max(bottom, (points_[i].y >> 8) + 1);
        }
        break;
      case StrokeItem::Area:
        for (uint32_t i = item.first; i < item.first + item.count; ++i) {
          runs_[i].y -= rows;
          bottom = std::max(bottom, runs_[i].y);
        }
        break;
      case StrokeItem::Box:
      case StrokeItem::Text:
        item.box.top -= rows;
        item.box.bottom -= rows;
        bottom = item.box.bottom;
        break;
    }
    if (bottom >= 0) kept.push_back(item);
  }
  items_.swap(kept);
  // Clips move with what they clip; the ones of the items that went stay unused.
  for (ClipRect& c : clips_) c.top -= rows, c.bottom -= rows;
  box(0, height - rows, width_ - 1, height - 1, background, screenRect());
}

std::optional<ClipRect> inkOf(const StrokeLog& log, uint8_t paper) {
  if (log.droppedRuns() != 0) return std::nullopt;
  // A picture starts in colour 0; the paper lies below everything only where it is 0 or the
  // first item covers the screen with it (what came before is dropped from the log).
  const std::vector<StrokeItem>& items = log.items();
  const bool onPaper = paper == 0 || (!items.empty() && items[0].kind == StrokeItem::Box &&
                                      items[0].colour == paper && items[0].box == log.screenRect());
  ClipRect ink = onPaper ? ClipRect{0, 0, -1, -1} : log.screenRect();
  const auto include = [&ink](int left, int top, int right, int bottom) {
    if (ink.right < ink.left) {
      ink = {left, top, right, bottom};
      return;
    }
    ink = {std::min(ink.left, left), std::min(ink.top, top), std::max(ink.right, right),
           std::max(ink.bottom, bottom)};
  };
  for (const StrokeItem& item : items) {
    if (item.colour == paper) {
      if (item.kind == StrokeItem::Text || ink.right >= ink.left) return std::nullopt;
      continue;  // paper on paper
    }
    switch (item.kind) {
      case StrokeItem::Polyline: {
        // A line lights the pixels its ends fall in and none outside their box.
        const ClipRect& clip = log.clips()[item.clip];
        for (uint32_t i = item.first; i < item.first + item.count; ++i) {
          const int x = log.points()[i].x >> 8, y = log.points()[i].y >> 8;
          if (!clip.contains(x, y)) return std::nullopt;
          include(x, y, x, y);
        }
        break;
      }
      case StrokeItem::Box:
        include(item.box.left, item.box.top, item.box.right, item.box.bottom);
        break;
      case StrokeItem::Area:
        for (uint32_t i = item.first; i < item.first + item.count; ++i) {
          const PixelRun& run = log.runs()[i];
          include(run.left, run.y, run.right, run.y);
        }
        break;
      case StrokeItem::Text: return std::nullopt;
    }
  }
  return ink;
}

}  // namespace vecfont
