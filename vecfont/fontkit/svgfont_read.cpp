// Reading SVG fonts: a small XML scanner that expands no entity, the font elements it looks
// for, and the placing of their paths on the grid of glyph units.
//
// The scanner is this file's own rather than a library's so that the browser build, which has
// no XML library, reads the same fonts, and so that no setting can turn entity expansion or
// DTD loading on: the reader has neither.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "vecfont/fontkit/svgfont.h"
#include "vecfont/services/cp437.h"
#include "vecfont/toolbox/cp437text.h"

namespace vecfont::fontkit {

namespace {

// Bounds the stack of open elements that run keeps.
constexpr std::size_t kMaxDepth = 256;
// Bounds the search for repeated names too, which compares each new attribute with those before
// it.
constexpr std::size_t kMaxAttributes = 256;

// name is a view into the document and lasts only as long as its text; value is a copy, since
// replacing references changes it.
struct Attribute {
  std::string_view name;
  std::string value;  // with references replaced
};

// Goes through the text once, handing each start tag to a callback and keeping nothing but the
// names of open elements. i_ and line_ must move together: whatever passes over text that may hold
// a line end has to count it, or the lines in errors go wrong.
class Scanner {
 public:
  Scanner(std::string_view text, const std::filesystem::path& path) : t_(text), path_(path) {}

  // Calls `element(name, attributes, line)` for every start tag, in document order.
  template <class F>
  void run(F&& element) {
    if (t_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
    std::vector<std::string_view> open;
    bool root = false;
    while (i_ < t_.size()) {
      // Text between tags is passed over unread, since the font data is all in attributes.
      const std::size_t lt = t_.find('<', i_);
      if (lt == std::string_view::npos) break;
      countLines(lt);
      i_ = lt;
      // The longer openings are tested before "<!", which is a prefix of three of them.
      if (starts("<?")) {
        skipPast("?>", "a processing instruction is not closed");
      } else if (starts("<!--")) {
        skipPast("-->", "a comment is not closed");
      } else if (starts("<![CDATA[")) {
        skipPast("]]>", "a CDATA section is not closed");
      } else if (starts("<!DOCTYPE")) {
        doctype();
      } else if (starts("<!")) {
        fail("a declaration other than DOCTYPE has no place in a document");
      } else if (starts("</")) {
        i_ += 2;
        std::string_view name = nameAt();
        skipBlanks();
        expect('>');
        // Names are compared with their prefixes, and only with the innermost open element, so
        // crossed tags are an error.
        if (open.empty() || open.back() != name)
          fail("the end tag </" + shown(name) + "> closes no open element");
        open.pop_back();
      } else {
        ++i_;
        std::string_view name = nameAt();
        // root stays set once the root element has closed, and an empty stack then means that
        // another element stands beside it.
        if (open.empty() && root) fail("a second root element");
        root = true;
        std::vector<Attribute> attributes;
        bool empty = false;
        for (;;) {
          const bool blank = skipBlanks();
          if (i_ >= t_.size()) fail("a start tag is not closed");
          if (t_[i_] == '>') {
            ++i_;
            break;
          }
          if (starts("/>")) {
            i_ += 2;
            empty = true;
            break;
          }
          // A blank is needed before an attribute but not before ">" or "/>": a="1"b="2" is
          // refused.
          if (!blank) fail("attributes are set apart by blanks");
          if (attributes.size() == kMaxAttributes)
            fail("an element has more than " + std::to_string(kMaxAttributes) + " attributes");
          Attribute a;
          a.name = nameAt();
          skipBlanks();
          expect('=');
          skipBlanks();
          a.value = quoted();
          for (const auto& other : attributes)
            if (other.name == a.name) fail("the attribute " + shown(a.name) + " is set twice");
          attributes.push_back(std::move(a));
        }
        // line_ has moved on through the attributes by now, so a tag spread over several lines is
        // reported at its last one.
        element(localName(name), attributes, line_);
        // An empty element has no end tag to wait for, so it neither enters the stack nor counts
        // towards the depth.
        if (!empty) {
          if (open.size() == kMaxDepth)
            fail("elements nest deeper than " + std::to_string(kMaxDepth));
          open.push_back(name);
        }
      }
    }
    if (!open.empty()) fail("the element <" + shown(open.back()) + "> is not closed");
    if (!root) fail("no element");
  }

  [[noreturn]] void fail(const std::string& message) const {
    throw FontSourceError(path_, line_, message);
  }

 private:
  // Drops the prefix without looking up its namespace: "svg:glyph" is taken as "glyph".
  static std::string_view localName(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
  }

  // Makes a name from the file fit for a message: at most 40 bytes, with '?' for whatever is not
  // printable ASCII.
  static std::string shown(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 40))
      out +=
          static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F ? c : '?';
    return out;
  }

