// GLYPHTABLE and LOADFONT.
#include "toolbox/vecfont.h"

namespace vecfont {

const std::string& GlyphTable::operator[](int index) const {
  if (index < kLowerBound || index > kUpperBound) raiseError(kSubscriptOutOfRange);
  return entries_[static_cast<size_t>(index)];
}

std::string& GlyphTable::entry(int index) {
  if (index < kLowerBound || index > kUpperBound) raiseError(kSubscriptOutOfRange);
  return entries_[static_cast<size_t>(index)];
}

void LOADFONT(Toolbox&, const std::string&) {}

}  // namespace vecfont
