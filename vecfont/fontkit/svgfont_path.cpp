// The path language: a scanner over the data, one case per command letter, and the flattening
// of curves (by the count of chords their second differences call for) and of elliptical arcs
// (through their centre form).
#include "vecfont/fontkit/svgfont_path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace vecfont::fontkit {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Walks the path data once with the cursor i_, building the current subpath in stroke_ and moving
// it to out_ when it ends. Curves and arcs are broken into calls of lineTo, so points reach
// stroke_ through emit alone, which charges the budget. An object serves for one run, since run
// gives out_ away.
class Flattener {
 public:
  Flattener(std::string_view d, double tolerance, std::size_t& budget)
      : d_(d), tol_(tolerance), budget_(budget) {}

  std::vector<std::vector<PathPoint>> run() {
    // Written as a negation so that NaN fails too; the chord counts divide by the tolerance.
    if (!(tol_ > 0) || !std::isfinite(tol_)) throw PathError("the tolerance is not positive");
    // 0 means that no command is open, at the start and after Z, where a bare number is an error.
    // Otherwise numbers without a letter repeat the last command: "L1 1 2 2" draws two lines.
    char command = 0;
    for (;;) {
      skipSeparators();
      if (i_ >= d_.size()) break;
      const char c = d_[i_];
      if (std::isalpha(static_cast<unsigned char>(c))) {
        if (std::string_view("MmLlHhVvCcSsQqTtAaZz").find(c) == std::string_view::npos)
          fail(std::string("'") + c + "' is no path command");
        command = c;
        ++i_;
        // Z takes no numbers, so it is dealt with here. Were it left in command, "Z 5" would loop
        // for ever, as step has no case for it and would read nothing.
        if (c == 'Z' || c == 'z') {
          close();
          command = 0;
          continue;
        }
      } else if (command == 0) {
        fail("path data starts with a command letter");
      }
      step(command);
      // After a move, further pairs are lines.
      if (command == 'M') command = 'L';
      if (command == 'm') command = 'l';
    }
    // The last subpath usually has no Z or further move to end it.
    endStroke();
    return std::move(out_);
  }

 private:
  [[noreturn]] void fail(const std::string& message) const {
    throw PathError("at byte " + std::to_string(i_) + ": " + message);
  }

  void skipSeparators() {
    while (i_ < d_.size() && (d_[i_] == ' ' || d_[i_] == '\t' || d_[i_] == '\n' || d_[i_] == '\r' ||
                              d_[i_] == '\f' || d_[i_] == ','))
      ++i_;
  }

