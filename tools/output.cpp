// The pen line and the picture of the drawing subcommands.
#include "tools/output.h"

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

}  // namespace vecfont::tools
