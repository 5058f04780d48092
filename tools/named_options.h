// Which options of a command a command line can name, so that a parse builds only those.
#pragma once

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
  // Whether a subcommand of this name is to be built: the line holds the word itself. A line
  // that holds none of a level's subcommands builds them all, as its messages list them; one
  // whose parse still misses the subcommand is parsed again whole (main.cpp).
  bool mentions(std::string_view word) const;

  // app.add_option(names, args...) (app a CLI::App) when the option is to be built; null
  // otherwise. The parser stays out of this header: every file that includes CLI11 builds
  // its validators before main.
  template <typename App, typename... Args>
  auto* addOption(App& app, std::string_view names, Args&&... args) const {
    return any(names) ? app.add_option(std::string(names), std::forward<Args>(args)...) : nullptr;
  }
  // app.add_flag(names, args...) when the flag is to be built; null otherwise.
  template <typename App, typename... Args>
  auto* addFlag(App& app, std::string_view names, Args&&... args) const {
    return any(names) ? app.add_flag(std::string(names), std::forward<Args>(args)...) : nullptr;
  }

 private:
  bool all_ = true;
  std::vector<std::string_view> longNames_;  // NAME of each --NAME and --NAME=VALUE
  std::string shortLetters_;                 // every character after a single '-'
  std::vector<std::string_view> words_;      // every argument
};

// Whether an option (a CLI::Option) was given on the line; an option that was not built was not.
template <typename Option>
bool given(const Option* option) {
  return option != nullptr && option->count() > 0;
}

}  // namespace vecfont::tools