  // The extent is found by hand and strtod is given just that copy, so its "nan", "inf" and
  // hexadecimal forms cannot get in. Numbers need no separator: "10-5" is 10 and -5, "1.5.5" is
  // 1.5 and .5.
  double number() {
    skipSeparators();
    std::size_t j = i_;
    if (j < d_.size() && (d_[j] == '+' || d_[j] == '-')) ++j;
    std::size_t digits = 0;
    while (j < d_.size() && d_[j] >= '0' && d_[j] <= '9') ++j, ++digits;
    if (j < d_.size() && d_[j] == '.') {
      ++j;
      while (j < d_.size() && d_[j] >= '0' && d_[j] <= '9') ++j, ++digits;
    }
    if (digits == 0) fail("a number is missing");
    // An 'e' counts as an exponent only when a digit follows, after a sign or not; otherwise it
    // stays unread.
    if (j < d_.size() && (d_[j] == 'e' || d_[j] == 'E')) {
      std::size_t k = j + 1;
      if (k < d_.size() && (d_[k] == '+' || d_[k] == '-')) ++k;
      if (k < d_.size() && d_[k] >= '0' && d_[k] <= '9') {
        while (k < d_.size() && d_[k] >= '0' && d_[k] <= '9') ++k;
        j = k;
      }
    }
    const std::string text(d_.substr(i_, j - i_));
    const double v = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(v) || std::fabs(v) > kMaxPathNumber)
      fail("the number " + text.substr(0, 24) + " lies beyond " +
           std::to_string(static_cast<long>(kMaxPathNumber)));
    // The cursor moves only once the number is accepted, so errors above give the byte where it
    // starts.
    i_ = j;
    return v;
  }

  // Takes a single character, since flags may be run together: in "0110" the two flags are 0 and 1
  // and the number after them is 10, where number() would swallow all four digits.
  bool flag() {
    skipSeparators();
    if (i_ < d_.size() && (d_[i_] == '0' || d_[i_] == '1')) return d_[i_++] == '1';
    fail("an arc flag is 0 or 1");
  }

  // Testing for 0 before the decrement keeps the unsigned counter from wrapping.
  void emit(PathPoint p) {
    if (budget_ == 0) fail("the path makes more points than the font may hold");
    --budget_;
    stroke_.push_back(p);
  }
  // A lone point, left by a move with nothing drawn after it, is dropped, though it has been
  // charged to the budget.
  void endStroke() {
    if (stroke_.size() > 1) out_.push_back(std::move(stroke_));
    stroke_.clear();
  }
  void moveTo(PathPoint p) {
    endStroke();
    start_ = pen_ = p;
    emit(p);
  }
  // After Z no stroke is open, so the next line first emits the pen, which close() has put at the
  // subpath's start: in "M0 0 h10 z l5 5" the second stroke runs from 0,0 to 5,5.
  void lineTo(PathPoint p) {
    if (stroke_.empty()) emit(pen_);
    emit(p);
    pen_ = p;
  }
  // Z does not pass through step, so the control point is forgotten here.
  void close() {
    if (!stroke_.empty()) lineTo(start_);
    endStroke();
    pen_ = start_;
    lastControl_.reset();
  }

  // A chord over 1/n of the curve strays by at most 0.75 * m / n², m being the larger second
  // difference of the control points. With m 4 and a tolerance of 0.01, the root of 300 is 17.3,
  // hence 18 chords.
  void cubic(PathPoint p1, PathPoint p2, PathPoint p3) {
    const PathPoint p0 = pen_;
    const double m = std::max(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                              std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
    const int n = chords(std::sqrt(0.75 * m / tol_));
    for (int k = 1; k <= n; ++k) {
      const double t = static_cast<double>(k) / n, u = 1 - t;
      // The end is taken as given, not computed, so the next command starts there without rounding
      // error.
      if (k == n) {
        lineTo(p3);
        break;
      }
      lineTo({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
              u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
    }
  }

  // As for cubic, but the bound is 0.25 * m / n²: m 8 at a tolerance of 0.01 gives the root of
  // 200, 14.1, hence 15 chords.
  void quadratic(PathPoint p1, PathPoint p2) {
    const PathPoint p0 = pen_;
    const double m = std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
    const int n = chords(std::sqrt(0.25 * m / tol_));
    for (int k = 1; k <= n; ++k) {
      const double t = static_cast<double>(k) / n, u = 1 - t;
      if (k == n) {
        lineTo(p2);
        break;
      }
      lineTo({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
              u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
    }
  }

  // The first test also catches NaN, and a straight curve, which wants 0. The cap comes before the
  // cast because a double too large for int has no defined conversion.
  static int chords(double want) {
    if (!(want >= 1)) return 1;
    if (want >= kMaxCurveChords) return kMaxCurveChords;
    return static_cast<int>(std::ceil(want));
  }

  // The elliptical arc from the pen to `to`, by the centre form of its end points.
  void arc(double rx, double ry, double rotation, bool large, bool sweep, PathPoint to) {
    const PathPoint from = pen_;
    if (from.x == to.x && from.y == to.y) return;  // an arc to its own start draws nothing
    rx = std::fabs(rx), ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
      lineTo(to);
      return;
    }
    // Half the vector between the ends is turned into the ellipse's own axes, where the centre is
    // found before it is turned back. For "a5 5 0 0 1 0 10" from (10,0), x1 is 0, y1 is -5 and the
    // centre comes out at (10,5).
    const double phi = rotation * kPi / 180, cs = std::cos(phi), sn = std::sin(phi);
    const double hx = (from.x - to.x) / 2, hy = (from.y - to.y) / 2;
    const double x1 = cs * hx + sn * hy, y1 = -sn * hx + cs * hy;
    // Radii too small to reach are scaled up until they just do.
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Once radii are scaled up num should be exactly 0, and rounding can make it slightly
    // negative; the max keeps that from the square root.
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    // Two ellipses of these radii pass through both ends; the flags choose between their centres
    // by this sign.
    if (large == sweep) coef = -coef;
    const double cxp = coef * rx * y1 / ry, cyp = -coef * ry * x1 / rx;
    const double cx = cs * cxp - sn * cyp + (from.x + to.x) / 2;
    const double cy = sn * cxp + cs * cyp + (from.y + to.y) / 2;
    // The signed angle from u to v, between -pi and pi, from their cross and dot products.
    auto angle = [](double ux, double uy, double vx, double vy) {
      return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta = angle(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
    double delta = angle((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
    // atan2 gives the shorter way round, so the sweep flag may call for the other: a quarter turn
    // of +90 degrees with sweep unset becomes -270.
    if (!sweep && delta > 0) delta -= 2 * kPi;
    if (sweep && delta < 0) delta += 2 * kPi;
    const double r = std::max(rx, ry);
    int n = 1;
    // A chord over the angle a strays by r * (1 - cos(a / 2)), worst on the larger radius. A half
    // turn of radius 5 at a tolerance of 0.01 becomes 25 chords. The test on r keeps the argument
    // of acos between 0 and 1.
    if (r > tol_) n = chords(std::fabs(delta) / (2 * std::acos(1 - tol_ / r)));
    for (int k = 1; k <= n; ++k) {
      if (k == n) {
        lineTo(to);
        break;
      }
      const double a = theta + delta * k / n;
      const double ex = rx * std::cos(a), ey = ry * std::sin(a);
      lineTo({cs * ex - sn * ey + cx, sn * ex + cs * ey + cy});
    }
  }

  // A point of the command; relative ones from the pen, which stays where the command starts
  // until all of its points are read.
  PathPoint point(bool relative) {
    // Declarators in one declaration are evaluated left to right, so x is read before y; as two
    // arguments of one call the order would be unspecified.
    const double x = number(), y = number();
    return relative ? PathPoint{pen_.x + x, pen_.y + y} : PathPoint{x, y};
  }

  // Reads the whole argument group of one command, then draws. Cases that draw no curve clear
  // lastControl_, so that a following S or T starts from the pen instead of an old control point.
  void step(char c) {
    const bool rel = std::islower(static_cast<unsigned char>(c));
    const PathPoint base = pen_;
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'M':
        moveTo(point(rel));
        lastControl_.reset();
        break;
      case 'L':
        lineTo(point(rel));
        lastControl_.reset();
        break;
      case 'H': {
        const double x = number();
        lineTo({rel ? pen_.x + x : x, pen_.y});
        lastControl_.reset();
        break;
      }
      case 'V': {
        const double y = number();
        lineTo({pen_.x, rel ? pen_.y + y : y});
        lastControl_.reset();
        break;
      }
      case 'C': {
        const PathPoint p1 = point(rel), p2 = point(rel), p3 = point(rel);
        cubic(p1, p2, p3);
        lastControl_ = p2, lastCubic_ = true;
        break;
      }
      case 'S': {
        const PathPoint p2 = point(rel), p3 = point(rel);
        // The first control point mirrors the last one in the pen: pen (10,0) and control (8,4)
        // give (12,-4). lastCubic_ keeps S from mirroring the control of a Q or T.
        const PathPoint p1 = lastControl_ && lastCubic_ ? PathPoint{2 * base.x - lastControl_->x,
                                                                    2 * base.y - lastControl_->y}
                                                        : base;
        cubic(p1, p2, p3);
        lastControl_ = p2, lastCubic_ = true;
        break;
      }
      case 'Q': {
        const PathPoint p1 = point(rel), p2 = point(rel);
        quadratic(p1, p2);
        lastControl_ = p1, lastCubic_ = false;
        break;
      }
      case 'T': {
        const PathPoint p2 = point(rel);
        const PathPoint p1 = lastControl_ && !lastCubic_ ? PathPoint{2 * base.x - lastControl_->x,
                                                                     2 * base.y - lastControl_->y}
                                                         : base;
        quadratic(p1, p2);
        // The mirrored point is itself remembered, so a chain of T commands goes on smoothly.
        lastControl_ = p1, lastCubic_ = false;
        break;
      }
      case 'A': {
        const double rx = number(), ry = number(), rotation = number();
        const bool large = flag(), sweep = flag();
        const PathPoint to = point(rel);
        arc(rx, ry, rotation, large, sweep, to);
        lastControl_.reset();
        break;
      }
    }
  }

  std::string_view d_;
  double tol_;
  // The caller's own counter, so what one path uses up is gone for the next.
  std::size_t& budget_;
  std::size_t i_ = 0;
  // Both start at 0,0, which makes a leading relative "m" the same as "M".
  PathPoint pen_{}, start_{};
  std::optional<PathPoint> lastControl_;
  bool lastCubic_ = false;
  std::vector<PathPoint> stroke_;
  std::vector<std::vector<PathPoint>> out_;
};

}  // namespace

std::vector<std::vector<PathPoint>> flattenPath(std::string_view d, double tolerance,
                                                std::size_t& pointBudget) {
  return Flattener(d, tolerance, pointBudget).run();
}

}  // namespace vecfont::fontkit
