// SVG pictures of the screen, one walk over the stroke log in the order things were drawn, so
// that later items paint over earlier ones as they do on the screen. What is drawn goes into
// one layer a colour, the layers following one another in the drawing order: a colour that
// comes back after another opens a new layer of its pen, so a later colour still paints over
// an earlier one.
#include "vecfont/writers/svg.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vecfont/services/console_font.h"
#include "vecfont/writers/document.h"
#include "vecfont/writers/drawing_svg.h"
#include "vecfont/writers/page.h"

namespace vecfont {

namespace {

// Appends a length in 1/256 pixel as the shortest exact decimal.
void appendNumber(std::string& out, int32_t value) {
  char text[24];
  char* p = text;
  int64_t v = value;
  if (v < 0) *p++ = '-', v = -v;
  p = std::to_chars(p, text + sizeof text, v >> 8).ptr;
  if (int64_t fraction = (v & 255) * 390625) {  // 1/256 = 0.00390625: eight decimals
    *p++ = '.';
    for (int64_t unit = 10000000; fraction; unit /= 10) {
      *p++ = static_cast<char>('0' + fraction / unit);
      fraction %= unit;
    }
  }
  out.append(text, p);
}

// A rectangle in 1/256 pixel that lines are cut at.
struct Bleed {
  double left, top, right, bottom;
  bool contains(const StrokePoint& p) const {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }
};

// The parts of the polyline points[0..count) inside `bleed`, each a polyline of its own; the
// points where a segment crosses the edge rounded to the 1/256 grid.
std::vector<std::vector<StrokePoint>> cutAt(const StrokePoint* points, uint32_t count,
                                            const Bleed& bleed) {
  std::vector<std::vector<StrokePoint>> out;
  bool open = false;
  for (uint32_t k = 0; k + 1 < count; ++k) {
    StrokePoint a = points[k], b = points[k + 1];
    if (!bleed.contains(a) || !bleed.contains(b)) {
      double u0, u1;
      if (!clipFractions(a.x, a.y, b.x, b.y, bleed.left, bleed.top, bleed.right, bleed.bottom, u0,
                         u1)) {
        open = false;
        continue;
      }
      const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
      const StrokePoint a0 = a;
      if (u1 < 1)
        b = {static_cast<int32_t>(std::lround(a0.x + u1 * dx)),
             static_cast<int32_t>(std::lround(a0.y + u1 * dy))};
      if (u0 > 0)
        a = {static_cast<int32_t>(std::lround(a0.x + u0 * dx)),
             static_cast<int32_t>(std::lround(a0.y + u0 * dy))};
    }
    if (open && out.back().back() == a)
      out.back().push_back(b);
    else
      out.push_back({a, b});
    open = b == points[k + 1];
  }
  return out;
}

}  // namespace

std::string svgNumber(int32_t value) {
  std::string out;
  appendNumber(out, value);
  return out;
}

namespace {

const Rgb& rgbOf(const std::array<Rgb, 256>& palette, int colours, uint8_t colour) {
  return palette[colours == 16 ? colour & 0x0F : colour];
}

std::string colourOf(const std::array<Rgb, 256>& palette, int colours, uint8_t colour) {
  const Rgb& c = rgbOf(palette, colours, colour);
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.r, c.g, c.b);
  return hex;
}

std::string whole(int v) {
  return std::to_string(v);
}

// The set pixels of a console character as a path of rectangles, one a run of a row.
std::string glyphPath(uint8_t character, int cellHeight) {
  const uint8_t* rows = consoleGlyph(character, cellHeight);
  std::string d;
  for (int y = 0; y < cellHeight; ++y) {
    for (int x = 0; x < 8;) {
      if (!(rows[y] & (0x80 >> x))) {
        ++x;
        continue;
      }
      int end = x;
      while (end < 8 && (rows[y] & (0x80 >> end))) ++end;
      d += "M" + whole(x) + " " + whole(y) + "h" + whole(end - x) + "v1h-" + whole(end - x) + "z";
      x = end;
    }
  }
  return d;
}

bool glyphEmpty(uint8_t character, int cellHeight) {
  const uint8_t* rows = consoleGlyph(character, cellHeight);
  for (int y = 0; y < cellHeight; ++y)
    if (rows[y]) return false;
  return true;
}

std::string glyphId(uint8_t character, int cellHeight) {
  return "g" + whole(cellHeight) + "-" + whole(character);
}

struct Document {
  Document(const std::array<Rgb, 256>& p, int c, int t) : palette(p), colours(c), transparent(t) {}
  const std::array<Rgb, 256>& palette;
  int colours = 16;
  int transparent = -1;
  std::string defs, body;

