// A command line parsed with only the options it names: which options a line names, and that
// its parse (values, errors and their messages) is the parse with every option built.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/named_options.h"

namespace vecfont {
namespace {

using tools::NamedOptions;

// Arguments as main() gets them, the program's name first.
struct Argv {
  // The program's name goes in before the pointers are taken, because insert() may move the
  // strings and leave earlier pointers dangling. From then on words must stay as it is, and an
  // Argv is used in place: a copy's pointers would still lead to the first object's strings.
  explicit Argv(std::vector<std::string> arguments) : words(std::move(arguments)) {
    words.insert(words.begin(), "vecfont");
    for (std::string& word : words) pointers.push_back(word.data());
  }
  int argc() const { return static_cast<int>(pointers.size()); }
  // There is no null pointer after the last word, so a reader has to stop at argc().
  const char* const* argv() const { return pointers.data(); }
  std::vector<std::string> words;
  std::vector<char*> pointers;
};

TEST(NamedOptions, ALineNamesAnOptionByEverySpellingTheParserTakes) {
  struct Case {
    std::vector<std::string> line;
    // Spellings of one option, joined by commas as addOption() takes them.
    std::string names;
    bool built;
  };
  const std::vector<Case> cases = {
      {{"draw", "R5"}, "--mode", false},
      {{"draw", "R5"}, "MACRO", true},  // positionals always
      {{"draw", "--mode", "13", "R5"}, "--mode", true},
      {{"draw", "--mode=13", "R5"}, "--mode", true},
      {{"draw", "--mode=", "R5"}, "--mode", true},
      {{"draw", "--modes", "R5"}, "--mode", false},
      {{"draw", "--mod", "R5"}, "--mode", false},
      {{"draw", "R5", "--", "--mode"}, "--mode", true},  // also where it is a value
      {{"draw", "--at", "--mode"}, "--mode", true},
      {{"draw", "R5", "--page-at", "1,1"}, "--at,--page-at", true},
      {{"draw", "R5", "--at", "1,1"}, "--page-at", false},
      {{"text", "--color", "red"}, "--colour,--color", true},
      {{"text", "-o", "a.png"}, "-o,--output", true},
      {{"text", "-oa.png"}, "-o,--output", true},
      {{"text", "-xo", "a.png"}, "-o,--output", true},
      {{"text", "--output=a.png"}, "-o,--output", true},
      {{"text", "--o", "a.png"}, "-o,--output", false},
      {{"text", "a.png"}, "-o,--output", false},
      {{"text", "-", "Hi"}, "-o,--output", false},
      {{"text", "--", "Hi"}, "--", false},
  };
  // The line is a local that outlives the NamedOptions made from its pointers.
  for (const Case& c : cases) {
    const Argv line(c.line);
    EXPECT_EQ(NamedOptions(line.argc(), line.argv()).any(c.names), c.built)
        << c.names << " in " << ::testing::PrintToString(c.line);
  }
  // mentions() asks about a whole word wherever it stands: "small" is found although it is the
  // value of --font, but "out" is not found inside "outtext".
  const Argv routine({"render", "--font", "small", "outtext", "Hi"});
  EXPECT_TRUE(NamedOptions(routine.argc(), routine.argv()).mentions("outtext"));
  EXPECT_TRUE(NamedOptions(routine.argc(), routine.argv()).mentions("small"));
  EXPECT_FALSE(NamedOptions(routine.argc(), routine.argv()).mentions("sintext"));
  EXPECT_FALSE(NamedOptions(routine.argc(), routine.argv()).mentions("out"));
  // Made without a line, NamedOptions answers yes to all questions here, which makes it the
  // reference for the parse test below.
  EXPECT_TRUE(NamedOptions().mentions("sintext"));
  EXPECT_TRUE(NamedOptions().any("--mode"));  // every option
  EXPECT_TRUE(NamedOptions().any("-o,--output"));
}

// What a parse leaves: each variable, the error and its message.
struct Parsed {
  std::string error;  // "TYPE: message"; empty: parsed
  std::string at, output, laser;
  // The default has to be set here as well as shown by the option, because the variable keeps it
  // when --mode is not built.
  int mode = 12;
  bool landscape = false, verbose = false;
  std::vector<std::string> preamble, macros;
  bool laserGiven = false;

