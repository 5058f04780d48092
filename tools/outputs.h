// The one check every command makes of a file it is to write, before it reads or draws
// anything: the file must carry an extension of the format written, and it must not be one of
// the files the command reads, whatever name or link leads to it.
//
//   if (std::string p = outputProblem("-o", out, {".vec"}, "a .VEC font", {source}); !p.empty())
//     return usage(p);   // exit code 2
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vecfont::tools {

// Why `output` (given with `option`) may not be written, in one line naming the option and the
// file as typed; empty when it may.
// - `extensions` (lower case, with the dot; compared without regard to case): the output must
//   end in one of them. An empty list leaves the extension to the caller. `format` names what
//   is written, for the message ("an SVG font").
// - `inputs`: files the command reads. The output may not be the same file as any of them
//   (the same device and inode, links followed); inputs that do not exist are skipped.
// "-" (standard output) passes both checks.
std::string outputProblem(std::string_view option, const std::string& output,
                          std::initializer_list<std::string_view> extensions,
                          std::string_view format,
                          const std::vector<std::filesystem::path>& inputs);

// For an option that writes one format whatever the name (--png FILE): a name whose extension
// is that of another format this project reads or writes (.svg, .VEC, .glyphs ...) is refused,
// as is an input; other extensions, or none, are taken.
std::string pictureOutputProblem(std::string_view option, const std::string& output,
                                 std::string_view extension, std::string_view format,
                                 const std::vector<std::filesystem::path>& inputs);

}  // namespace vecfont::tools
