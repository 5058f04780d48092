// Pictures of a run at its key waits, and their overview sheet.
#include "vecfont/writers/snapshots.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "vecfont/writers/file.h"
#include "vecfont/writers/png.h"
#include "vecfont/writers/svg.h"

namespace vecfont {

namespace {

// A key wait's picture in the overview sheet: the screen as a viewer sees it (4:3), at half
// the size of a 640x480 screen.
constexpr int kThumbWidth = 320, kThumbHeight = 240, kSheetColumns = 4, kSheetGap = 8;
constexpr Rgb kSheetBackground{48, 48, 48};

}  // namespace

std::string Snapshots::prepare() const {
  if (directory.empty()) return {};
  std::error_code error;
  // The error_code form reports failure through `error` instead of throwing; a directory that
  // already exists is no error.
  std::filesystem::create_directories(directory, error);
  if (error) return directory.string() + ": " + error.message();
  return {};
}

// Writes the PNG, then the text, then the SVG, each only if the one before succeeded, so a failure
// can leave a wait with part of its files.
void Snapshots::save(const Machine& machine, const std::string& stem) {
  if (directory.empty() || !failure_.empty()) return;
  std::string problem = writeScreenPng(machine, directory / (stem + ".png"));
  if (problem.empty() && machine.screenMode() == 0) {
    problem = writeFile(directory / (stem + ".txt"), textScreenUtf8(machine));
  }
  if (problem.empty() && strokes)
    problem = writeScreenSvg(machine, *strokes, directory / (stem + ".svg"));
  // failure_ was still empty on entry, so storing an empty problem here cannot erase an earlier
  // failure.
  failure_ = problem;
}

void Snapshots::saveWait(const Machine& machine) {
  ++waits_;
  char stem[16];
  // Pads to at least two digits: wait 3 gives "03", wait 100 gives "100".
  std::snprintf(stem, sizeof stem, "%02d", waits_);
  save(machine, stem);
  // Depends on neither the directory nor failure_, so thumbnails are collected even when save
  // writes nothing.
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
  // With no waits the sheet is one blank cell, 336x256. Five waits give 4 columns and (5 + 3) / 4
  // = 2 rows, so 1320x504.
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
    // For n = 5 the cell is column 1, row 1: left 336, top 256.
    const int left = kSheetGap + (n % columns) * (kThumbWidth + kSheetGap);
    const int top = kSheetGap + (n / columns) * (kThumbHeight + kSheetGap);
    // Copies row by row, relying on saveWait having resampled every thumbnail to exactly
    // kThumbWidth x kThumbHeight.
    for (int y = 0; y < kThumbHeight; ++y)
      std::copy_n(&thumbnails_[n].rgb[static_cast<size_t>(y) * kThumbWidth * 3], kThumbWidth * 3,
                  &sheet.rgb[(static_cast<size_t>(top + y) * sheet.width + left) * 3]);
  }
  return writeRgbPng(sheet, path);
}

}  // namespace vecfont
