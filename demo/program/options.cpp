// The demonstration's command line.
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "demo/program/program.h"
#include "tools/numbers.h"
#include "tools/outputs.h"
#include "vecfont/fontkit/fontsource.h"
#include "vecfont/fontkit/registry.h"
#include "vecfont/runs/keys.h"
#include "vecfont/runs/modes.h"
#include "vecfont/writers/file.h"

namespace fs = std::filesystem;

namespace vecfont::demo {

namespace {

bool holdsStandardFont(const fs::path& directory) {
  std::error_code error;
  return fs::is_regular_file(directory / "ASCII.VEC", error);
}

// The folder of the font files when --fonts is not given: the current folder when it holds
// the standard font, else the installed fonts (<prefix>/share/vecfont/fonts beside the
// program's <prefix>/bin), else the fonts of the source tree the program was built from.
fs::path defaultFontDirectory(const char* argv0) {
  if (holdsStandardFont(".")) return ".";
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) program = fs::absolute(argv0, error);
  if (!program.empty()) {
    fs::path installed = program.parent_path().parent_path() / "share" / "vecfont" / "fonts";
    if (holdsStandardFont(installed)) return installed;
  }
#ifdef VECFONT_BUILD_FONTS_DIR
  if (holdsStandardFont(VECFONT_BUILD_FONTS_DIR)) return VECFONT_BUILD_FONTS_DIR;
#endif
  return ".";
}

std::string systemReason(int number) {
  return std::error_code(number, std::generic_category()).message();
}

// Why a file cannot be written at `path` (its folder missing, not a folder, no permission), or
// empty when it can. Creates nothing.
std::string fileNotWritable(const fs::path& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) return path.string() + ": is a folder";
  if (fs::exists(path, error)) {
    if (access(path.c_str(), W_OK) != 0) return path.string() + ": " + systemReason(errno);
    return {};
  }
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (!fs::exists(folder, error))
    return path.string() + ": the folder " + folder.string() + " does not exist";
  if (!fs::is_directory(folder, error))
    return path.string() + ": " + folder.string() + " is not a folder";
  if (access(folder.c_str(), W_OK | X_OK) != 0) return path.string() + ": " + systemReason(errno);
  return {};
}

// Why files cannot be written into the folder `path`; a missing folder counts as writable when
// it can be made (the snapshots make it).
std::string folderNotWritable(const fs::path& path) {
  std::error_code error;
  if (fs::exists(path, error)) {
    if (!fs::is_directory(path, error)) return path.string() + ": is not a folder";
    if (access(path.c_str(), W_OK | X_OK) != 0) return path.string() + ": " + systemReason(errno);
    return {};
  }
  // The nearest folder that exists must let the missing ones be made.
  fs::path existing = path.parent_path();
  while (!existing.empty() && !fs::exists(existing, error)) existing = existing.parent_path();
  if (existing.empty()) existing = ".";
  if (!fs::is_directory(existing, error))
    return path.string() + ": " + existing.string() + " is not a folder";
  if (access(existing.c_str(), W_OK | X_OK) != 0) return path.string() + ": " + systemReason(errno);
  return {};
}
// The font files the script loads, in the order --fonts names them.
constexpr const char* kScriptFonts[] = {"ASCII.VEC", "OUTLINE.VEC", "SMALL.VEC"};

// The bytes LOADFONT is to read for a font: a .VEC's own, any other font compiled to one.
// FontError naming the file when it is no font or cannot be read.
std::string vecBytesOf(const fs::path& file) {
  if (vecfont::fontkit::loadsAsVec(file)) {
    vecfont::fontkit::loadFont(file);  // refuses what is no font, naming the file
    try {
      return vecfont::fontkit::readFontBytes(file, vecfont::fontkit::kMaxFontFileBytes);
    } catch (const vecfont::fontkit::FontSourceError& e) {
      throw vecfont::FontError(file, 0, e.cause());
    }
  }
  std::string bytes;
  for (const std::string& line : vecfont::fontkit::loadFont(file).lines) bytes += line + "\r\n";
  return bytes;
}

struct NamedFonts {
  std::optional<int> exitCode;  // set when the program ends here
  std::shared_ptr<PrivateFolder> folder;
  std::vector<fs::path> files;
};

