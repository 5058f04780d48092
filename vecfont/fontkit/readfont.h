// Fonts for C++ programs: reading a font into a GlyphTable without the BASIC program's ways
// (no message, no key wait, no file created or deleted), and finding the shipped fonts.
//
//   vecfont::Toolbox tb(machine);
//   tb.GLYPHTABLE = vecfont::readFont(vecfont::findFont("OUTLINE.VEC"));
//
// Failures are FontError, a std::runtime_error whose what() names the file, the line when one
// is to blame, and the cause: "fonts/x.VEC:258: a font holds at most 257 lines".
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "vecfont/toolbox/vecfont.h"

namespace vecfont {

class FontError : public std::runtime_error {
 public:
  // `line` 0: no line is to blame.
  FontError(const std::filesystem::path& file, int line, const std::string& cause);
  const std::filesystem::path& file() const noexcept { return file_; }
  int line() const noexcept { return line_; }

  // The error of a font source: what() is the compiler's own "FILE:LINE: cause".
  struct FromSource {};
  FontError(FromSource, const std::filesystem::path& file, int line, const std::string& what);

 private:
  std::filesystem::path file_;
  int line_;
};

// Reads a font, its format told by its content: a .glyphs source compiled in memory, an SVG or
// LibreCAD font imported (fontkit/registry.h), or else a .VEC file by the run time's line rules,
// giving the same table as LOADFONT does for a file it loads (line k is the glyph of code k; a line
// ends at CR, an LF right after it is skipped, a lone LF stays in the line, NULs are dropped, byte
// 26 ends the file). A missing, unreadable or empty file, a file that is no font ("not a font (no
// glyph lines)"), a line longer than 32767 bytes, more than 257 lines, or a source with an error:
// FontError. The path is taken as given, relative to the current folder.
GlyphTable readFont(const std::filesystem::path& path);

// The lines of a .VEC file as LOADFONT reads them (readFont's line rules), through a machine's
// file statements; it never creates, deletes or writes the file. Faults: FontError, worded as
// LOADFONT words them. With `tooManyLines` given, a 258th line is no error: it is set and the
// 257 lines LOADFONT would have stored come back.
std::vector<std::string> readVecLines(const std::filesystem::path& path,
                                      bool* tooManyLines = nullptr);

// The folder of the shipped fonts (ASCII.VEC, OUTLINE.VEC, SMALL.VEC): the environment
// variable VECFONT_FONT_DIR when it is set and not empty; else the first of these that holds
// ASCII.VEC: <prefix>/share/vecfont/fonts beside a program installed in <prefix>/bin, the
// fonts folder of the source tree the library was built from, the folder of the installation
// the library was built for. None: that last folder.
std::filesystem::path fontDirectory();

// Which of two shipped fonts of one name a bare name stands for. `vec`: the .VEC fonts sized
// for the BASIC routines' 640x480 screen (fonts/FUTURAL.VEC) come first, as the routines and
// the programs written for them expect. `exact`: the Hershey library at its sources' own
// resolution (fonts/hershey/futural.glyphs) comes first, for setting text at a real size.
// A name found in the current folder, or given as a path, is that file either way.
enum class FontPreference { vec, exact };

// The file a font name stands for: fontkit::resolveFont (a path, or a bare name in any case,
// with or without its extension, in the current folder, then among the shipped fonts).
// Nothing found: FontError naming where it looked.
std::filesystem::path findFont(std::string_view name, FontPreference prefer = FontPreference::vec);

}  // namespace vecfont
