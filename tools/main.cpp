// vecfont: the command-line tool for people who design and use DRAW-macro vector fonts.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "tools/commands.h"
#include "vecfont/toolbox/cp437text.h"

namespace {

// The subcommands given on the command line, outermost first.
std::vector<CLI::App*> chosen(CLI::App& app) {
  std::vector<CLI::App*> chain{&app};
  for (;;) {
    std::vector<CLI::App*> subs = chain.back()->get_subcommands();
    if (subs.empty()) return chain;
    chain.push_back(subs.front());
  }
}

// The first argument left over anywhere along the chain, in command-line order.
std::string firstLeftOver(const std::vector<CLI::App*>& chain) {
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (std::vector<std::string> rest = (*it)->remaining(); !rest.empty()) return rest.front();
  return {};
}

std::string inQuotes(std::string_view text) {
  return "'" + std::string(text) + "'";
}

std::string commandNames(const CLI::App& app) {
  std::string names;
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (!names.empty()) names += ", ";
    names += sub->get_name();
  }
  return names;
}

// One line that names what is wrong with the command line, for every error the parser finds.
std::string usageMessage(CLI::App& app, const CLI::ParseError& error,
                         const std::string& lastArgument) {
  const std::vector<CLI::App*> chain = chosen(app);
  std::string prefix;
  for (const CLI::App* level : chain) prefix += (prefix.empty() ? "" : " ") + level->get_name();
  if (prefix.empty()) prefix = "vecfont";
  CLI::App& deepest = *chain.back();
  const std::string what = error.what();
  const std::string leftOver = firstLeftOver(chain);

  // An option nobody knows is the first thing wrong, whatever else is missing after it.
  if (!leftOver.empty() && leftOver.front() == '-' && leftOver.size() > 1 &&
      !std::isdigit(static_cast<unsigned char>(leftOver[1])))
    return prefix + ": unknown option " + inQuotes(leftOver);

  const bool wantsCommand = deepest.get_require_subcommand_min() > 0 &&
                            deepest.get_subcommands().empty() &&
                            dynamic_cast<const CLI::RequiredError*>(&error);
  if (wantsCommand) {
    if (!leftOver.empty())
      return prefix + ": unknown command " + inQuotes(leftOver) +
             " (commands: " + commandNames(deepest) + ")";
    // An option at the very end that wanted a value leaves the command unnamed.
    if (!lastArgument.empty())
      for (const CLI::App* level : chain)
        for (const CLI::Option* option : level->get_options())
          if (option->check_name(lastArgument) && option->get_items_expected_min() > 0)
            return prefix + ": " + lastArgument + " needs a value";
    return prefix + ": no command given (commands: " + commandNames(deepest) + ")";
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error) && !leftOver.empty())
    return prefix + ": too many arguments, from " + inQuotes(leftOver);
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) && what.ends_with(" missing"))
    return prefix + ": " + what.substr(0, what.find(':')) + " needs a value";
  if (dynamic_cast<const CLI::ConversionError*>(&error) ||
      dynamic_cast<const CLI::ValidationError*>(&error)) {
    // A bare value after the option's name: the value was not one the option takes.
    if (const size_t colon = what.find(": ");
        colon != std::string::npos && what.find(' ', colon + 2) == std::string::npos)
      return prefix + ": " + what.substr(0, colon) + ": " + inQuotes(what.substr(colon + 2)) +
             " is not a valid value";
  }
  if (dynamic_cast<const CLI::RequiredError*>(&error) && what.ends_with(" is required"))
    return prefix + ": missing " +
           what.substr(0, what.size() - std::string_view(" is required").size());
  return prefix + ": " + what;
}

// Standard error as a terminal shows it: each line goes out with what would act on the terminal
// or hide and reorder text (ESC, U+202E, U+2028, bytes that are not UTF-8 ...) escaped, so that
// no file name, text or font line a message echoes can do so. Lines are held until their end,
// so that a character split between two writes is seen whole.
class EscapingBuffer : public std::streambuf {
 public:
  explicit EscapingBuffer(std::streambuf* target) : target_(target) {}
  // A last line without its end goes out when the buffer does.
  ~EscapingBuffer() override {
    if (line_.empty()) return;
    const std::string shown = vecfont::shownText(line_);
    target_->sputn(shown.data(), static_cast<std::streamsize>(shown.size()));
    target_->pubsync();
  }

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return sync() == 0 ? 0 : traits_type::eof();
    if (c == '\n') {
      const std::string shown = vecfont::shownText(line_) + "\n";
      line_.clear();
      if (target_->sputn(shown.data(), static_cast<std::streamsize>(shown.size())) !=
          static_cast<std::streamsize>(shown.size()))
        return traits_type::eof();
      return target_->pubsync() == 0 ? c : traits_type::eof();
    }
    line_.push_back(static_cast<char>(c));
    return c;
  }
  // std::cerr flushes after every output: a line waits for its end all the same.
  int sync() override { return target_->pubsync(); }

 private:
  std::streambuf* target_;
  std::string line_;
};

// Puts the escaping in front of std::cerr for the life of the object.
class EscapedErrors {
 public:
  EscapedErrors() : buffer_(std::cerr.rdbuf()), old_(std::cerr.rdbuf(&buffer_)) {}
  ~EscapedErrors() {
    std::cerr.flush();
    std::cerr.rdbuf(old_);
  }
  EscapedErrors(const EscapedErrors&) = delete;
  EscapedErrors& operator=(const EscapedErrors&) = delete;