  // Moves the cursor to `to` and counts the line ends in between; `to` must not lie before i_.
  void countLines(std::size_t to) {
    line_ += static_cast<int>(
        std::count(t_.begin() + static_cast<long>(i_), t_.begin() + static_cast<long>(to), '\n'));
    i_ = to;
  }
  bool starts(std::string_view s) const { return t_.substr(i_, s.size()) == s; }
  void skipPast(std::string_view end, const char* unclosed) {
    const std::size_t at = t_.find(end, i_);
    if (at == std::string_view::npos) fail(unclosed);
    countLines(at + end.size());
  }
  // Tells whether it passed any blank, which run needs to know between attributes.
  bool skipBlanks() {
    const std::size_t from = i_;
    while (i_ < t_.size() &&
           (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\r' || t_[i_] == '\n')) {
      if (t_[i_] == '\n') ++line_;
      ++i_;
    }
    return i_ > from;
  }
  void expect(char c) {
    if (i_ >= t_.size() || t_[i_] != c) fail(std::string("'") + c + "' is missing");
    ++i_;
  }
  // Bytes from 0x80 up count as part of a name, so names in UTF-8 pass without being decoded. The
  // cast to unsigned char keeps such bytes from reaching isalnum as negative values.
  std::string_view nameAt() {
    const std::size_t from = i_;
    while (i_ < t_.size()) {
      const unsigned char c = static_cast<unsigned char>(t_[i_]);
      if (std::isalnum(c) || c == '_' || c == ':' || c == '-' || c == '.' || c >= 0x80)
        ++i_;
      else
        break;
    }
    if (i_ == from) fail("a name is missing");
    return t_.substr(from, i_ - from);
  }

  // <!DOCTYPE name [PUBLIC "..." "..." | SYSTEM "..."]>: an outside DTD is named, never read;
  // a DTD of the document's own could declare entities, and is refused.
  void doctype() {
    // The length of "<!DOCTYPE".
    i_ += 9;
    for (;;) {
      if (i_ >= t_.size()) fail("the document type is not closed");
      const char c = t_[i_];
      if (c == '>') {
        ++i_;
        return;
      }
      if (c == '[')
        fail(
            "the document type holds declarations of its own, which are never read "
            "(entities are not expanded)");
      // A quoted identifier is skipped whole, so a '>' or '[' inside it neither ends the
      // declaration nor counts as a list of declarations.
      if (c == '"' || c == '\'') {
        const std::size_t end = t_.find(c, i_ + 1);
        if (end == std::string_view::npos) fail("the document type is not closed");
        countLines(end + 1);
        continue;
      }
      if (c == '\n') ++line_;
      ++i_;
    }
  }

  // A quoted attribute value with the five entities of XML and character references replaced.
  std::string quoted() {
    if (i_ >= t_.size() || (t_[i_] != '"' && t_[i_] != '\''))
      fail("an attribute value is not quoted");
    // Only the same kind of quote ends the value; the other kind is an ordinary character in it.
    const char q = t_[i_++];
    std::string out;
    for (;;) {
      if (i_ >= t_.size()) fail("an attribute value is not closed");
      const char c = t_[i_];
      if (c == q) {
        ++i_;
        return out;
      }
      if (c == '<') fail("'<' in an attribute value");
      if (c == '\n') ++line_;
      if (c != '&') {
        out += c;
        ++i_;
        continue;
      }
      const std::size_t semi = t_.find(';', i_);
      // The limit keeps a stray '&' from being paired with a distant ';'. The longest plain
      // reference, "&#x10FFFF;", has its ';' at 9.
      if (semi == std::string_view::npos || semi - i_ > 12) fail("'&' starts no reference");
      const std::string_view ref = t_.substr(i_ + 1, semi - i_ - 1);
      // The cursor is now past the reference and the replacement is not scanned again: "&amp;lt;"
      // yields the text "&lt;".
      i_ = semi + 1;
      if (ref == "lt")
        out += '<';
      else if (ref == "gt")
        out += '>';
      else if (ref == "amp")
        out += '&';
      else if (ref == "quot")
        out += '"';
      else if (ref == "apos")
        out += '\'';
      else if (!ref.empty() && ref[0] == '#') {
        const bool hexadecimal = ref.size() > 1 && ref[1] == 'x';
        // A copy, because strtol needs a terminated string and ref is a view into the document.
        const std::string digits(ref.substr(hexadecimal ? 2 : 1));
        char* end = nullptr;
        const long cp =
            digits.empty() ? -1 : std::strtol(digits.c_str(), &end, hexadecimal ? 16 : 10);
        // The order matters: with no digits cp is -1 and the test stops before the null `end` is
        // read. The check of the first digit refuses the sign or blank that strtol would take, as
        // in "&#+65;".
        if (cp <= 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || *end != '\0' ||
            !std::isxdigit(static_cast<unsigned char>(digits[0])))
          fail("&" + shown(ref) + "; is no character");
        appendUtf8(out, static_cast<char32_t>(cp));
      } else {
        fail("&" + shown(ref) + "; refers to an entity, and entities are not expanded");
      }
    }
  }

  std::string_view t_;
  std::filesystem::path path_;
  std::size_t i_ = 0;
  int line_ = 1;
};

// Null when the attribute is absent, which differs from present but empty. The pointer is into the
// vector and lasts no longer than it.
const std::string* attribute(const std::vector<Attribute>& attributes, std::string_view name) {
  for (const auto& a : attributes)
    if (a.name == name) return &a.value;
  return nullptr;
}

// The single Unicode character of a UTF-8 value; nothing for none, more, or broken UTF-8.
std::optional<char32_t> singleCharacter(const std::string& value) {
  if (value.empty()) return std::nullopt;
  std::size_t i = 0;
  auto cp = decodeUtf8(value, i);
  // decodeUtf8 moves i past one character; anything left after it means that there were more.
  if (!cp || i != value.size()) return std::nullopt;
  return cp;
}

}  // namespace

// Works in two steps: the scan only gathers the glyphs' attributes, and their paths are flattened
// after it. The tolerance depends on units-per-em and the advances on the font's default, and
// reading to the end first means that a <font-face> after the glyphs still counts.
SvgFontData parseSvgFont(std::string_view text, const std::filesystem::path& path) {
  if (text.size() > kSvgFontMaxBytes)
    throw FontSourceError(path, 0, "is larger than " + std::to_string(kSvgFontMaxBytes) + " bytes");
  SvgFontData font;
  font.path = path;
  Scanner scanner(text, path);
  bool sawFont = false;
  std::optional<double> defaultAdvance;
  std::string id;
  // Holds copies, since the attributes handed to the callback are gone when it returns.
  struct Pending {
    int line;
    std::string unicode;
    std::optional<std::string> advance;
    std::string d;
  };
  std::vector<Pending> pending;
  scanner.run([&](std::string_view name, const std::vector<Attribute>& attributes, int line) {
    // Gives nothing for an absent attribute but throws for one that is malformed or out of range,
    // so a bad number is not quietly replaced by a default.
    auto real = [&](std::string_view key, double lo, double hi) -> std::optional<double> {
      const std::string* v = attribute(attributes, key);
      if (!v) return std::nullopt;
      char* end = nullptr;
      const double x = std::strtod(v->c_str(), &end);
      // strtod reads "nan" and "inf" too: only digits, sign, point and exponent are numbers.
      if (v->empty() || *end != '\0' || !std::isfinite(x) ||
          v->find_first_not_of("0123456789+-.eE ") != std::string::npos || x < lo || x > hi)
        throw FontSourceError(path, line,
                              std::string(key) + " is no number of " +
                                  std::to_string(static_cast<long>(lo)) + " to " +
                                  std::to_string(static_cast<long>(hi)));
      return x;
    };
    if (name == "font") {
      sawFont = true;
      defaultAdvance = real("horiz-adv-x", 0, kMaxPathNumber);
      if (const std::string* v = attribute(attributes, "id")) id = v->substr(0, 200);
    } else if (name == "font-face") {
      if (auto v = real("units-per-em", 1, kMaxPathNumber)) font.unitsPerEm = *v;
      if (auto v = real("ascent", -kMaxPathNumber, kMaxPathNumber)) font.ascent = *v;
      // A descent is taken as a depth whichever sign it is written with.
      if (auto v = real("descent", -kMaxPathNumber, kMaxPathNumber)) font.descent = std::fabs(*v);
      font.capHeight = real("cap-height", -kMaxPathNumber, kMaxPathNumber);
      if (const std::string* v = attribute(attributes, "font-family"))
        font.family = v->substr(0, 200);
    } else if (name == "glyph") {
      // Counts every glyph element, including those that are passed over later as ligatures or
      // repeats.
      if (pending.size() == kSvgFontMaxGlyphs)
        throw FontSourceError(
            path, line, "a font holds at most " + std::to_string(kSvgFontMaxGlyphs) + " glyphs");
      Pending p{line, {}, {}, {}};
      if (const std::string* v = attribute(attributes, "unicode")) p.unicode = *v;
      if (const std::string* v = attribute(attributes, "horiz-adv-x")) p.advance = *v;
      if (const std::string* v = attribute(attributes, "d")) p.d = *v;
      // The result is dropped: the call is there to check the value while its line is at hand, so
      // that the plain strtod further down can rely on it.
      if (p.advance) real("horiz-adv-x", 0, kMaxPathNumber);
      pending.push_back(std::move(p));
    }
  });
  if (!sawFont) throw FontSourceError(path, 0, "not an SVG font (no <font> element)");
  if (font.family.empty()) font.family = id.empty() ? path.stem().string() : id;
  // An em of 1000 gives a tolerance of 0.25 font units.
  const double tolerance = font.unitsPerEm * kSvgFontTolerance;
  // One budget for all glyphs together: flattenPath lowers it from path to path.
  std::size_t budget = kSvgFontMaxPoints;
  long factor = 0;
  // The factor starts at 0, which gcd treats as neutral: 800, then 600, then 400 leave 200. The
  // limit of 1e9 keeps the cast within a 32-bit long. One number that is not whole clears
  // wholeNumbers for good, and importSvgFont then ignores the factor.
  auto whole = [&](double v) {
    if (v != std::floor(v) || std::fabs(v) > 1e9) {
      font.wholeNumbers = false;
      return;
    }
    factor = std::gcd(factor, static_cast<long>(std::fabs(v)));
  };
  // The ascent counts because importSvgFont places the baseline by it.
  whole(font.ascent);
  for (const Pending& p : pending) {
    auto cp = singleCharacter(p.unicode);
    // A glyph passed over here is never flattened, so an error in its path does not stop the
    // import and it costs no points.
    if (!cp || font.glyphs.count(*cp)) {
      ++font.skipped;
      continue;
    }
    SvgFontGlyph g;
    g.line = p.line;
    g.advance = p.advance ? std::strtod(p.advance->c_str(), nullptr) : defaultAdvance.value_or(0);
    whole(g.advance);
    try {
      g.strokes = flattenPath(p.d, tolerance, budget);
    } catch (const PathError& e) {
      throw FontSourceError(
          path, p.line,
          std::string("the path of the glyph ") + describeCodePoint(*cp) + ": " + e.what());
    }
    // These are the points after flattening, so the inner points of a curve take part as well.
    for (const auto& s : g.strokes)
      for (const PathPoint& q : s) whole(q.x), whole(q.y);
    font.glyphs[*cp] = std::move(g);
  }
  font.commonFactor = factor;
  return font;
}

SvgFontData readSvgFont(const std::filesystem::path& path) {
  return parseSvgFont(readFontBytes(path, kSvgFontMaxBytes), path);
}

bool looksLikeSvgFont(std::string_view text) {
  std::string_view head = text.substr(0, 1 << 16);
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || head[first] != '<') return false;
  for (std::size_t at = head.find("<font"); at != std::string_view::npos;
       at = head.find("<font", at + 1)) {
    // The name has to end here, or "<font-face" would pass for "<font". A tag cut off by the end
    // of the head is given the benefit of the doubt.
    const char next = at + 5 < head.size() ? head[at + 5] : ' ';
    if (next == ' ' || next == '>' || next == '\t' || next == '\n' || next == '\r' || next == '/')
      return true;
  }
  // Elements written with a namespace prefix, such as "<svg:font ".
  return head.find(":font ") != std::string_view::npos;
}

