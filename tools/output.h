// What `vecfont draw` and `vecfont render` print and save after their run, in one place so
// that both speak alike.
#pragma once

#include <string>

#include "vecfont/services/machine.h"

namespace vecfont::tools {

// The line a run-time error leaves on standard error: "error N: MESSAGE", then " (DETAIL)"
// where the error carries one (a font that failed to load names the file and line).
std::string errorLine(const BasicError& error);

// Prints "pen X Y", the integers POINT(0) and POINT(1) report, on standard output.
void printPen(Machine& machine);

// Saves the screen as `png` when one is named; on failure says so on standard error, prefixed
// with the command's name. Returns false only when a picture was asked for and not written.
bool savePicture(const Machine& machine, const std::string& png, const char* command);

}  // namespace vecfont::tools
