// A .VEC font file as the run time reads it: one line reader and one table of the causes of a
// failed reading, shared by LOADFONT, readFont and the font checks, so that they take the same
// lines and word the same faults alike.
//
//   int line = 0;
//   m.open("FONT.VEC", vecfont::OpenMode::Input, 1);
//   std::vector<std::string> glyphs = vecfont::readFontLines(m, 1, line);
#pragma once

#include <string>
#include <vector>

#include "vecfont/services/machine.h"

namespace vecfont {

// Whether the open file `fd` is one of the system's pseudo files (/proc, /sys), which call
// themselves regular files of 0 bytes whatever reading them gives: a font is never one.
bool isPseudoFile(int fd);

// Why a font file at `path` cannot be read, in words: "a loop of symbolic links", "no such
// file", "not a regular file" (a device, a FIFO, a file of /proc) ...; empty when nothing
// stands in the way of opening it.
std::string fontFileProblem(const std::string& path);

// The most lines a font holds: the glyphs of codes 0 to 256.
inline constexpr int kFontMaxLines = 257;

// Reads the file open on `channel` to its end by LOADFONT's loop: line k (from 0) is stored in
// slot(context, k), which is called before the line is read, so that a slot that raises (a
// table full after 257 lines: error 9) stops the reading there and leaves the file where it
// was. `line` is the line being read, from 1 (0 before the first). Errors as LINE INPUT raises
// them (a line longer than 32767 bytes: error 14).
void readFontLines(Machine& m, int channel, std::string& (*slot)(void* context, int index),
                   void* context, int& line);

// The same loop into a list of at most kFontMaxLines lines; a 258th line: error 9.
std::vector<std::string> readFontLines(Machine& m, int channel, int& line);

// What is wrong, in words, when run-time error `number` stopped the reading of the font file
// `fileName` (as `m` resolves it): "a font holds at most 257 lines", "a folder, not a font
// file", "no such file" ...; empty when no cause is known beyond the error itself.
std::string fontFileCause(const Machine& m, const std::string& fileName, int number);

// The cause when a font file is empty: LOADFONT refuses it.
inline constexpr const char* kEmptyFontCause = "the file is empty";

}  // namespace vecfont