// --fonts as a list of fonts, each a path or a name as every command takes it, for the
// standard, the outline and the small font in that order; one left empty (or out) is the
// default folder's. They are put under the script's names in a folder of the program's own.
NamedFonts namedFonts(const std::string& list, const fs::path& defaults) {
  const auto fail = [](int code, const std::string& message) {
    std::fprintf(stderr, "vecfont-demo: --fonts: %s\n", message.c_str());
    return NamedFonts{code, nullptr, {}};
  };
  std::vector<std::string> names;
  for (std::size_t at = 0;;) {
    const std::size_t comma = list.find(',', at);
    names.push_back(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (names.size() > std::size(kScriptFonts))
    return fail(kExitBadCommandLine, "'" + list +
                                         "': a folder, or at most three fonts (standard, "
                                         "outline, small) separated by commas");
  NamedFonts result;
  std::vector<std::string> bytes(std::size(kScriptFonts));
  std::vector<bool> given(std::size(kScriptFonts), false);
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (names[k].empty()) continue;
    fs::path file;
    std::error_code error;
    try {
      file = vecfont::fontkit::resolveFont(names[k]);
    } catch (const vecfont::FontError&) {
    }
    if (file.empty() || !fs::exists(file, error))
      return fail(kExitBadCommandLine, "'" + names[k] + "': no such folder or font");
    try {
      bytes[k] = vecBytesOf(file);
    } catch (const vecfont::FontError& e) {
      return fail(kExitFontFailure, e.what());
    }
    given[k] = true;
    result.files.push_back(file);
  }
  for (std::size_t k = 0; k < std::size(kScriptFonts); ++k) {
    if (given[k]) continue;
    std::error_code error;
    const fs::path file = defaults / kScriptFonts[k];
    if (!fs::is_regular_file(file, error)) continue;  // LOADFONT says it is missing
    try {
      bytes[k] = vecfont::fontkit::readFontBytes(file, vecfont::fontkit::kMaxFontFileBytes);
      given[k] = true;
      result.files.push_back(file);
    } catch (const vecfont::fontkit::FontSourceError& e) {
      return fail(kExitFontFailure, file.string() + ": " + e.cause());
    }
  }

  std::error_code error;
  fs::path temporary = fs::temp_directory_path(error);
  if (error) temporary = "/tmp";
  std::string pattern = (temporary / "vecfont-demo-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    return fail(kExitFontFailure,
                "no folder for the fonts in " + temporary.string() + ": " + systemReason(errno));
  result.folder = std::make_shared<PrivateFolder>(pattern);
  for (std::size_t k = 0; k < std::size(kScriptFonts); ++k)
    if (given[k])
      if (std::string problem =
              vecfont::writeFile(result.folder->path() / kScriptFonts[k], bytes[k]);
          !problem.empty())
        return fail(kExitFontFailure, problem);
  return result;
}

}  // namespace

PrivateFolder::~PrivateFolder() {
  std::error_code error;
  fs::remove_all(path_, error);
}

