// Outputs that would overwrite an input or mislabel what they hold are refused up front.
#include "tools/outputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "vecfont/toolbox/cp437text.h"

namespace vecfont::tools {

namespace {

// The extensions of the formats the project reads or writes, in lower case.
constexpr std::string_view kKnownExtensions[] = {".png", ".svg",    ".pdf", ".hpgl", ".gcode",
                                                 ".vec", ".glyphs", ".jhf", ".lff",  ".txt"};

std::string lowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // The cast keeps bytes above 127 from reaching tolower as negative values, for which it is
  // undefined.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// Every message of this file starts with this, with the name passed through shownText for display.
std::string head(std::string_view option, const std::string& output) {
  return std::string(option) + ": '" + shownText(output) + "'";
}

// The input `output` is, or an empty path.
std::filesystem::path sameFile(const std::string& output,
                               const std::vector<std::filesystem::path>& inputs) {
  // Files are compared by device and inode, not by name, so "./a.vec", a hard link and a symbolic
  // link, which stat follows, all count as "a.vec".
  struct stat out {};
  if (::stat(output.c_str(), &out) != 0) return {};  // nothing there yet: nothing to overwrite
  for (const std::filesystem::path& input : inputs) {
    struct stat in {};
    // An input that cannot be looked up is passed over, so a list may hold names that do not
    // exist.
    if (::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
      return input;
  }
  return {};
}

std::string inputProblem(std::string_view option, const std::string& output,
                         const std::vector<std::filesystem::path>& inputs) {
  const std::filesystem::path input = sameFile(output, inputs);
  if (input.empty()) return {};
  std::string message = head(option, output) + " is the input";
  // The input is named when it is spelled differently from the output; otherwise the message would
  // give the same name twice.
  if (input.string() != output) message += " '" + shownText(input.string()) + "'";
  return message + "; name another file";
}

}  // namespace

// Strict about the ending: with a list given, a name without an extension is refused too. The
// extension is tested before the inputs, so that problem is the one reported when both apply.
std::string outputProblem(std::string_view option, const std::string& output,
                          std::initializer_list<std::string_view> extensions,
                          std::string_view format,
                          const std::vector<std::filesystem::path>& inputs) {
  // Standard output has no extension and overwrites no file.
  if (output == "-") return {};
  if (extensions.size() != 0) {
    const std::string extension = lowerExtension(output);
    if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) {
      std::string list;
      // For .png and .svg this gives ".png or .svg".
      for (std::string_view e : extensions) list += (list.empty() ? "" : " or ") + std::string(e);
      return head(option, output) + " does not end in " + list + ", and " + std::string(format) +
             " is written";
    }
  }
  return inputProblem(option, output, inputs);
}

// More lenient than outputProblem: an ending is refused when it belongs to another format in
// kKnownExtensions. For a PNG, "shot.svg" is refused while "shot", "shot.dat" and "shot.PNG" go on
// to the comparison with the inputs. `extension` must be in lower case, as the given one is
// lowered.
std::string pictureOutputProblem(std::string_view option, const std::string& output,
                                 std::string_view extension, std::string_view format,
                                 const std::vector<std::filesystem::path>& inputs) {
  if (output == "-") return {};
  const std::string given = lowerExtension(output);
  if (given != extension && std::find(std::begin(kKnownExtensions), std::end(kKnownExtensions),
                                      given) != std::end(kKnownExtensions))
    return head(option, output) + " ends in " + std::filesystem::path(output).extension().string() +
           ", and " + std::string(format) + " is written";
  return inputProblem(option, output, inputs);
}

}  // namespace vecfont::tools