 private:
  EscapingBuffer buffer_;
  std::streambuf* old_;
};

struct Command {
  std::string_view name;
  void (*add)(CLI::App&, int&, const vecfont::tools::NamedOptions&);
};

// In the order --help lists them.
constexpr Command kCommands[] = {
    {"draw", vecfont::tools::addDrawCommand},       {"render", vecfont::tools::addRenderCommand},
    {"check", vecfont::tools::addCheckCommand},     {"sheet", vecfont::tools::addSheetCommand},
    {"compile", vecfont::tools::addCompileCommand}, {"text", vecfont::tools::addTextCommand},
    {"import", vecfont::tools::addImportCommand},   {"export", vecfont::tools::addExportCommand},
    {"fonts", vecfont::tools::addFontsCommand},
};

// The command a line starts with, when it can ask for no help and no version anywhere (no
// --help or --version, also with a value, and no -h, also in a run of short flags); null
// otherwise, and then every command is built, as the tool's help and its usage errors need them.
// Only the first argument counts: what the tool's own level would make of arguments before the
// command (an option it does not know, `--`, flags run together) is left to the whole parser.
const Command* chosenCommand(int argc, char** argv) {
  if (argc < 2) return nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with("--help") || argument.starts_with("--version")) return nullptr;
    if (argument.starts_with('-') && !argument.starts_with("--") &&
        argument.find('h') != std::string_view::npos)
      return nullptr;
  }
  for (const Command& command : kCommands)
    if (command.name == argv[1]) return &command;
  return nullptr;
}

// Every command costs start-up time to build, its options and the command itself (each carries
// its own help flag). A line that starts with its command is parsed with that command alone:
// once the parser has entered it, it takes no second command (require_subcommand(1)), so the
// others could never match, and no message of that parse names them.
void addCommands(CLI::App& app, int& exitCode, const Command* chosen,
                 const vecfont::tools::NamedOptions& line) {
  for (const Command& command : kCommands)
    if (chosen == nullptr || chosen == &command) command.add(app, exitCode, line);
}

}  // namespace

namespace vecfont::tools {

bool reportOverruns(std::string_view command, const WorkBudget& budget, uint64_t glyphLimit) {
  const std::string text = budget.overrunText(glyphLimit);
  if (text.empty()) return false;
  std::cerr << command << ": " << text << "\n";
  return true;
}

std::string exitCodesText() {
  // Meanings are wrapped within 80 columns under their own indent.
  std::string text = "Exit codes:\n";
  for (const ExitCodeMeaning& row : kExitCodes) {
    std::string line = "  " + std::to_string(row.code) + "  ";
    const std::string indent(line.size(), ' ');
    size_t column = line.size();
    std::string_view words = row.meaning;
    while (!words.empty()) {
      const size_t end = std::min(words.find(' '), words.size());
      const std::string_view word = words.substr(0, end);
      if (column > indent.size() && column + 1 + word.size() > 80) {
        line += "\n" + indent;
        column = indent.size();
      } else if (column > indent.size()) {
        line += ' ';
        ++column;
      }
      line += word;
      column += word.size();
      words.remove_prefix(std::min(end + 1, words.size()));
    }
    text += line + "\n";
  }
  return text + "Other codes: render passes on the exit code of an END in the routine.";
}

}  // namespace vecfont::tools

namespace {

// Whether the parse stopped at a level that takes a subcommand and got none: its message may
// name every subcommand of that level.
bool missesSubcommand(CLI::App& app) {
  const CLI::App& deepest = *chosen(app).back();
  return deepest.get_require_subcommand_min() > 0 && deepest.get_subcommands().empty();
}

// Parses the line with `command` alone, or with every command when null, and runs it: the
// process's exit code.
int runLine(int argc, char** argv, const Command* command) {
  CLI::App app{"vecfont: see where the pen goes, set texts, and check, show and compile fonts"};
  app.name("vecfont");
  if (command == nullptr) {
    app.set_version_flag("--version", "vecfont " VECFONT_VERSION, "Print the version and exit");
  } else {
    // The line can ask for neither help nor version (chosenCommand): it is parsed without their
    // flags and the footers they print, which every command would otherwise copy.
    app.set_help_flag();
  }
  app.require_subcommand(1);
  if (command == nullptr) app.footer(vecfont::tools::exitCodesText());
  int exitCode = 0;
  const vecfont::tools::NamedOptions line =
      command ? vecfont::tools::NamedOptions(argc, argv) : vecfont::tools::NamedOptions();
  addCommands(app, exitCode, command, line);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& done) {
    return app.exit(done);  // --help and --version: standard output, exit code 0
  } catch (const CLI::ParseError& error) {
    // No command ran; the message that names the subcommands of a level needs them all.
    if (command != nullptr && missesSubcommand(app)) return runLine(argc, argv, nullptr);
    // The message echoes what was typed: nothing of it may act on the terminal.
    std::cerr << usageMessage(app, error, argc > 1 ? argv[argc - 1] : "") << "\n";
    return vecfont::tools::kExitUsage;
  } catch (const std::exception& error) {
    // What no command foresaw (a file system that fails under it): said, not an abort.
    std::cerr << "vecfont: " << error.what() << "\n";
    return vecfont::tools::kExitFailed;
  }
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  const EscapedErrors escaped;
  return runLine(argc, argv, chosenCommand(argc, argv));
}
