// GLYPHTABLE and LOADFONT: a font file's lines become the glyphs of the codes 0, 1, 2, ...
#include <string_view>

#include "vecfont/toolbox/vecfont.h"

namespace vecfont {

namespace {

// The two texts of the refusal, CP437 bytes.
constexpr std::string_view kCannotLoadHead = "Vektorzeichensatz '";
constexpr std::string_view kCannotLoadTail = "' kann nicht geladen werden!";
constexpr std::string_view kPressKey =
    "Taste dr\x81"
    "cken...";

// A font that cannot be loaded ends the program with this exit code, so that a script or a
// test tells the refusal from a normal end.
constexpr int kCannotLoadExitCode = 1;

// Closes every file when the reading loop is left by an error, so that a caller that traps
// the error can load a font again (channel 1 would otherwise stay open).
struct CloseAllOnError {
  Machine& machine;
  bool done = false;
  ~CloseAllOnError() {
    if (!done) machine.close();
  }
};

}  // namespace

const std::string& GlyphTable::operator[](int index) const {
  if (index < kLowerBound || index > kUpperBound) raiseError(kSubscriptOutOfRange);
  return entries_[static_cast<size_t>(index)];
}

std::string& GlyphTable::entry(int index) {
  if (index < kLowerBound || index > kUpperBound) raiseError(kSubscriptOutOfRange);
  return entries_[static_cast<size_t>(index)];
}

GlyphTable GlyphTable::of(const std::vector<std::string>& glyphs) {
  if (glyphs.size() > static_cast<size_t>(kUpperBound) + 1) raiseError(kSubscriptOutOfRange);
  GlyphTable table;
  for (size_t k = 0; k < glyphs.size(); ++k) table.entries_[k] = glyphs[k];
  return table;
}

void LOADFONT(Toolbox& tb, const std::string& fileName) {
  Machine& m = tb.machine;

  // Existence and length. Opening for input never creates the file, so a missing font in a
  // folder the program may not write to still gets the message below and not a permission
  // error; "File not found" counts as a length of 0.
  int32_t length = 0;
  bool exists = true;
  try {
    m.open(fileName, OpenMode::Input, 1);
  } catch (const BasicError& error) {
    if (error.number() != kFileNotFound) throw;
    exists = false;
  }
  if (exists) length = m.lof(1);
  m.close();

  if (length == 0) {
    if (exists) m.kill(fileName);  // no empty font file is left behind
    m.beep();
    m.print("");
    std::string message;
    message.reserve(kCannotLoadHead.size() + fileName.size() + kCannotLoadTail.size());
    message.append(kCannotLoadHead).append(fileName).append(kCannotLoadTail);
    m.print(message);
    m.print(kPressKey, false);
    m.input(1);
    m.end(kCannotLoadExitCode);
  }

  m.open(fileName, OpenMode::Input, 1);
  CloseAllOnError guard{m};
  int16_t counter = 0;
  while (!m.eof(1)) {
    // The entry is looked up before the line is read: a 258th line fails with error 9 and
    // leaves the file where it was.
    std::string& glyph = tb.GLYPHTABLE.entry(counter);
    glyph = m.lineInput(1);
    counter = add16(counter, 1);
  }
  guard.done = true;
  m.close();
}

}  // namespace vecfont
