// The headless back end: scripted keys, snapshots and the overview sheet.
#include "vecfont/backends/headless.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "vecfont/writers/file.h"
#include "vecfont/writers/png.h"
#include "vecfont/writers/svg.h"

namespace vecfont {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A key wait's picture in the overview sheet: the screen as a viewer sees it (4:3), at half
// the size of a 640x480 screen.
constexpr int kThumbWidth = 320, kThumbHeight = 240, kSheetColumns = 4, kSheetGap = 8;
constexpr Rgb kSheetBackground{48, 48, 48};

}  // namespace

std::optional<std::string> parseKeys(std::string_view script) {
  std::string keys;
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '\\') {
      keys.push_back(script[i]);
      continue;
    }
    if (++i == script.size()) return std::nullopt;
    switch (script[i]) {
      case 'e': keys.push_back('\x1b'); break;
      case 'r': keys.push_back('\r'); break;
      case 'n': keys.push_back('\n'); break;
      case 't': keys.push_back('\t'); break;
      case '\\': keys.push_back('\\'); break;
      case 'x': {
        if (i + 2 >= script.size()) return std::nullopt;
        const int high = hexDigit(script[i + 1]), low = hexDigit(script[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        keys.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  return keys;
}

std::string Snapshots::prepare() const {
  if (directory.empty()) return {};
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return directory.string() + ": " + error.message();
  return {};
}

void Snapshots::save(const Machine& machine, const std::string& stem) {
  if (directory.empty() || !failure_.empty()) return;
  std::string problem = writeScreenPng(machine, directory / (stem + ".png"));
  if (problem.empty() && machine.screenMode() == 0) {
    problem = writeFile(directory / (stem + ".txt"), textScreenUtf8(machine));
  }
  if (problem.empty() && strokes)
    problem = writeScreenSvg(machine, *strokes, directory / (stem + ".svg"));
  failure_ = problem;
}

void Snapshots::saveWait(const Machine& machine) {
  ++waits_;
  char stem[16];
  std::snprintf(stem, sizeof stem, "%02d", waits_);
  save(machine, stem);
  if (collectOverview) {
    IndexedImage screen;
    renderScreen(machine, screen);
    thumbnails_.push_back(resample(toRgb(screen), kThumbWidth, kThumbHeight));
  }
}

void Snapshots::saveEnd(const Machine& machine) {
  save(machine, "end");
}

std::string Snapshots::writeOverview(const std::filesystem::path& path) const {
  const int count = static_cast<int>(thumbnails_.size());
  const int columns = count < kSheetColumns ? (count > 0 ? count : 1) : kSheetColumns;
  const int rows = count > 0 ? (count + columns - 1) / columns : 1;
  RgbImage sheet;
  sheet.width = kSheetGap + columns * (kThumbWidth + kSheetGap);
  sheet.height = kSheetGap + rows * (kThumbHeight + kSheetGap);
  sheet.rgb.resize(static_cast<size_t>(sheet.width) * sheet.height * 3);
  for (size_t i = 0; i < sheet.rgb.size(); i += 3) {
    sheet.rgb[i] = kSheetBackground.r;
    sheet.rgb[i + 1] = kSheetBackground.g;
    sheet.rgb[i + 2] = kSheetBackground.b;
  }
  for (int n = 0; n < count; ++n) {
    const int left = kSheetGap + (n % columns) * (kThumbWidth + kSheetGap);
    const int top = kSheetGap + (n / columns) * (kThumbHeight + kSheetGap);
    for (int y = 0; y < kThumbHeight; ++y)
      std::copy_n(&thumbnails_[n].rgb[static_cast<size_t>(y) * kThumbWidth * 3], kThumbWidth * 3,
                  &sheet.rgb[(static_cast<size_t>(top + y) * sheet.width + left) * 3]);
  }
  return writeRgbPng(sheet, path);
}

uint8_t RecordingBackend::readKey(const Machine& machine) {
  snapshots.saveWait(machine);
  beforeLastWait_.swap(recent_);
  recent_.clear();
  return inner_.readKey(machine);
}

void RecordingBackend::printed(std::string_view bytes) {
  recent_.append(bytes);
  inner_.printed(bytes);
}

}  // namespace vecfont
