// vecfont render: calls one toolbox routine with the numbers given, as a program would with its
// own variables, then prints the variables and the pen, and saves the picture.
//
//   vecfont render --png hello.png outtext "Größe" 100 100 8 14 0
//   args 100 100 8 14 0
//   pen 196 100
#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "tools/commands.h"
#include "tools/numbers.h"
#include "tools/output.h"
#include "vecfont/fontkit/readfont.h"
#include "vecfont/services/cp437.h"
#include "vecfont/toolbox/cp437text.h"
#include "vecfont/toolbox/vecfont.h"

namespace vecfont::tools {

namespace {

// The tool's keyboard and console: every key wait is answered at once, and console text (a
// font that cannot be loaded says so) goes to standard error as UTF-8.
class ToolConsole : public Backend {
 public:
  uint8_t readKey(const Machine&) override { return ' '; }
  void printed(std::string_view bytes) override {
    // Line ends stay line ends; every other byte shows as its CP437 character.
    for (size_t start = 0; start <= bytes.size();) {
      const size_t end = std::min(bytes.find('\n', start), bytes.size());
      std::cerr << cp437ToUtf8(bytes.substr(start, end - start), true);
      if (end < bytes.size()) std::cerr << '\n';
      start = end + 1;
    }
  }
};

// One routine the tool can call: its numeric parameters, in order, and the call itself with
// the caller's variables.
struct Routine {
  const char* name;
  const char* help;
  std::vector<const char*> numbers;
  void (*call)(Toolbox& tb, std::string_view text, std::array<int16_t, 7>& v);
};

const std::vector<Routine>& routines() {
  static const std::vector<Routine> table = {
      {"outtext",
       "straight text: OUTTEXT TEXT X Y SIZE COLOUR ANGLE",
       {"X", "Y", "SIZE", "COLOUR", "ANGLE"},
       [](Toolbox& tb, std::string_view text, std::array<int16_t, 7>& v) {
         OUTTEXT(tb, text, v[0], v[1], v[2], v[3], v[4]);
       }},
      {"circtext",
       "text around a circle: CIRCTEXT TEXT X Y SIZE COLOUR",
       {"X", "Y", "SIZE", "COLOUR"},
       [](Toolbox& tb, std::string_view text, std::array<int16_t, 7>& v) {
         CIRCTEXT(tb, text, v[0], v[1], v[2], v[3]);
       }},
      {"sintext",
       "text along a sine wave: SINTEXT TEXT X Y SIZE COLOUR HEIGHT WIDTH (HEIGHT: wave "
       "divisor, 0 means 5; WIDTH: largest turn in degrees, 0 means 50)",
       {"X", "Y", "SIZE", "COLOUR", "HEIGHT", "WIDTH"},
       [](Toolbox& tb, std::string_view text, std::array<int16_t, 7>& v) {
         SINTEXT(tb, text, v[0], v[1], v[2], v[3], v[4], v[5]);
       }},
      {"xouttext",
       "text with an effect: XOUTTEXT TEXT X Y SIZE COLOUR ANGLE EFFECT (1 bold, 2 shadowed, "
       "3 rounded, 4 random colours, 0 and 5..255 plain)",
       {"X", "Y", "SIZE", "COLOUR", "ANGLE", "EFFECT"},
       [](Toolbox& tb, std::string_view text, std::array<int16_t, 7>& v) {
         XOUTTEXT(tb, text, v[0], v[1], v[2], v[3], v[4], v[5]);
       }},
  };
  return table;
}

struct Request {
  std::string font;
  int mode = 12;
  std::optional<double> seed;
  std::string png;
  std::string output;  // -o: the format by the extension
  VectorSettings vector;
  std::string text;
  std::array<int, 7> numbers{};
};

// The text as CP437 bytes: UTF-8 is converted ("Größe"), a character CP437 lacks becomes '?'
// and is named in `unmapped`; a text that is not UTF-8 at all is taken byte for byte.
std::string textBytes(const std::string& text, std::string& unmapped) {
  Cp437Text converted = toCp437(text);
  for (const char32_t codePoint : converted.unmapped)
    if (codePoint == 0xFFFD) return text;
  for (const char32_t codePoint : converted.unmapped)
    unmapped += (unmapped.empty() ? "" : ", ") + describeCodePoint(codePoint);
  return std::move(converted.bytes);
}

bool isFontSource(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".glyphs";
}

// Puts the font named on the command line in use: a bare name is looked up in the current
// folder, then among the shipped fonts. A font source is compiled in memory; a .VEC goes
// through LOADFONT, with all that a program sees of it (its message, its key wait).
void useFont(Toolbox& tb, const std::string& name) {
  std::filesystem::path file = name;
  try {
    file = findFont(name);
  } catch (const FontError&) {
    if (isFontSource(name)) throw;
    // Not found: LOADFONT says so in its own words.
  }
  if (isFontSource(file))
    tb.GLYPHTABLE = readFont(file);
  else
    LOADFONT(tb, file.string());
}

// The argument to blame when the routine stopped with an error, if one is out of the range the
// routine's DRAW settings take: "SIZE 300: the scale takes 1 to 255 (0 means 4)"; empty
// otherwise.
std::string blamedArgument(const Routine& routine, const std::array<int, 7>& numbers) {
  for (size_t i = 0; i < routine.numbers.size(); ++i) {
    const std::string_view name = routine.numbers[i];
    const int value = numbers[i];
    const std::string head = std::string(name) + " " + std::to_string(value) + ": ";
    if (name == "SIZE" && (value < 0 || value > 255))
      return head + "the scale takes 1 to 255 (0 means 4)";
    if (name == "ANGLE" && (value < -360 || value > 360))
      return head + "the turn takes -360 to 360 degrees";
    if (name == "WIDTH" && (value < -360 || value > 360))
      return head + "the largest turn takes -360 to 360 degrees";
  }
  return {};
}

// The codes of `bytes` whose glyph is empty in the font in use, each named once, in the order
// they first appear: "130 ('é'), 200 ('╚')".
std::string emptyGlyphs(const Toolbox& tb, std::string_view bytes) {
  std::array<bool, 256> seen{};
  std::string names;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (seen[code] || !tb.GLYPHTABLE[code].empty()) continue;
    seen[code] = true;
    if (!names.empty()) names += ", ";
    names += std::to_string(code) + " ('" + cp437ToUtf8(std::string_view(&byte, 1), true) + "')";
  }
  return names;
}

int render(const Request& request, const Routine& routine) {
  if (const std::string problem =
          picturesProblem(request.png, request.output, fontInputs(request.font));
      !problem.empty()) {
    std::cerr << "vecfont render: " << problem << "\n";
    return kExitUsage;
  }
  ToolConsole console;
  MachineConfig config;
  config.backend = &console;
  config.workLimit = kToolWorkLimit;
  StrokeLog strokes;  // for the vector formats
  if (needsStrokes(request.output)) config.strokeLog = &strokes;
  Machine m(config);
  Toolbox tb(m);

  std::array<int16_t, 7> v{};
  for (size_t i = 0; i < routine.numbers.size(); ++i)
    v[i] = static_cast<int16_t>(request.numbers[i]);

  int exitCode = 0;
  bool called = false;
  try {
    useFont(tb, request.font);
    if (request.seed) m.randomize(*request.seed);
    m.screen(request.mode);
    called = true;
    std::string unmapped;
    const std::string bytes = textBytes(request.text, unmapped);
    if (!unmapped.empty())
      std::cerr << "vecfont render: warning: code page 437 has no " << unmapped
                << "; drawn as '?'\n";
    if (const std::string empty = emptyGlyphs(tb, bytes); !empty.empty())
      std::cerr << "vecfont render: warning: the font leaves code " << empty << " empty\n";
    routine.call(tb, bytes, v);
  } catch (const FontError& error) {
    std::cerr << "vecfont render: " << error.what() << "\n";
    exitCode = 1;
  } catch (const BasicError& error) {
    // An argument out of the range the routine takes is named; else the error's own detail.
    const std::string blamed = called ? blamedArgument(routine, request.numbers) : std::string();
    if (!blamed.empty())
      std::cerr << "error " << error.number() << ": " << error.message() << " (" << blamed << ")\n";
    else
      std::cerr << errorLine(error) << "\n";
    exitCode = 1;
  } catch (const ProgramEnd& end) {
    exitCode = end.exitCode();
  }

  if (called) {
    // The variables after the call, write-backs included, and where the pen stands.
    std::cout << "args";
    for (size_t i = 0; i < routine.numbers.size(); ++i) std::cout << ' ' << v[i];
    std::cout << '\n';
    printPen(m);
  }
  if (!savePicture(m, request.png, "vecfont render")) exitCode = 1;
  if (!saveOutput(m, request.output, "vecfont render", &request.vector)) exitCode = 1;
  return exitCode;
}

}  // namespace

