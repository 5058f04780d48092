// Readers of plotter files for tests, apart from the writers: a G-code reader that follows the
// modal rules of a freshly reset GRBL 1.1 and refuses what it would refuse, and hp2xx (the
// Debian package) for HPGL, whose warnings fail a test.
#pragma once

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace vecfont::testing {

struct MachinePoint {
  double x = 0, y = 0;
};

// A segment drawn, machine millimetres.
struct MachineSegment {
  MachinePoint a, b;
  int pen = 1;
};

struct GrblRun {
  std::string error;  // the first line GRBL refuses, with its number and why; empty: none
  std::vector<MachineSegment> drawn;     // with the pen down, of non-zero length
  std::vector<MachinePoint> touchdowns;  // where the pen was lowered (Z moves)
  MachinePoint end;                      // where the head is after the last line
  bool endsPenUp = false;                // the pen (or laser) is up (off) after the last line
  int penChanges = 0;                    // M0 pauses
  double penUpTravel = 0;                // millimetres moved with the pen up
};

// Follows `gcode` as GRBL 1.1 does from a reset: mm and absolute unless told, no feed rate (a
// G1 before an F is error 22), lines at most 79 characters once spaces and comments are
// dropped, only the words and codes GRBL 1.1 knows. The pen is down while Z <= 0 (Z moves) or
// while the spindle/laser is on (M3/M4 with S > 0).
inline GrblRun runGrbl(const std::string& gcode, bool laser = false) {
  GrblRun run;
  static const std::set<std::string> gCodes = {
      "0",  "1",    "2",    "3",    "4",    "10",   "17", "18",   "19", "20",   "21", "28", "28.1",
      "30", "30.1", "38.2", "38.3", "38.4", "38.5", "40", "43.1", "49", "53",   "54", "55", "56",
      "57", "58",   "59",   "61",   "80",   "90",   "91", "91.1", "92", "92.1", "93", "94"};
  static const std::set<std::string> mCodes = {"0", "1", "2", "30", "3", "4",
                                               "5", "7", "8", "9",  "56"};
  static const std::string words = "FGIJKLMNPRSTXYZ";
  double x = 0, y = 0, z = 0, feed = 0, spindle = 0;
  bool metric = true, absolute = true, on = false, ended = false;
  int motion = 0, pen = 1;
  std::istringstream in(gcode);
  std::string raw;
  int number = 0;
  auto fail = [&](int code, const std::string& why) {
    if (run.error.empty())
      run.error = "line " + std::to_string(number) + " \"" + raw + "\": error " +
                  std::to_string(code) + " (" + why + ")";
  };
  while (std::getline(in, raw)) {
    ++number;
    if (ended) {
      fail(0, "after the end of the program");
      break;
    }
    std::string line;
    bool comment = false;
    for (char c : raw) {
      if (comment) {
        comment = c != ')';
        continue;
      }
      if (c == '(')
        comment = true;
      else if (c == ';')
        break;
      else if (c != ' ' && c != '\r')
        line += static_cast<char>(std::toupper(c));
    }
    if (line.size() > 79) fail(11, "line overflow");
    if (line.empty()) continue;
    // Words: a letter and a number each.
    std::map<char, double> value;
    std::vector<std::string> gs, ms;
    for (size_t i = 0; i < line.size();) {
      const char letter = line[i++];
      if (words.find(letter) == std::string::npos) {
        fail(letter >= 'A' && letter <= 'Z' ? 20 : 1, "unsupported word");
        break;
      }
      size_t end = i;
      while (end < line.size() &&
             (std::isdigit(line[end]) || line[end] == '.' || line[end] == '-' || line[end] == '+'))
        ++end;
      if (end == i) {
        fail(2, "bad number format");
        break;
      }
      std::string text = line.substr(i, end - i);
      i = end;
      if (letter == 'G' || letter == 'M') {
        while (text.size() > 1 && text[0] == '0' && text[1] != '.') text.erase(0, 1);
        if (!(letter == 'G' ? gCodes : mCodes).count(text)) {
          fail(20, "unsupported command");
          break;
        }
        (letter == 'G' ? gs : ms).push_back(text);
      } else {
        if (value.count(letter)) fail(25, "word repeated");
        value[letter] = std::stod(text);
      }
    }
    if (!run.error.empty()) break;
    for (const std::string& g : gs) {
      if (g == "0" || g == "1") motion = std::stoi(g);
      if (g == "20") metric = false;
      if (g == "21") metric = true;
      if (g == "90") absolute = true;
      if (g == "91") absolute = false;
    }
    if (value.count('F')) feed = value['F'];
    if (value.count('S')) spindle = value['S'];
    for (const std::string& m : ms) {
      if (m == "3" || m == "4") on = true;
      if (m == "5") on = false;
      if (m == "0") pen = ++run.penChanges + 1;
      if (m == "2" || m == "30") ended = true;
    }
    const bool moves = value.count('X') || value.count('Y') || value.count('Z');
    if (!moves) continue;
    if (motion == 1 && feed <= 0) {
      fail(22, "feed rate not set");
      break;
    }
    const double unit = metric ? 1 : 25.4;
    auto target = [&](char axis, double current) {
      if (!value.count(axis)) return current;
      return absolute ? value[axis] * unit : current + value[axis] * unit;
    };
    const double nx = target('X', x), ny = target('Y', y), nz = target('Z', z);
    const bool down = laser ? on && spindle > 0 : z <= 0;
    const bool downAfter = laser ? down : nz <= 0;
    if (down && downAfter && laser && motion == 0) {
      // A rapid with the laser on burns nothing in laser mode, but it is a fault in a file.
      fail(0, "G0 with the laser on");
      break;
    }
    if (down && downAfter && (nx != x || ny != y))
      run.drawn.push_back({{x, y}, {nx, ny}, pen});
    else if (!down && downAfter && !laser)
      run.touchdowns.push_back({nx, ny});
    if (!down) run.penUpTravel += std::hypot(nx - x, ny - y);
    x = nx, y = ny, z = nz;
  }
  run.end = {x, y};
  run.endsPenUp = laser ? !(on && spindle > 0) : z > 0;
  return run;
}

inline bool haveHp2xx() {
  return std::system("command -v hp2xx >/dev/null 2>&1") == 0;
}

struct Hp2xxRun {
  int exitCode = -1;
  std::string log;  // what hp2xx said
  bool clean() const {
    return exitCode == 0 && log.find("Warning") == std::string::npos &&
           log.find("Unexpected event(s):  0") != std::string::npos &&
           log.find("HPGL command(s) ignored: 0") != std::string::npos;
  }
};

// hp2xx reading `hpgl` and drawing it as a PNG `png` in `dir`.
inline Hp2xxRun runHp2xx(const std::string& hpgl, const std::filesystem::path& dir,
                         const std::string& png = "hp2xx.png") {
  const std::filesystem::path in = dir / "hp2xx-in.hpgl", log = dir / "hp2xx.log";
  {
    std::ofstream out(in, std::ios::binary);
    out << hpgl;
  }
  const std::string command = "timeout 60 hp2xx -m png -f '" + (dir / png).string() + "' '" +
                              in.string() + "' </dev/null >'" + log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(log)};
}

}  // namespace vecfont::testing
