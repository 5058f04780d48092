// One way to name a font, and every font format read by its content.
//
//   std::filesystem::path file = vecfont::fontkit::resolveFont("FUTURAL");  // fonts/FUTURAL.VEC
//   vecfont::fontkit::LoadedFont font = vecfont::fontkit::loadFont(file);
//   vecfont::GlyphTable table = vecfont::GlyphTable::of(font.lines);
//
// A name is a path, or a bare name looked up in the current folder, then among the shipped
// fonts (fontDirectory(), then its hershey/ library), in any case and with or without its
// extension: "futural", "FUTURAL", "futural.VEC" are one font. A file is a .VEC font, a .glyphs
// source, an SVG font or a LibreCAD font by what it holds, whatever its name; a file that is
// none of these is refused, naming the file and why ("/etc/passwd: not a font (no glyph
// lines)"). Failures are FontError (vecfont/fontkit/readfont.h).
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vecfont/fontkit/glyphcheck.h"
#include "vecfont/fontkit/readfont.h"

namespace vecfont::fontkit {

enum class FontFormat { vec, source, svg, lff };

// "a .VEC font", "a font source", "an SVG font", "a LibreCAD font".
std::string_view formatName(FontFormat format);

// The format of a font file's bytes; nothing, with `why` set, for what is no font ("the file is
// empty", "no glyph lines").
std::optional<FontFormat> fontFormatOf(std::string_view bytes, std::string* why = nullptr);

// The largest font file of any format read.
inline constexpr std::size_t kMaxFontFileBytes = std::size_t{16} << 20;

struct LoadedFont {
  std::filesystem::path path;
  FontFormat format = FontFormat::vec;
  // Code page 437: line k is the macro string of code k, a .VEC's exactly as LOADFONT reads it
  // (at most 257), the other formats' compiled (256).
  std::vector<std::string> lines;
  // Every glyph by the Unicode character it shows, those beyond code page 437 included.
  std::map<char32_t, std::string> glyphs;
  std::string name;     // the font's own name where the file gives one, else the file's stem
  std::string license;  // as the file says, where it says
  // The ink height of the capital X, else H, of the Latin, Greek or Cyrillic alphabet, in glyph
  // units, for the formats read as strokes (a .VEC's is measured by drawing it).
  std::optional<int> capHeight;
};

// Reads a font file by its content. A .VEC that LOADFONT would stop in part-way (more than 257
// lines) is read up to there. Errors: FontError naming the file, with the line where one is to
// blame.
LoadedFont loadFont(const std::filesystem::path& path);

// The file a font name stands for (see above). Where the shipped fonts hold a .VEC and an exact
// library font of one name, `prefer` chooses (FontPreference, vecfont/fontkit/readfont.h).
// Nothing found: FontError naming where it looked.
std::filesystem::path resolveFont(std::string_view name,
                                  FontPreference prefer = FontPreference::vec);

// Whether LOADFONT is the reader for `path`: a .VEC by its content, or a file it cannot open or
// that is empty (LOADFONT says so in its own words). False for sources, SVG and LibreCAD fonts
// and files that hold no font.
bool loadsAsVec(const std::filesystem::path& path);

// The font `name` names as the checks take it: resolved and read by content; `problem` set when
// it cannot be (the message names the file and the cause).
FontFile openFontFile(std::string_view name);

// The shipped fonts: the .VEC fonts of fontDirectory() (not the sources they are compiled
// from) and the .glyphs library of its hershey/ folder, in order of folder and name.
std::vector<std::filesystem::path> shippedFonts();

}  // namespace vecfont::fontkit