void addRenderCommand(CLI::App& app, int& exitCode) {
  auto* cmd = app.add_subcommand(
      "render",
      "Call one toolbox routine with the given numbers as variables; print them and "
      "the pen afterwards, and save the picture");
  // The options are made when the command is named: a run of another command does not pay
  // for them.
  cmd->preparse_callback([cmd, &exitCode](std::size_t) {
    auto request = std::make_shared<Request>();
    request->font = (fontDirectory() / "ASCII.VEC").string();
    cmd->add_option(
           "--font", request->font,
           "Font: a .VEC file (through LOADFONT) or a .glyphs source (compiled in memory); "
           "a bare NAME is looked up in the current folder, then among the shipped fonts "
           "(outline: OUTLINE.VEC)")
        ->type_name("NAME|FILE")
        ->capture_default_str();
    cmd->add_option("--mode", request->mode, "Graphics mode: 12 (640x480x16) or 13 (320x200x256)")
        ->transform(wholeOneOf({12, 13}))
        ->capture_default_str();
    cmd->add_option_function<double>(
           "--seed", [request](double seed) { request->seed = seed; },
           "RANDOMIZE N before the call (random colours of effect 4)")
        ->transform(realIn(-1e308, 1e308));
    addOutputOption(*cmd, request->output);
    addVectorOptions(*cmd, request->vector);
    cmd->add_option("--png", request->png, "Save the screen as this PNG file")->type_name("FILE");
    cmd->require_subcommand(1);
    cmd->footer(
        "Options may stand before or after the routine and its numbers. Numbers may be negative "
        "(x or y -1: start at the pen). A TEXT that begins with '-' needs '--' after the routine's "
        "name. Prints 'args' (the numbers after the call) and 'pen X Y'; a run-time error is "
        "'error N: MESSAGE' on standard error (with the argument to blame, if any; a font that "
        "fails to load adds the file, the line and what is wrong in parentheses) and exit code "
        "1.");

    for (const Routine& routine : routines()) {
      auto* sub = cmd->add_subcommand(routine.name, routine.help);
      sub->add_option("TEXT", request->text, "The text (UTF-8 shown in code page 437, else bytes)")
          ->required();
      for (size_t i = 0; i < routine.numbers.size(); ++i)
        sub->add_option(routine.numbers[i], request->numbers[i])
            ->required()
            ->transform(wholeIn(-32768, 32767));
      sub->fallthrough();  // the options of render may also stand after the numbers
      sub->callback([request, &routine, &exitCode] { exitCode = render(*request, routine); });
    }
  });
}

}  // namespace vecfont::tools