  std::string colour(uint8_t attribute) const { return colourOf(palette, colours, attribute); }
  std::set<std::pair<int, int>> glyphs;  // (cell height, character) defined so far

  // The layers: pens numbered by their colour's first use; the open layer's colour; how many
  // layers each pen has had (for unique ids). `layerAttributes` go on every layer; `leaving`
  // closes what is open inside a layer before it ends.
  std::vector<Rgb> pens;
  std::vector<int> layersOfPen;
  std::optional<Rgb> openLayer;
  std::string layerAttributes;
  std::function<void()> leaving;

  // Makes the layer of `attribute`'s colour the open one, ending another one first.
  void enter(uint8_t attribute) {
    const Rgb& rgb = rgbOf(palette, colours, attribute);
    if (openLayer && *openLayer == rgb) return;
    finish();
    const size_t pen = std::find(pens.begin(), pens.end(), rgb) - pens.begin();
    if (pen == pens.size()) pens.push_back(rgb), layersOfPen.push_back(0);
    const int again = ++layersOfPen[pen];
    std::string id = "pen" + std::to_string(pen + 1);
    if (again > 1) id += "." + std::to_string(again);
    body += svgLayerStart(pen + 1, rgb, id, layerAttributes);
    openLayer = rgb;
  }
  // Ends the open layer, if any.
  void finish() {
    if (!openLayer) return;
    if (leaving) leaving();
    body += "</g>\n";
    openLayer.reset();
  }

  // A row of console characters: the cells' background, then each glyph's pixels.
  void text(int left, int top, std::string_view characters, int cellWidth, int cellHeight,
            uint8_t foreground, uint8_t background) {
    if (background != transparent) {
      enter(background);
      body += "<rect x=\"" + whole(left) + "\" y=\"" + whole(top) + "\" width=\"" +
              whole(cellWidth * static_cast<int>(characters.size())) + "\" height=\"" +
              whole(cellHeight) + "\" fill=\"" + colour(background) + "\"/>\n";
    }
    std::string uses;
    for (size_t i = 0; i < characters.size(); ++i) {
      const auto c = static_cast<uint8_t>(characters[i]);
      if (glyphEmpty(c, cellHeight)) continue;
      if (glyphs.insert({cellHeight, c}).second)
        defs += "<path id=\"" + glyphId(c, cellHeight) + "\" d=\"" + glyphPath(c, cellHeight) +
                "\"/>\n";
      uses += "<use xlink:href=\"#" + glyphId(c, cellHeight) + "\" x=\"" +
              whole(left + cellWidth * static_cast<int>(i)) + "\" y=\"" + whole(top) + "\"/>";
    }
    if (!uses.empty() && foreground != transparent) {
      enter(foreground);
      body += "<g fill=\"" + colour(foreground) + "\">" + uses + "</g>\n";
    }
  }
};

std::string millimetres(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.4f", v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s + "mm";
}

std::string frame(int viewX, int viewY, int viewW, int viewH, bool tallPixels, const Document& doc,
                  double millimetresPerPixel) {
  // Pixels of the 320x200 mode are 6/5 as tall as wide on a 4:3 monitor.
  const int shownH = tallPixels ? (viewH * 6 + 2) / 5 : viewH;
  const bool inMillimetres = millimetresPerPixel > 0;
  const std::string width = inMillimetres ? millimetres(viewW * millimetresPerPixel) : whole(viewW);
  const std::string height =
      inMillimetres ? millimetres(viewH * millimetresPerPixel * (tallPixels ? 1.2 : 1.0))
                    : whole(shownH);
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "version=\"1.1\" " +
      std::string(kInkscapeNamespace) + " width=\"" + width + "\" height=\"" + height +
      "\" viewBox=\"" + whole(viewX) + " " + whole(viewY) + " " + whole(viewW) + " " +
      whole(viewH) + "\" preserveAspectRatio=\"none\">\n";
  if (!doc.defs.empty()) out += "<defs>\n" + doc.defs + "</defs>\n";
  out += doc.body;
  out += "</svg>\n";
  return out;
}

std::string textScreenSvg(const Machine& machine, const SvgOptions& options) {
  const Console& console = machine.console();
  Document doc{options.palette ? *options.palette : palette16(), 16, options.transparent};
  const int w = console.columns * 8, h = console.rows * 16;
  for (int row = 0; row < console.rows; ++row) {
    // Runs of cells that share an attribute become one row of text.
    for (int column = 0; column < console.columns;) {
      const uint8_t attribute = console.cell(row, column).attribute;
      std::string characters;
      int end = column;
      while (end < console.columns && console.cell(row, end).attribute == attribute)
        characters.push_back(static_cast<char>(console.cell(row, end++).character));
      doc.text(column * 8, row * 16, characters, 8, 16, static_cast<uint8_t>(attribute & 0x0F),
               static_cast<uint8_t>((attribute >> 4) & 7));
      column = end;
    }
  }
  doc.finish();
  return frame(0, 0, w, h, false, doc, options.millimetresPerPixel);
}

}  // namespace

