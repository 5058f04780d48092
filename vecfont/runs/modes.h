// The graphics modes an emulated display offers, as a command line or a page's address lists
// them: "12,13", "12", "13", "13,12" (any comma list of 12 and 13) or "none".
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace vecfont::runs {

// What a message says the list takes.
inline constexpr const char* kModesHelp = "give 12, 13, 12,13 or none";

// The modes of `list` in its order; nothing for anything else (an empty item, another number).
std::optional<std::vector<int>> parseModes(std::string_view list);

}  // namespace vecfont::runs
