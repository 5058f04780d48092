// The pen line and the pictures of the subcommands.
#include "tools/output.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "vecfont/backends/png.h"

namespace vecfont::tools {

std::string errorLine(const BasicError& error) {
  std::string line = "error " + std::to_string(error.number()) + ": " + error.message();
  if (!error.detail().empty()) line += " (" + error.detail() + ")";
  return line;
}

void printPen(Machine& machine) {
  std::cout << "pen " << static_cast<int>(machine.point(0)) << ' '
            << static_cast<int>(machine.point(1)) << std::endl;
}

bool savePicture(const Machine& machine, const std::string& png, const char* command) {
  if (png.empty()) return true;
  const std::string problem = writeScreenPng(machine, png);
  if (problem.empty()) return true;
  std::cerr << command << ": " << problem << "\n";
  return false;
}

namespace {

RgbaImage pixelsOf(const Picture& picture) {
  const Screen& screen = picture.machine->screenBuffer();
  const ClipRect& a = picture.area;
  RgbaImage image;
  image.width = a.right - a.left + 1;
  image.height = a.bottom - a.top + 1;
  image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
  uint8_t* out = image.rgba.data();
  for (int y = a.top; y <= a.bottom; ++y)
    for (int x = a.left; x <= a.right; ++x, out += 4) {
      const bool inside = x >= 0 && y >= 0 && x < screen.width && y < screen.height;
      const int index = inside ? screen.at(x, y) : picture.transparent;
      if (index == picture.transparent) continue;  // stays (0, 0, 0, 0)
      const Rgb& c = picture.palette[static_cast<size_t>(index < 0 ? 0 : index)];
      out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = 255;
    }
  return image;
}

std::string writePng(const Picture& picture, const std::string& path) {
  const RgbaImage image = pixelsOf(picture);
  if (path == "-") return writeRgbaPng(image, stdout, "standard output");
  return writeRgbaPng(image, std::filesystem::path(path));
}

// The formats by extension (lower case), each with its writer.
struct Format {
  const char* extension;
  std::string (*write)(const Picture&, const std::string&);
};
constexpr Format kFormats[] = {
    {".png", writePng},
};

const Format* formatOf(const std::string& path) {
  if (path == "-") return &kFormats[0];
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Format& format : kFormats)
    if (extension == format.extension) return &format;
  return nullptr;
}

}  // namespace

bool knownFormat(const std::string& path) {
  return formatOf(path) != nullptr;
}

std::string knownFormats() {
  std::string list;
  for (const Format& format : kFormats) {
    if (!list.empty()) list += ", ";
    list += format.extension;
  }
  return list;
}

std::string writePicture(const Picture& picture, const std::string& path) {
  const Format* format = formatOf(path);
  if (!format) return "cannot tell the format of " + path + " (known: " + knownFormats() + ")";
  return format->write(picture, path);
}

CLI::Option* addOutputOption(CLI::App& command, std::string& file) {
  return command
      .add_option(
          "-o,--output", file,
          "Write the picture to FILE, in the format of its extension (" + knownFormats() + ")")
      ->type_name("FILE")
      ->check(CLI::Validator(
          [](std::string& name) -> std::string {
            if (name == "-") return "standard output carries the report; name a file";
            if (knownFormat(name)) return {};
            return "cannot tell the format of '" + name + "' (known: " + knownFormats() + ")";
          },
          ""));
}

bool saveOutput(const Machine& machine, const std::string& file, const char* command) {
  if (file.empty()) return true;
  const Screen& screen = machine.screenBuffer();
  Picture picture;
  picture.machine = &machine;
  picture.area = {0, 0, screen.width - 1, screen.height - 1};
  picture.palette = screen.palette;
  const std::string problem = writePicture(picture, file);
  if (problem.empty()) return true;
  std::cerr << command << ": " << problem << "\n";
  return false;
}

}  // namespace vecfont::tools
