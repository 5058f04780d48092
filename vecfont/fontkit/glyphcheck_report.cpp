// The font checks' report as text and as JSON.
#include "vecfont/fontkit/glyphcheck_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "vecfont/services/cp437.h"
#include "vecfont/toolbox/fontfile.h"

namespace vecfont::fontkit {

// ---- JSON ----

std::string jsonString(std::string_view bytes) {
  std::string out = "\"";
  size_t i = 0;
  while (i < bytes.size()) {
    // Unsigned, so that bytes from 0x80 up compare as 128 to 255; as a signed char they would be
    // negative and pass for control bytes below 0x20.
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else {
      // A UTF-8 sequence is kept whole when it is well formed (no overlong forms, no
      // surrogates, nothing above U+10FFFF); a malformed one becomes one U+FFFD for its longest
      // well-formed prefix, as the decoder reads it.
      size_t end = i;
      // decodeUtf8 moves end past what it read whether or not it succeeds. The loop depends on
      // that: i takes end's value below, and an end left in place would repeat the same byte for
      // ever.
      if (decodeUtf8(bytes, end))
        out.append(bytes.substr(i, end - i));
      else
        out += "\xEF\xBF\xBD";
      i = end;
    }
  }
  out += '"';
  return out;
}

namespace {

// A value that was not measured becomes null, which keeps it apart from a measured zero such as
// [0, 0].
template <size_t N>
std::string jsonInts(const std::optional<std::array<int, N>>& values) {
  if (!values) return "null";
  std::string out = "[";
  for (size_t k = 0; k < N; ++k) {
    if (k) out += ", ";
    out += std::to_string((*values)[k]);
  }
  return out + "]";
}

// Unlike the optional arrays, an empty list is written as [] and not as null.
std::string jsonInts(const std::vector<int>& values) {
  std::string out = "[";
  for (size_t k = 0; k < values.size(); ++k) {
    if (k) out += ", ";
    out += std::to_string(values[k]);
  }
  return out + "]";
}

// Only the number and the message go into the JSON; the run in which the error arose is shown by
// reportText alone.
std::string jsonError(const std::optional<RunError>& error) {
  if (!error) return "null";
  return "{\"number\": " + std::to_string(error->number) +
         ", \"message\": " + jsonString(error->message) + "}";
}

}  // namespace

std::string reportJson(const FontReport& report) {
  std::string out = "{\"glyphs\": [";
  for (size_t k = 0; k < report.glyphs.size(); ++k) {
    const GlyphReport& g = report.glyphs[k];
    // The separator goes before each glyph, so the last one leaves no trailing comma, which JSON
    // forbids.
    out += k ? ",\n  " : "\n  ";
    out += "{\"code\": " + std::to_string(g.code);
    out += ", \"empty\": ";
    out += g.empty ? "true" : "false";
    out += ", \"error\": " + jsonError(g.error);
    out += ", \"breaks\": [";
    for (size_t b = 0; b < g.breaks.size(); ++b) out += (b ? ", " : "") + jsonString(g.breaks[b]);
    out += "], \"advance\": " + jsonInts(g.advance);
    out += ", \"bbox\": " + jsonInts(g.bbox) + "}";
  }
  const FontSummary& s = report.summary;
  // Without glyphs the bracket closes on the same line, giving "glyphs": [].
  out += report.glyphs.empty() ? "]" : "\n]";
  out += ", \"summary\": {\"file\": " + jsonString(report.file);
  out += ", \"lines\": " + std::to_string(s.lines);
  out += ", \"glyphs\": " + std::to_string(s.glyphs);
  out += ", \"empty\": " + jsonInts(s.empty);
  out += ", \"errors\": " + jsonInts(s.errors);
  out += ", \"breaks\": " + jsonInts(s.breaking);
  out += ", \"advance\": " + jsonInts(s.advance);
  out += ", \"height\": " + jsonInts(s.height);
  out += ", \"bbox\": " + jsonInts(s.bbox);
  out += ", \"max_advance\": " + (report.maxAdvance ? std::to_string(*report.maxAdvance) : "null");
  out += ", \"load_error\": " + jsonError(report.loadError);
  out += ", \"ok\": ";
  out += report.ok() ? "true" : "false";
  out += "}}\n";
  return out;
}

// ---- text ----

std::string codeRanges(const std::vector<int>& codes) {
  // The codes must be ascending. For 0, 1, 2, 127 the first run ends at index 2 and gives "0-2"; k
  // then jumps to 3, where a run of one gives "127" without a dash. A repeated code is not its
  // predecessor plus one, so it starts a new run.
  std::string out;
  for (size_t k = 0; k < codes.size();) {
    size_t end = k;
    while (end + 1 < codes.size() && codes[end + 1] == codes[end] + 1) ++end;
    if (!out.empty()) out += ", ";
    out += std::to_string(codes[k]);
    if (end > k) out += "-" + std::to_string(codes[end]);
    k = end + 1;
  }
  return out;
}

namespace {

// The "dy" and "max-advance" cases read g.advance, and the latter report.maxAdvance too, without
// testing them: a glyph may carry these breaks only when those values are set.
std::string describeBreak(const std::string& code, const GlyphReport& g, const FontReport& report) {
  if (code == "S") return "S (sets the scale)";
  if (code == "C") return "C (sets the colour)";
  if (code == "TA") return "TA (sets the turn angle)";
  if (code == "A") return "A (sets the turn angle)";
  if (code == "M") return "M (moves to an absolute screen point)";
  if (code == kBreakOffLine) {
    // y grows downwards, so a negative dy lies above the start line: -3 reads "ends 3 units
    // above".
    int dy = (*g.advance)[1];
    return "dy (ends " + std::to_string(dy < 0 ? -dy : dy) + " units " +
           (dy < 0 ? "above" : "below") + " its start line)";
  }
  if (code == kBreakTooWide)
    return "max-advance (advance " + std::to_string((*g.advance)[0]) + " over " +
           std::to_string(*report.maxAdvance) + ")";
  return code;
}

std::string box(const std::array<int, 4>& b) {
  return std::to_string(b[0]) + "," + std::to_string(b[1]) + ".." + std::to_string(b[2]) + "," +
         std::to_string(b[3]);
}

}  // namespace

std::string reportText(const FontReport& report) {
  const FontSummary& s = report.summary;
  std::string out = report.file + ": " + std::to_string(s.lines) + " lines, " +
                    std::to_string(s.glyphs) + " glyphs\n";
  for (const GlyphReport& g : report.glyphs) {
    // Empty glyphs get no line of their own; their codes are gathered into ranges below the list.
    if (g.empty) continue;
    char head[16];
    std::snprintf(head, sizeof head, "%4d ", g.code);
    out += head;
    // Only codes 33 to 255 are shown as a character. Control codes and the blank would upset or
    // vanish from the line, and code 256 does not fit in a byte; three blanks keep the columns
    // aligned instead.
    if (g.code > 32 && g.code < 256) {
      out += "'" + cp437ToUtf8(std::string(1, static_cast<char>(g.code))) + "'";
    } else {
      out += "   ";
    }
    if (g.advance)
      out += "  advance " + std::to_string((*g.advance)[0]) + "," + std::to_string((*g.advance)[1]);
    // After an error the box is left out, since the drawing may have stopped part-way; "draws
    // nothing" is thus said only of glyphs that ran to their end.
    if (!g.error) out += g.bbox ? "  box " + box(*g.bbox) : std::string("  draws nothing");
    if (g.error)
      out += "  ERROR " + std::to_string(g.error->number) + " " + g.error->message + " (" +
             g.error->run + ")";
    if (!g.breaks.empty()) {
      out += "  BREAKS";
      for (size_t b = 0; b < g.breaks.size(); ++b)
        out += (b ? ", " : " ") + describeBreak(g.breaks[b], g, report);
    }
    out += "\n";
  }
  if (!s.empty.empty()) out += "empty: " + codeRanges(s.empty) + "\n";
  // One hint is enough for the whole file, so the loop stops at the first line that holds line
  // feeds.
  for (const GlyphReport& g : report.glyphs) {
    if (!g.lineFeeds) continue;
    out += "code " + std::to_string(g.code) +
           " holds line feeds: lines end in CR LF, a lone LF stays in the line\n";
    break;
  }
  // Codes count from 0, so the number of lines is also the first code without one: 200 lines leave
  // 200-255 undefined.
  if (s.lines < 256)
    out += "no line for codes " + std::to_string(s.lines) +
           "-255 (LOADFONT leaves the previous font's glyphs there)\n";
  if (s.advance)
    out += "advance " + std::to_string((*s.advance)[0]) + ".." + std::to_string((*s.advance)[1]);
  // The union box is read here without a test of its own, so a summary with a height must also
  // have a bbox.
  if (s.height)
    out += ", height " + std::to_string((*s.height)[0]) + ".." + std::to_string((*s.height)[1]) +
           ", box " + box(*s.bbox);
  if (s.advance || s.height) out += " (units at size 4)\n";
  if (report.loadError)
    out += "LOADFONT stops: error " + std::to_string(report.loadError->number) + " " +
           report.loadError->message + " (more than 257 lines)\n";
  if (report.ok()) {
    out += "ok: no errors, no rule breaks\n";
  } else {
    out += "FAULTS:";
    if (!s.errors.empty())
      out += " " + std::to_string(s.errors.size()) + " with errors (" + codeRanges(s.errors) + ")";
    // The comma is written only when the part on errors came before it.
    if (!s.breaking.empty())
      out += std::string(s.errors.empty() ? "" : ",") + " " + std::to_string(s.breaking.size()) +
             " breaking rules (" + codeRanges(s.breaking) + ")";
    if (report.loadError) out += " load stops at line 258";
    out += "\n";
  }
  return out;
}

}  // namespace vecfont::fontkit
