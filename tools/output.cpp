// The pen line and the pictures of the subcommands.
#include "tools/output.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>

#include "vecfont/backends/png.h"

namespace vecfont::tools {

void printPen(Machine& machine) {
  std::cout << "pen " << static_cast<int>(machine.point(0)) << ' '
            << static_cast<int>(machine.point(1)) << std::endl;
}

std::optional<PictureFormat> pictureFormat(const std::string& file) {
  std::string extension = std::filesystem::path(file).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".png") return PictureFormat::Png;
  return std::nullopt;
}

CLI::Option* addOutputOption(CLI::App& command, std::string& file) {
  return command
      .add_option("-o,--output", file,
                  "Write the picture to FILE, in the format of its extension (.png)")
      ->type_name("FILE")
      ->check(CLI::Validator(
          [](std::string& name) -> std::string {
            if (pictureFormat(name)) return {};
            const std::string extension = std::filesystem::path(name).extension().string();
            return "'" + name + "': " +
                   (extension.empty() ? std::string("no extension to tell the format")
                                      : "cannot write the format " + extension) +
                   " (known: .png)";
          },
          ""));
}

bool savePicture(const Machine& machine, const std::string& file, const char* command,
                 std::optional<PictureFormat> format) {
  if (file.empty()) return true;
  if (!format) format = pictureFormat(file);
  std::string problem;
  switch (format.value_or(PictureFormat::Png)) {
    case PictureFormat::Png: problem = writeScreenPng(machine, file); break;
  }
  if (problem.empty()) return true;
  std::cerr << command << ": " << problem << "\n";
  return false;
}

}  // namespace vecfont::tools
