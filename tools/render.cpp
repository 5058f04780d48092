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
#include "vecfont/runs/text_run.h"
#include "vecfont/services/cp437.h"
#include "vecfont/toolbox/routines.h"

namespace vecfont::tools {

namespace {

struct Request {
  runs::TextRequest run;
  std::string png;
  std::string output;  // -o: the format by the extension
  VectorSettings vector;
};

// Console text goes to standard error as UTF-8: line ends stay line ends, every other byte
// shows as its CP437 character.
void printConsole(std::string_view bytes) {
  for (size_t start = 0; start <= bytes.size();) {
    const size_t end = std::min(bytes.find('\n', start), bytes.size());
    std::cerr << cp437ToUtf8(bytes.substr(start, end - start), true);
    if (end < bytes.size()) std::cerr << '\n';
    start = end + 1;
  }
}

int render(const Request& request) {
  if (const std::string problem =
          picturesProblem(request.png, request.output, fontInputs(request.run.font));
      !problem.empty()) {
    std::cerr << "vecfont render: " << problem << "\n";
    return kExitUsage;
  }
  runs::RunConsole console;
  StrokeLog strokes;  // for the vector formats
  WorkBudget budget;
  Machine m(runs::runConfig(console, needsStrokes(request.output) ? &strokes : nullptr, &budget));
  // Pixels only for a PNG; the vector formats and the numbers need none (unless a glyph fills).
  runs::TextRequest run = request.run;
  run.pixels = needsPixels(request.png, request.output);
  const runs::TextResult result = runs::setText(m, console, run);

  printConsole(result.console);
  for (const std::string& warning : result.warnings)
    std::cerr << "vecfont render: warning: " << warning << "\n";
  if (result.error)
    std::cerr << (result.error->number == 0 ? "vecfont render: " : "")
              << runs::errorLine(*result.error) << "\n";
  reportOverruns("vecfont render", budget);
  if (result.called) {
    // The variables after the call, write-backs included, and where the pen stands.
    std::cout << "args";
    for (const int16_t value : result.args) std::cout << ' ' << value;
    std::cout << "\npen " << result.pen[0] << ' ' << result.pen[1] << std::endl;
  }
  int exitCode = result.fontFailed ? kExitUnreadable : result.exitCode;
  if (!savePicture(m, request.png, "vecfont render")) exitCode = kExitUnwritable;
  if (!saveOutput(m, request.output, "vecfont render", &request.vector)) exitCode = kExitUnwritable;
  return exitCode;
}

}  // namespace

void addRenderCommand(CLI::App& app, int& exitCode, const NamedOptions& line) {
  auto* cmd = app.add_subcommand(
      "render",
      "Call one toolbox routine with the given numbers as variables; print them and "
      "the pen afterwards, and save the picture");
  // The options are made when the command is named, and only those the line can name: a run of
  // another command, or one without options, does not pay for them.
  cmd->preparse_callback([cmd, &exitCode, &line](std::size_t) {
    auto request = std::make_shared<Request>();
    request->run.font = (fontDirectory() / "ASCII.VEC").string();
    if (auto* font = line.addOption(
            *cmd, "--font", request->run.font,
            "Font: a .VEC file (through LOADFONT) or a .glyphs source (compiled in memory); "
            "a bare NAME is looked up in the current folder, then among the shipped fonts "
            "(outline: OUTLINE.VEC)"))
      font->type_name("NAME|FILE")->capture_default_str();
    if (auto* mode = line.addOption(*cmd, "--mode", request->run.mode,
                                    "Graphics mode: 12 (640x480x16) or 13 (320x200x256)"))
      mode->transform(wholeOneOf({12, 13}))->capture_default_str();
    if (line.any("--seed"))
      cmd->add_option_function<double>(
             "--seed", [request](double seed) { request->run.seed = seed; },
             "RANDOMIZE N before the call (random colours of effect 4)")
          ->transform(realIn(-1e308, 1e308));
    addOutputOption(*cmd, request->output, line);
    addVectorOptions(*cmd, request->vector, line);
    if (auto* png = line.addOption(*cmd, "--png", request->png, "Save the screen as this PNG file"))
      png->type_name("FILE");
    cmd->require_subcommand(1);
    cmd->footer(
        "Options may stand before or after the routine and its numbers. Numbers may be negative "
        "(x or y -1: start at the pen). A TEXT that begins with '-' needs '--' after the routine's "
        "name. Prints 'args' (the numbers after the call) and 'pen X Y'; a run-time error is "
        "'error N: MESSAGE' on standard error (with the argument to blame, if any; a font that "
        "fails to load adds the file, the line and what is wrong in parentheses) and exit code "
        "1; a font that cannot be loaded exits 3, a picture that cannot be written 4.");

    // The routines the line names, or all of them when it names none.
    const bool namesOne = std::any_of(
        textRoutines().begin(), textRoutines().end(),
        [&line](const TextRoutineInfo& routine) { return line.mentions(routine.name); });
    for (const TextRoutineInfo& routine : textRoutines()) {
      if (namesOne && !line.mentions(routine.name)) continue;
      auto* sub = cmd->add_subcommand(std::string(routine.name), std::string(routine.help));
      sub->add_option("TEXT", request->run.text,
                      "The text (UTF-8 shown in code page 437, else bytes)")
          ->required();
      for (size_t i = 0; i < routine.numbers.size(); ++i)
        sub->add_option(std::string(routine.numbers[i]), request->run.numbers[i])
            ->required()
            ->transform(wholeIn(-32768, 32767));
      sub->fallthrough();  // the options of render may also stand after the numbers
      sub->callback([request, &routine, &exitCode] {
        request->run.routine = std::string(routine.name);
        exitCode = render(*request);
      });
    }
  });
}

}  // namespace vecfont::tools