  // A field added to this struct joins the comparison by itself, but PrintTo() must be given it by
  // hand.
  bool operator==(const Parsed&) const = default;
};

// GoogleTest finds this by its name and argument type and uses it to show both sides of a failed
// comparison.
void PrintTo(const Parsed& p, std::ostream* os) {
  *os << "{error '" << p.error << "', mode " << p.mode << ", at '" << p.at << "', output '"
      << p.output << "', laser '" << p.laser << "' " << p.laserGiven << ", preamble "
      << ::testing::PrintToString(p.preamble) << ", landscape " << p.landscape << ", verbose "
      << p.verbose << ", macros " << ::testing::PrintToString(p.macros) << "}";
}

// A command built as the tool builds its own, with options of every kind the tool has: values
// with checks, two names, a value that may be left out, a repeatable one, flags, an option read
// back through its count, and positionals that take the rest.
Parsed parse(const NamedOptions& named, const Argv& line) {
  Parsed p;
  CLI::App app{"test"};
  app.name("vecfont");
  app.require_subcommand(1);
  CLI::App* cmd = app.add_subcommand("draw", "draw");
  // addOption() may return null for an option the line does not name, so further settings are made
  // under a test of the pointer.
  if (auto* o = named.addOption(*cmd, "--mode", p.mode, "mode"))
    o->check(CLI::IsMember({12, 13}))->capture_default_str();
  named.addOption(*cmd, "--at,--page-at", p.at, "where");
  if (auto* o = named.addOption(*cmd, "-o,--output", p.output, "file")) o->type_name("FILE");
  // The pointer is kept for given() after the parse, and may be null there too.
  CLI::Option* laser = named.addOption(*cmd, "--laser", p.laser, "power");
  if (laser) laser->expected(0, 1)->default_str("1000");
  // A vector option would otherwise take the words that follow it. With expected(1), "--preamble
  // G4 --preamble G5 R5" gives the preamble G4 and G5 and leaves R5 to the macros; TakeAll keeps
  // both values.
  if (auto* o = named.addOption(*cmd, "--preamble", p.preamble, "lines"))
    o->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  named.addFlag(*cmd, "--landscape", p.landscape, "turned");
  named.addFlag(*cmd, "-v,--verbose", p.verbose, "say more");
  // Added directly, since a positional has no spelling on the line by which it could be found.
  cmd->add_option("MACRO", p.macros, "macros");
  try {
    app.parse(line.argc(), line.argv());
    p.laserGiven = tools::given(laser);
  } catch (const CLI::ParseError& error) {
    p.error = error.get_name() + ": " + error.what();
    // The words left over are compared too. remaining() reports one level unless told to recurse,
    // so the app and its subcommand are both asked.
    for (const CLI::App* level : {&app, cmd})
      for (const std::string& rest : level->remaining()) p.error += " [" + rest + "]";
  }
  return p;
}

// No expected values are written down: the parse with few options is held against the parse with
// all of them. Lines that fail matter as much as those that pass, because an unknown option or a
// missing value must give the same error text either way.
TEST(NamedOptions, ALineParsesAsWithEveryOptionBuilt) {
  const std::vector<std::vector<std::string>> lines = {
      {"draw", "R5"},
      {"draw", "R5", "U3"},
      {"draw", "--mode", "13", "R5"},
      {"draw", "--mode=13", "R5"},
      {"draw", "--mode", "14", "R5"},
      {"draw", "--mode"},
      {"draw", "R5", "--mode"},
      {"draw", "--mode", "--at", "1,2"},
      {"draw", "--at", "1,2", "R5"},
      {"draw", "--page-at", "1,2", "R5"},
      {"draw", "-oa.svg", "R5"},
      {"draw", "-vo", "a.svg", "R5"},
      {"draw", "-ov", "R5"},
      {"draw", "-x", "R5"},
      {"draw", "--bogus", "R5"},
      {"draw", "--bogus=3", "R5"},
      {"draw", "--laser", "R5"},
      {"draw", "--laser=5", "R5"},
      {"draw", "--laser=", "R5"},
      {"draw", "--preamble", "G4", "--preamble", "G5", "R5"},
      {"draw", "--preamble"},
      {"draw", "--landscape=no", "R5"},
      {"draw", "--verbose", "--verbose", "R5"},
      {"draw", "R5", "--", "--mode", "-o"},
      {"draw", "R5", "++", "draw"},
      {"draw", "-5", "-R5"},
      {"draw", "--output", "a.svg", "--output", "b.svg"},
  };
  for (const std::vector<std::string>& words : lines) {
    const Argv line(words);
    EXPECT_EQ(parse(NamedOptions(line.argc(), line.argv()), line), parse(NamedOptions(), line))
        << ::testing::PrintToString(words);
  }
}

}  // namespace
}  // namespace vecfont
