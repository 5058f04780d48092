// GLYPHTABLE and LOADFONT: a font file's lines become the glyphs of the codes 0, 1, 2, ...
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "vecfont/toolbox/fontfile.h"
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

// What a failed load adds to its error for the reader: the file as named, the line (from 1)
// the reading stopped at, and what is wrong, e.g. "FONT.VEC, line 258: a font holds at most
// 257 lines".
std::string loadFailure(const Machine& m, const std::string& fileName, int number, int line) {
  std::string detail = fileName;
  if (line > 0) detail += ", line " + std::to_string(line);
  if (const std::string cause = fontFileCause(m, fileName, number); !cause.empty())
    detail.append(": ").append(cause);
  return detail;
}

}  // namespace

const std::string& GlyphTable::operator[](int index) const {
  if (index < kLowerBound || index > kUpperBound) raiseError(kSubscriptOutOfRange);
  return (*entries_)[static_cast<size_t>(index)];
}

std::string& GlyphTable::entry(int index) {
  if (index < kLowerBound || index > kUpperBound) raiseError(kSubscriptOutOfRange);
  // Entries and forms of its own: a copy may still use the shared ones.
  if (entries_.use_count() > 1) entries_ = std::make_shared<Entries>(*entries_);
  if (forms_.use_count() == 1)
    forms_->clear();
  else
    forms_ = std::make_shared<GlyphForms>();
  return (*entries_)[static_cast<size_t>(index)];
}

void GlyphTable::draw(Machine& m, std::string_view text) const {
  m.drawGlyphs(*forms_, entries_->data(), text);
}

void GlyphTable::drawTurned(Machine& m, std::string_view text) const {
  m.drawGlyphsTurned(*forms_, entries_->data(), text);
}

bool GlyphTable::mayFill(std::string_view text) const {
  std::array<bool, 256> seen{};
  for (const char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    if (seen[code]) continue;
    seen[code] = true;
    if (macroMayFill((*entries_)[code])) return true;
  }
  return false;
}

GlyphTable GlyphTable::of(const std::vector<std::string>& glyphs) {
  if (glyphs.size() > static_cast<size_t>(kUpperBound) + 1) raiseError(kSubscriptOutOfRange);
  GlyphTable table;
  for (size_t k = 0; k < glyphs.size(); ++k) (*table.entries_)[k] = glyphs[k];
  return table;
}

// Lines 0..count-1 of tb.fontLines into GLYPHTABLE. A table the loads made before with the
// same entries is taken as it is, with the forms compiled from it so far. `bytes`: the whole
// file the lines came from, or empty when it is not known.
void takeLoadedLines(Toolbox& tb, int count, std::string bytes) {
  const auto n = static_cast<size_t>(count);
  std::vector<std::string>& lines = tb.fontLines;
  const GlyphTable::Entries& now = *tb.GLYPHTABLE.entries_;
  const auto holdsTheLoad = [&](const GlyphTable::Entries& entries) {
    if (&entries == &now) {
      for (size_t k = 0; k < n; ++k)
        if (entries[k] != lines[k]) return false;
      return true;
    }
    for (size_t k = 0; k < entries.size(); ++k)
      if (entries[k] != (k < n ? lines[k] : now[k])) return false;
    return true;
  };
  std::vector<RecentLoad>& recent = tb.recentFonts;
  auto found = recent.begin();
  while (found != recent.end() && !holdsTheLoad(*found->table.entries_)) ++found;
  if (found != recent.end()) {
    tb.GLYPHTABLE = found->table;
    std::rotate(recent.begin(), found, found + 1);
    return;
  }
  if (!holdsTheLoad(now)) {
    // Entries of its own (the lines copied, so that their storage serves the next load), and
    // forms to be made afresh.
    auto entries = std::make_shared<GlyphTable::Entries>();
    for (size_t k = 0; k < entries->size(); ++k) (*entries)[k] = k < n ? lines[k] : now[k];
    tb.GLYPHTABLE.entries_ = std::move(entries);
    tb.GLYPHTABLE.forms_ = std::make_shared<GlyphForms>();
  }
  if (recent.size() == Toolbox::kRecentFonts) recent.pop_back();
  recent.insert(recent.begin(), RecentLoad{tb.GLYPHTABLE, count, std::move(bytes)});
}