std::optional<int> parseOptions(int argc, char** argv, Options& options) {
  CLI::App app{
      "vecfont-demo: the vector font demonstration, eleven pages and a closing animation.\n"
      "Each page waits for a key; Escape ends the program. Exit codes: 0 after the end,\n"
      "1 a font could not be loaded, 2 bad command line, 3 the --keys ran out, 4 a snapshot\n"
      "or the overview not written, 255 a run-time error."};
  std::string display;
  std::string keysScript;
  std::string snapshotDir;
  std::string overviewFile;
  std::string modesList = "12,13";
  std::string fontsDir;
  int scale = 0;
  bool fullscreen = false;
  std::string speed = "normal";

  app.add_option("--display", display,
                 "Where the screen is: window, or headless (no window, keys from --keys). "
                 "Default: a window when a display can be opened, else headless")
      ->check(CLI::Validator(CLI::IsMember({"window", "headless"})).description(""))
      ->type_name("window|headless");
  auto* keysOption =
      app.add_option(
             "--keys", keysScript,
             "Headless: the keys to answer the key waits with, one byte each; \\e Escape, \\r, "
             "\\n, "
             "\\t, \\\\ and \\xHH. Without it every key wait gets a space; when they run out the "
             "program ends with exit code 3")
          ->type_name("KEYS");
  app.add_option("--snapshots", snapshotDir,
                 "Save the screen at every key wait as DIR/01.png, DIR/02.png ... (text screens "
                 "also as DIR/NN.txt) and at the end as DIR/end.png (and end.txt)")
      ->type_name("DIR");
  bool svg = false;
  app.add_flag("--svg", svg,
               "With --snapshots: save every picture also as DIR/NN.svg "
               "(and DIR/end.svg), drawn from the lines, areas and text");
  app.add_option("--overview", overviewFile,
                 "Write a sheet of all key-wait screens of the run, four a row, to FILE (PNG)")
      ->type_name("FILE");
  app.add_option("--modes", modesList,
                 "Graphics modes the display offers: 12, 13, 12,13 or none (default 12,13)")
      ->type_name("LIST");
  app.add_option("--fonts", fontsDir,
                 "Folder of the font files ASCII.VEC, OUTLINE.VEC and SMALL.VEC; or the fonts "
                 "to use instead, standard, outline and small in that order, separated by "
                 "commas, each a file or a name as in vecfont (futural, hershey/timesr, "
                 "my.glyphs; any format vecfont reads; one left empty keeps the default). "
                 "Default: the current folder when it holds ASCII.VEC, else the fonts installed "
                 "with the program")
      ->type_name("DIR|FONT,FONT,FONT");
  auto* scaleOption =
      app.add_option("--scale", scale,
                     "Window: multiple of 640x480 (default the largest that fits, up to 2)")
          ->transform(CLI::Validator(vecfont::tools::wholeIn(1, 8)).description(""))
          ->type_name("N");
  auto* fullscreenOption =
      app.add_flag("--fullscreen", fullscreen, "Window: start in full screen (Alt+Enter toggles)");
  auto* speedOption = app.add_option("--speed", speed,
                                     "Window: normal paces the drawing so it can be followed, "
                                     "max draws as fast as possible")
                          ->check(CLI::Validator(CLI::IsMember({"normal", "max"})).description(""))
                          ->type_name("normal|max");
  app.footer(
      "Window keys: Alt+Enter full screen, F12 saves the screen as vecfont-NN.png in the current "
      "folder; closing the window ends the program.\n");

  app.set_version_flag("--version", "vecfont-demo " VECFONT_VERSION, "Print the version and exit");

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);  // --help and --version: standard output, exit code 0
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "vecfont-demo: %s\n", e.what());  // one line that names the culprit
    return kExitBadCommandLine;
  }

  auto fail = [](const std::string& message) {
    std::fprintf(stderr, "vecfont-demo: %s\n", message.c_str());
    return kExitBadCommandLine;
  };

  std::optional<std::string> keys;
  if (*keysOption) {
    std::string problem;
    keys = vecfont::runs::parseKeys(keysScript, &problem);
    if (!keys) return fail("--keys: " + problem);
  }
  if (svg && snapshotDir.empty()) return fail("--svg needs --snapshots");
  std::optional<std::vector<int>> modes = vecfont::runs::parseModes(modesList);
  if (!modes) return fail(std::string("--modes: ") + vecfont::runs::kModesHelp);

  const bool windowOnly = *scaleOption || *fullscreenOption || *speedOption;
  if (display.empty() && keys) display = "headless";
  if (display == "headless" && windowOnly)
    return fail("--scale, --fullscreen and --speed need --display window");
  if (display == "window" && keys) return fail("--keys needs --display headless");

  // Output paths are checked before the run, so that a long run does not end in a lost result.
  // The overview may go into the snapshots' folder, which the run makes.
  if (!snapshotDir.empty())
    if (std::string problem = folderNotWritable(snapshotDir); !problem.empty())
      return fail("--snapshots: " + problem);
  const bool overviewInSnapshots = !snapshotDir.empty() &&
                                   !fs::exists(fs::path(overviewFile).parent_path()) &&
                                   fs::path(overviewFile).parent_path().lexically_normal() ==
                                       fs::path(snapshotDir).lexically_normal();
  if (!overviewFile.empty() && !overviewInSnapshots)
    if (std::string problem = fileNotWritable(overviewFile); !problem.empty())
      return fail("--overview: " + problem);

  fs::path fontFolder = fontsDir.empty() ? defaultFontDirectory(argv[0]) : fs::path(fontsDir);
  std::vector<fs::path> fontFiles;
  std::error_code folderError;
  if (!fontsDir.empty() && !fs::is_directory(fontsDir, folderError)) {
    NamedFonts named = namedFonts(fontsDir, defaultFontDirectory(argv[0]));
    if (named.exitCode) return named.exitCode;
    options.namedFonts = named.folder;
    fontFolder = named.folder->path();
    fontFiles = named.files;
  } else {
    for (const char* name : kScriptFonts) fontFiles.push_back(fontFolder / name);
  }
  if (!overviewFile.empty())
    if (std::string problem = vecfont::tools::pictureOutputProblem(
            "--overview", overviewFile, ".png", "a PNG picture", fontFiles);
        !problem.empty())
      return fail(problem);
  options.display = display;
  options.keys = keys;
  options.snapshotDir = snapshotDir;
  options.overviewFile = overviewFile;
  options.modes = *modes;
  options.fontFolder = fontFolder;
  options.fontFiles = fontFiles;
  options.scale = scale;
  options.fullscreen = fullscreen;
  options.paced = speed != "max";
  options.svg = svg;
  options.windowOnly = windowOnly;
  return std::nullopt;
}

}  // namespace vecfont::demo
