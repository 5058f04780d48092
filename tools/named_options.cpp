// Which options of a command a command line can name.
#include "tools/named_options.h"

#include <algorithm>

namespace vecfont::tools {

// Sorts the arguments once into long names, short letters and whole words, which the two queries
// then search. The lists of names and words hold views into argv, so argv must outlive the object.
NamedOptions::NamedOptions(int argc, const char* const* argv) : all_(false) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    words_.push_back(argument);
    if (argument.starts_with("--")) {
      // For "--output=a.vec" the '=' is at 8, so 6 characters remain: "output". Without '=' the
      // huge count is cut to the rest.
      if (argument.size() > 2) longNames_.push_back(argument.substr(2, argument.find('=') - 2));
    } else if (argument.starts_with('-')) {
      shortLetters_.append(argument.substr(1));
    }
  }
}

// One matching spelling in the comma-separated list is enough.
bool NamedOptions::any(std::string_view names) const {
  if (all_) return true;
  while (!names.empty()) {
    const size_t comma = names.find(',');
    const std::string_view name = names.substr(0, comma);
    names.remove_prefix(comma == std::string_view::npos ? names.size() : comma + 1);
    if (name.starts_with("--")) {
      if (std::find(longNames_.begin(), longNames_.end(), name.substr(2)) != longNames_.end())
        return true;
    } else if (name.starts_with('-')) {
      if (name.size() > 1 && shortLetters_.find(name[1]) != std::string::npos) return true;
    } else {
      return true;  // a positional
    }
  }
  return false;
}

bool NamedOptions::mentions(std::string_view word) const {
  return all_ || std::find(words_.begin(), words_.end(), word) != words_.end();
}

}  // namespace vecfont::tools