// First settles the scale and the shifts from the extents of all glyphs, then rounds each point to
// whole glyph units and turns y downwards.
SvgFontImport importSvgFont(const SvgFontData& font) {
  SvgFontImport imp;
  // Whole numbers on the grid of their common factor where that keeps the em within the
  // grid's size; anything else on kSvgFontGrid units to the em.
  double scale = kSvgFontGrid / font.unitsPerEm;
  // An em of 1000 with a factor of 100 gives the scale 0.01 and an em of 10 glyph units. An em of
  // 8192 with a factor of 1 would exceed 4000, so it keeps the scale 2000 / 8192, about 0.244.
  if (font.wholeNumbers && font.commonFactor > 0 &&
      font.unitsPerEm / static_cast<double>(font.commonFactor) <= 2.0 * kSvgFontGrid)
    scale = 1.0 / static_cast<double>(font.commonFactor);
  imp.scale = scale;
  // The cells' top is the ascent or the highest point above it, their left edge 0 or the
  // furthest reach to the left: sources hold no negative coordinates.
  double top = font.ascent, left = 0;
  for (const auto& [cp, g] : font.glyphs)
    for (const auto& s : g.strokes)
      for (const PathPoint& p : s) top = std::max(top, p.y), left = std::min(left, p.x);
  // The 1e-9 absorbs rounding in the product: 8.0000000000001 should give row 8, not 9. The floor
  // below has the same guard the other way.
  imp.baseline = static_cast<int>(std::ceil(top * scale - 1e-9));
  imp.left = static_cast<int>(std::floor(left * scale + 1e-9));
  FontSource& out = imp.font;
  out.path = font.path;
  Point box{0, 0};  // the largest x and y of every point
  auto units = [&](double v, int line) {
    const double u = v * scale;
    // Written so that NaN fails as well; the bound is checked before the rounding to int.
    if (!(std::fabs(u) <= kMaxCoordinate))
      throw FontSourceError(
          font.path, line,
          "a glyph reaches beyond " + std::to_string(kMaxCoordinate) + " glyph units");
    return static_cast<int>(std::lround(u));
  };
  for (const auto& [cp, g] : font.glyphs) {
    Glyph glyph;
    glyph.defined = true;
    glyph.line = g.line;
    // A small advance may round to 0, and a negative one is raised to it.
    glyph.advance = std::max(0, units(g.advance, g.line));
    for (const auto& s : g.strokes) {
      Stroke stroke;
      for (const PathPoint& p : s) {
        // With scale 0.01, baseline 8 and left 0, the font point (400, 800) becomes (4, 0). With
        // left -2, x 0 lands in column 2, so the furthest reach to the left is column 0.
        const Point q{units(p.x, g.line) - imp.left, imp.baseline - units(p.y, g.line)};
        // units has bounded y before the shift; taking it from the baseline can carry it past the
        // limit, so the result is checked again.
        if (std::abs(q.y) > kMaxCoordinate)
          throw FontSourceError(
              font.path, g.line,
              "a glyph reaches beyond " + std::to_string(kMaxCoordinate) + " glyph units");
        addImportedPoint(stroke, q, box);
      }
      glyph.strokes.push_back(std::move(stroke));
    }
    // The advance widens the box too, so a glyph with room after its last line is not cut short in
    // the font's width.
    box.x = std::max(box.x, glyph.advance);
    storeImportedGlyph(out, cp, std::move(glyph));
  }
  // The advance of the blank where the font has one, else half the box's width; at least 1 in both
  // cases. A box 9 wide gives 4.
  out.advance =
      out.glyphs[' '].defined ? std::max(out.glyphs[' '].advance, 1) : std::max(1, box.x / 2);
  out.height = box.y;
  out.width = std::max(box.x, out.advance);
  char grid[160];
  // snprintf cuts the text at the buffer's size rather than writing past it.
  std::snprintf(grid, sizeof grid,
                "Scale: %.6g glyph units to a font unit (%g units to the em), baseline at row %d.",
                scale, font.unitsPerEm, imp.baseline);
  imp.comment = font.family + ": imported from the SVG font " + font.path.filename().string() +
                " by vecfont import.\n" + grid;
  return imp;
}

}  // namespace vecfont::fontkit
