// Lists of display modes.
#include "vecfont/runs/modes.h"

#include <algorithm>

namespace vecfont::runs {

// Splits the list at commas and refuses it whole at the first item that is not exactly 12 or 13.
std::optional<std::vector<int>> parseModes(std::string_view list) {
  std::vector<int> modes;
  if (list == "none") return modes;
  // The <= lets "12," reach its empty last item at offset 3, which is refused.
  for (size_t start = 0; start <= list.size();) {
    const size_t end = std::min(list.find(',', start), list.size());
    const std::string_view item = list.substr(start, end - start);
    if (item == "12")
      modes.push_back(12);
    else if (item == "13")
      modes.push_back(13);
    else
      return std::nullopt;
    start = end + 1;
  }
  return modes;
}

}  // namespace vecfont::runs
