// vecfont: the whole library behind one include.
//
//   #include <vecfont/vecfont.h>
//
// The run time (Machine, DRAW and the other statements), the toolbox (GLYPHTABLE, LOADFONT and
// the text routines), the font kit (sources, checks, sheets) and PNG output. Every header is
// also reachable on its own as <vecfont/services/...>, <vecfont/toolbox/...>,
// <vecfont/fontkit/...> and <vecfont/backends/...>.
#pragma once

#include "vecfont/backends/png.h"
#include "vecfont/fontkit/fontsource.h"
#include "vecfont/fontkit/glyphcheck.h"
#include "vecfont/services/machine.h"
#include "vecfont/toolbox/vecfont.h"