// A file of the very bytes a recent load read gives the lines that load gave: its table is
// taken, when the entries beyond those lines hold what GLYPHTABLE holds now. False otherwise.
bool takeRecentLoad(Toolbox& tb, std::string_view bytes) {
  if (bytes.empty()) return false;
  const GlyphTable::Entries& now = *tb.GLYPHTABLE.entries_;
  std::vector<RecentLoad>& recent = tb.recentFonts;
  for (auto found = recent.begin(); found != recent.end(); ++found) {
    if (found->bytes != bytes) continue;
    const GlyphTable::Entries& entries = *found->table.entries_;
    bool same = true;
    for (size_t k = static_cast<size_t>(found->lines); same && k < entries.size(); ++k)
      same = &entries == &now || entries[k] == now[k];
    if (!same) continue;
    tb.GLYPHTABLE = found->table;
    std::rotate(recent.begin(), found, found + 1);
    return true;
  }
  return false;
}

// A failure names the file and, while reading, the line in BasicError::detail; the error
// itself (number, message, statement) stays the machine's.
void LOADFONT(Toolbox& tb, const std::string& fileName) {
  Machine& m = tb.machine;
  int line = 0;  // the line being read, from 1; 0 before the reading
  try {
    // Existence and length. Opening for input never creates the file, so a missing font in a
    // folder the program may not write to still gets the message below and not a permission
    // error; "File not found" counts as a length of 0.
    int32_t length = 0;
    bool exists = true;
    FileIdentity found;
    try {
      m.open(fileName, OpenMode::Input, 1);
    } catch (const BasicError& error) {
      if (error.number() != kFileNotFound) throw;
      exists = false;
    }
    // CLOSE: every other file; the font itself stays open for the reading below, which so
    // reads the very file just measured (and spares a second OPEN).
    CloseAllOnError guard{m};
    if (exists) length = m.lof(1);
    if (length == 0) {
      if (exists) found = m.fileIdentity(1);
      m.close();
      // No empty font file is left behind; but only the very file measured here is deleted,
      // and only while it is still empty and no symbolic link. One that may not be deleted (a
      // read-only folder) stays, and the message follows all the same.
      if (exists) m.killIfEmpty(fileName, found);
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
    m.closeAllBut(1);

    // The whole file, when it is short enough to keep: the same bytes as a recent load give
    // that load's table without reading a line. (Fewer bytes than its length: it shrank, and
    // the view holds all it has; more: it grew, and is read as any other.)
    std::string_view bytes;
    if (static_cast<size_t>(length) <= Toolbox::kKeptFontBytes) {
      bytes = m.inputAhead(1, static_cast<size_t>(length) + 1);
      if (bytes.size() > static_cast<size_t>(length)) bytes = {};
    }
    if (takeRecentLoad(tb, bytes)) {
      guard.done = true;
      m.close();
      return;
    }
    // (The view lives in the channel's buffer, which the reading below refills.)
    std::string whole(bytes);

    // WHILE NOT EOF(1): LINE INPUT #1, GLYPHTABLE(counter): counter = counter + 1: WEND in one
    // call. The entry is looked up before its line is read: a 258th line fails with error 9
    // and leaves the file where it was.
    // The lines go aside first and into the table at the end (also when the reading stops
    // with an error), which then holds what the loop would have stored.
    readFontLines(
        m, 1,
        [](void* lines, int index) -> std::string& {
          if (index > GlyphTable::kUpperBound) raiseError(kSubscriptOutOfRange);
          auto& l = *static_cast<std::vector<std::string>*>(lines);
          if (static_cast<size_t>(index) == l.size()) l.emplace_back();
          return l[static_cast<size_t>(index)];
        },
        &tb.fontLines, line);
    guard.done = true;
    takeLoadedLines(tb, line, std::move(whole));
    m.close();
  } catch (BasicError& error) {
    // The lines before the one that failed were stored.
    if (line > 1) takeLoadedLines(tb, line - 1, {});
    if (error.detail().empty()) error.setDetail(loadFailure(m, fileName, error.number(), line));
    throw;
  }
}

}  // namespace vecfont
