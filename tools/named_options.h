// Which options of a command a command line can name, so that a parse builds only those.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vecfont::tools {

// The options a command line can name. Building an option costs start-up time (CLI11 splits
// its names and compares them with every option built before), so a line parsed on its own
// builds only the options it names: one it does not name can take no part in its parse, and no
// message of that parse mentions it. Positionals and required options are always built, as
// the bare arguments and the errors for what a line leaves out need them. A line matches an
// option by any spelling the parser takes, and more: `--name` and `--name=VALUE` anywhere on
// the line (as a value too), and a short `-x` by its letter anywhere in an argument that starts
// with a single '-' (a run of flags, `-ofile`). The whole set serves --help and the lines
// parsed with every command.
class NamedOptions {
 public:
  // Every option.
  NamedOptions() = default;
  // The options these arguments can name.
  NamedOptions(int argc, const char* const* argv);

  // Whether an option of these names, written as add_option takes them ("-o,--output"), is to
  // be built; a positional's name ("FILE") always is.
  bool any(std::string_view names) const;

  // app.add_option(names, args...) when the option is to be built; null otherwise.
  template <typename... Args>
  CLI::Option* addOption(CLI::App& app, std::string_view names, Args&&... args) const {
    return any(names) ? app.add_option(std::string(names), std::forward<Args>(args)...) : nullptr;
  }
  // app.add_flag(names, args...) when the flag is to be built; null otherwise.
  template <typename... Args>
  CLI::Option* addFlag(CLI::App& app, std::string_view names, Args&&... args) const {
    return any(names) ? app.add_flag(std::string(names), std::forward<Args>(args)...) : nullptr;
  }

 private:
  bool all_ = true;
  std::vector<std::string_view> longNames_;  // NAME of each --NAME and --NAME=VALUE
  std::string shortLetters_;                 // every character after a single '-'
};

// Whether an option was given on the line; an option that was not built was not.
inline bool given(const CLI::Option* option) {
  return option != nullptr && option->count() > 0;
}

}  // namespace vecfont::tools
