// Setting a text with a routine.
#include "vecfont/runs/text_run.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "vecfont/fontkit/readfont.h"
#include "vecfont/fontkit/registry.h"
#include "vecfont/runs/text_codes.h"
#include "vecfont/services/cp437.h"

namespace vecfont::runs {

namespace {

bool isFontSource(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".glyphs";
}

// Puts the named font in use: a font source, SVG or LibreCAD font is read in memory; a .VEC
// goes through LOADFONT, with all that a program sees of it (its message, its key wait).
void useFont(Toolbox& tb, const std::string& name) {
  std::filesystem::path file = name;
  try {
    file = findFont(name);
  } catch (const FontError&) {
    if (isFontSource(name)) throw;
    // Not found: LOADFONT says so in its own words.
  }
  // Sources, SVG and LibreCAD fonts by their content, and files that are no font (refused).
  if (isFontSource(file) || !fontkit::loadsAsVec(file))
    tb.GLYPHTABLE = readFont(file);
  else
    LOADFONT(tb, file.string());
}

// The argument to blame when the routine stopped with an error, if one is out of the range the
// routine's DRAW settings take; empty otherwise.
std::string blamedArgument(const TextRoutineInfo& routine,
                           const std::array<int, kMaxRoutineNumbers>& numbers) {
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

RunError runError(const BasicError& error) {
  return {error.number(), error.message(), error.where(), error.position(), error.detail(), {}};
}

}  // namespace

MachineConfig runConfig(RunConsole& console, StrokeLog* strokes, WorkBudget* budget) {
  MachineConfig config;
  config.backend = &console;
  config.workLimit = kToolWorkLimit;
  config.strokeLog = strokes;
  config.budget = budget;
  return config;
}

TextResult setText(Machine& machine, RunConsole& console, const TextRequest& request) {
  TextResult result;
  const TextRoutineInfo* routine = findTextRoutine(request.routine);
  if (!routine) {
    result.error = RunError{0, "no text routine '" + request.routine + "'", {}, -1, {}, {}};
    result.exitCode = 1;
    return result;
  }
  Toolbox tb(machine);
  std::array<int16_t, kMaxRoutineNumbers> v{};
  for (size_t i = 0; i < routine->numbers.size(); ++i)
    v[i] = static_cast<int16_t>(std::clamp(request.numbers[i], -32768, 32767));
  try {
    useFont(tb, request.font);
    if (request.seed) machine.randomize(*request.seed);
    const GlyphCodes codes = glyphCodes(request.text);
    if (!request.pixels && machine.screenMode() == 0)
      machine.setRaster(tb.GLYPHTABLE.mayFill(codes.bytes));
    machine.screen(request.mode);
    result.called = true;
    if (std::string warning = unmappedWarning(codes); !warning.empty())
      result.warnings.push_back(std::move(warning));
    if (const std::string empty = emptyGlyphs(tb, codes.bytes); !empty.empty())
      result.warnings.push_back("the font leaves code " + empty + " empty");
    routine->call(tb, codes.bytes, v);
  } catch (const FontError& error) {
    result.error = RunError{0, error.what(), {}, -1, {}, {}};
    result.exitCode = 1;
  } catch (const BasicError& error) {
    result.error = runError(error);
    if (result.called) result.error->blamed = blamedArgument(*routine, request.numbers);
    result.exitCode = 1;
  } catch (const ProgramEnd& end) {
    result.exitCode = end.exitCode();
  }
  result.fontFailed = !result.called && result.exitCode != 0;
  if (result.called) {
    result.args.assign(v.begin(), v.begin() + static_cast<ptrdiff_t>(routine->numbers.size()));
    result.pen = {static_cast<int>(machine.point(0)), static_cast<int>(machine.point(1))};
  }
  result.console = console.text;
  return result;
}

std::string errorLine(const RunError& error) {
  if (error.number == 0) return error.message;
  std::string line = "error " + std::to_string(error.number) + ": " + error.message;
  if (!error.blamed.empty())
    line += " (" + error.blamed + ")";
  else if (!error.detail.empty())
    line += " (" + error.detail + ")";
  return line;
}

}  // namespace vecfont::runs
