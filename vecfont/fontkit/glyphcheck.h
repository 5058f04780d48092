// The font checks behind `vecfont check` and `vecfont sheet`: read a .VEC file with the
// machine's own line rules, run every glyph through the machine's macro interpreter, and
// report per code what it does (advance, bounding box, run-time errors, broken glyph rules).
//
//   vecfont::fontkit::FontFile font = vecfont::fontkit::readFontFile("ASCII.VEC");
//   if (!font.problem.empty()) ...;                 // missing, unreadable, empty file
//   vecfont::fontkit::FontReport report = vecfont::fontkit::checkFont(font, 6);
//   std::cout << vecfont::fontkit::reportJson(report);
//   return vecfont::fontkit::exitCodeFor(report);     // 0 clean, 1 faults found
//
// Units: glyph units, measured at size 4 in mode 12, where one unit is one pixel. y grows
// downwards, as on the screen.
#pragma once

#include "vecfont/fontkit/glyphcheck_checks.h"
#include "vecfont/fontkit/glyphcheck_reader.h"
#include "vecfont/fontkit/glyphcheck_report.h"
#include "vecfont/fontkit/glyphcheck_sheet.h"
