// vecfont: the whole library behind one include.
//
//   #include <vecfont/vecfont.h>
//
// The run time (Machine, DRAW and the other statements, the canvas), the toolbox (GLYPHTABLE,
// LOADFONT and the text routines; measuring, UTF-8), the font kit (readFont and the shipped
// fonts, sources, checks, sheets, Hershey import, SVG fonts), typesetting (exact glyph
// geometry, lines, drawings in millimetres), the stroke log, and pictures (RGBA pixels, PNG,
// SVG, HPGL and G-code files). Every header is also reachable on its own as
// <vecfont/services/...>, <vecfont/toolbox/...>, <vecfont/fontkit/...>, <vecfont/typeset/...>,
// <vecfont/writers/...> and <vecfont/backends/...>, the files of the folder vecfont/ of the
// source tree.
#pragma once

#include "vecfont/backends/headless.h"
#include "vecfont/services/screen_image.h"
#include "vecfont/writers/cairo_drawing.h"
#include "vecfont/writers/drawing.h"
#include "vecfont/writers/drawing_png.h"
#include "vecfont/writers/drawing_svg.h"
#include "vecfont/writers/plotter.h"
#include "vecfont/writers/png.h"
#include "vecfont/writers/snapshots.h"
#include "vecfont/writers/svg.h"
#include "vecfont/fontkit/fontsource.h"
#include "vecfont/fontkit/glyphcheck.h"
#include "vecfont/fontkit/hershey.h"
#include "vecfont/fontkit/lff.h"
#include "vecfont/fontkit/readfont.h"
#include "vecfont/fontkit/registry.h"
#include "vecfont/fontkit/svgfont.h"
#include "vecfont/fontkit/svgfont_path.h"
#include "vecfont/services/cp437.h"
#include "vecfont/services/machine.h"
#include "vecfont/services/strokes.h"
#include "vecfont/toolbox/cp437text.h"
#include "vecfont/toolbox/measure.h"
#include "vecfont/toolbox/vecfont.h"
#include "vecfont/typeset/font.h"
#include "vecfont/typeset/glyph_geometry.h"
#include "vecfont/typeset/typeset.h"
#include "vecfont/typeset/units.h"