std::string screenSvg(const Machine& machine, const StrokeLog& log, const SvgOptions& options) {
  const Screen& screen = machine.screenBuffer();
  if (machine.screenMode() == 0 || screen.width <= 0) return textScreenSvg(machine, options);

  ClipRect view = options.crop;
  if (view.right < view.left || view.bottom < view.top)
    view = {0, 0, screen.width - 1, screen.height - 1};
  Document doc{options.palette ? *options.palette : screen.palette, screen.colours,
               options.transparent};
  std::string& body = doc.body;
  // The screen starts in colour 0, unless the first thing drawn covers it all.
  const auto& items = log.items();
  const bool covered = !items.empty() && items[0].kind == StrokeItem::Box &&
                       items[0].box == ClipRect{0, 0, screen.width - 1, screen.height - 1};
  if (options.transparent != 0 && !covered)
    body += "<rect x=\"" + whole(view.left) + "\" y=\"" + whole(view.top) + "\" width=\"" +
            whole(view.right - view.left + 1) + "\" height=\"" + whole(view.bottom - view.top + 1) +
            "\" fill=\"" + doc.colour(0) + "\"/>\n";
  // Crisp edges: every pixel of a line in its own colour, as on the screen.
  doc.layerAttributes =
      "fill=\"none\" stroke-width=\"1\" stroke-linecap=\"round\" stroke-linejoin=\"round\" "
      "shape-rendering=\"crispEdges\"";

  const ClipRect wholeScreen{0, 0, screen.width - 1, screen.height - 1};
  std::vector<bool> clipDefined(log.clips().size(), false);
  // The open <g clip-path> (-1: none) and the open <path> of polylines (its colour, -1: none).
  long openClip = -1;
  int openColour = -1;
  auto closePath = [&] {
    if (openColour >= 0) body += "\"/>\n";
    openColour = -1;
  };
  auto useClip = [&](long clip) {
    if (clip == openClip) return;
    closePath();
    if (openClip >= 0) body += "</g>\n";
    openClip = clip;
    if (clip < 0) return;
    const ClipRect& c = log.clips()[static_cast<size_t>(clip)];
    if (!clipDefined[static_cast<size_t>(clip)]) {
      clipDefined[static_cast<size_t>(clip)] = true;
      doc.defs += "<clipPath id=\"c" + whole(static_cast<int>(clip)) + "\"><rect x=\"" +
                  whole(c.left) + "\" y=\"" + whole(c.top) + "\" width=\"" +
                  whole(c.right - c.left + 1) + "\" height=\"" + whole(c.bottom - c.top + 1) +
                  "\"/></clipPath>\n";
    }
    body += "<g clip-path=\"url(#c" + whole(static_cast<int>(clip)) + ")\">\n";
  };
  doc.leaving = [&] {
    closePath();
    useClip(-1);
  };

  const auto& points = log.points();
  const auto& runs = log.runs();
  // Lines are cut a pixel beyond the part shown: what is cut off never shows, and nothing far
  // off the page stays in the document.
  const Bleed bleed{(view.left - 1) * 256.0, (view.top - 1) * 256.0, (view.right + 2) * 256.0,
                    (view.bottom + 2) * 256.0};
  const std::vector<bool> hidden = log.hiddenByLater();
  for (size_t index = 0; index < log.items().size(); ++index) {
    if (hidden[index]) continue;
    const StrokeItem& item = log.items()[index];
    const ClipRect& clip = log.clips()[item.clip];
    if (clip.right < clip.left || clip.bottom < clip.top) continue;  // nothing of it shows
    if (item.kind != StrokeItem::Polyline) closePath();
    if (item.kind != StrokeItem::Text && item.colour == options.transparent) continue;
    switch (item.kind) {
      case StrokeItem::Polyline: {
        const bool clipped = !(clip.left <= 0 && clip.top <= 0 && clip.right >= wholeScreen.right &&
                               clip.bottom >= wholeScreen.bottom);
        const std::vector<std::vector<StrokePoint>> pieces =
            cutAt(points.data() + item.first, item.count, bleed);
        if (pieces.empty()) break;
        doc.enter(item.colour);
        useClip(clipped ? static_cast<long>(item.clip) : -1);
        if (openColour != item.colour) {
          closePath();
          // A pen position stands for a cell of 1/256 pixel and lights the pixel that holds
          // it; drawn at the cell's centre (half a cell right and down), a line's edges never
          // pass exactly through the pixel centres that decide which pixels it lights.
          body += "<path stroke=\"" + doc.colour(item.colour) +
                  "\" transform=\"translate(0.001953125 0.001953125)\" d=\"";
          openColour = item.colour;
        }
        for (const std::vector<StrokePoint>& piece : pieces)
          for (size_t i = 0; i < piece.size(); ++i) {
            body += i == 0 ? 'M' : (i == 1 ? 'L' : ' ');
            appendNumber(body, piece[i].x);
            body += ' ';
            appendNumber(body, piece[i].y);
          }
        break;
      }
      case StrokeItem::Box:
        doc.enter(item.colour);
        useClip(-1);
        body += "<rect x=\"" + whole(item.box.left) + "\" y=\"" + whole(item.box.top) +
                "\" width=\"" + whole(item.box.right - item.box.left + 1) + "\" height=\"" +
                whole(item.box.bottom - item.box.top + 1) + "\" fill=\"" + doc.colour(item.colour) +
                "\"/>\n";
        break;
      case StrokeItem::Area: {
        doc.enter(item.colour);
        useClip(-1);
        // Runs sorted by row; rows below one another with the same ends become one rectangle.
        // One pass: the rectangles that reach the row above are found by their ends, so a fill
        // of many runs a row costs no more than its runs.
        struct Rect {
          int32_t left, right, top, bottom;
        };
        std::vector<Rect> rects;
        std::unordered_map<uint64_t, size_t> above, here;  // ends -> rectangle reaching the row
        const auto ends = [](const PixelRun& r) {
          return static_cast<uint64_t>(static_cast<uint32_t>(r.left)) << 32 |
                 static_cast<uint32_t>(r.right);
        };
        int32_t row = 0;
        for (uint32_t i = 0; i < item.count; ++i) {
          const PixelRun& r = runs[item.first + i];
          if (i == 0 || r.y != row) {
            if (i != 0 && r.y == row + 1)
              above.swap(here);
            else
              above.clear();
            here.clear();
            row = r.y;
          }
          const auto found = above.find(ends(r));
          if (found != above.end()) {
            rects[found->second].bottom = r.y;
            here.emplace(found->first, found->second);
            above.erase(found);
          } else {
            here.emplace(ends(r), rects.size());
            rects.push_back({r.left, r.right, r.y, r.y});
          }
        }
        std::string d;
        for (const Rect& r : rects)
          d += "M" + whole(r.left) + " " + whole(r.top) + "h" + whole(r.right - r.left + 1) + "v" +
               whole(r.bottom - r.top + 1) + "h-" + whole(r.right - r.left + 1) + "z";
        body += "<path fill=\"" + doc.colour(item.colour) + "\" d=\"" + d + "\"/>\n";
        break;
      }
      case StrokeItem::Text:
        useClip(-1);
        doc.text(item.box.left, item.box.top,
                 std::string_view(log.text()).substr(item.first, item.count), item.cellWidth,
                 item.cellHeight, item.colour, item.background);
        break;
    }
  }
  doc.finish();
  return frame(view.left, view.top, view.right - view.left + 1, view.bottom - view.top + 1,
               screen.mode == 13, doc, options.millimetresPerPixel);
}

std::string writeScreenSvg(const Machine& machine, const StrokeLog& log,
                           const std::filesystem::path& path, const SvgOptions& options) {
  // A picture whose fills the log could not keep whole would be written without some of them.
  if (log.droppedRuns())
    return "cannot write " + path.string() + ": the fills are more than " +
           std::to_string(kStrokeLogMostRuns) +
           " rows of pixels, more than an SVG of the screen holds";
  return writeDocument(path, screenSvg(machine, log, options));
}

}  // namespace vecfont
