// OUTTEXT, CIRCTEXT, SINTEXT and XOUTTEXT.
#include "toolbox/vecfont.h"

namespace vecfont {

// Gives the four text routines empty bodies, so a call returns at once, draws nothing and leaves
// the toolbox passed in unchanged.
void OUTTEXT(Toolbox&, std::string_view, IntArg, IntArg, IntArg, IntArg, IntArg) {}
void CIRCTEXT(Toolbox&, std::string_view, IntArg, IntArg, IntArg, IntArg) {}
void SINTEXT(Toolbox&, std::string_view, IntArg, IntArg, IntArg, IntArg, IntArg, IntArg) {}
void XOUTTEXT(Toolbox&, std::string_view, IntArg, IntArg, IntArg, IntArg, IntArg, IntArg) {}

}  // namespace vecfont
