// The page tables of the demonstration. Texts are CP437 bytes: \x81 u-umlaut, \x84 a-umlaut,
// \x8E A-umlaut, \x94 o-umlaut, \xE1 sharp s. A literal is split where a hex digit follows an
// escape ("Gr\x94\xE1" "e"); adjacent literals join with nothing between them.
#include "demo/pages.h"

namespace vecfont::demo {

namespace {

using R = Routine;

// Builds the row of one OUTTEXT call. The numbers go into Item::n by position, so the parameters
// must stay in the order that Routine::Outtext lists. Page 2's first row, (100, 10, 4, 12, 0),
// becomes n = {100, 10, 4, 12, 0, 0}: five values given, the sixth left zero by the aggregate
// initialisation.
constexpr Item outtext(std::string_view text, int16_t x, int16_t y, int16_t size, int16_t colour,
                       int16_t angle) {
  // The parameters are int16_t already because these braces refuse a narrowing conversion; an int
  // parameter would not compile here. The text is only a view, so it must refer to a string
  // literal or something else that lives as long as the table.
  return {R::Outtext, text, {x, y, size, colour, angle}};
}
// Like outtext, with the effect as the last number. The title's row (160, 180, 8, 7, 0, 2) puts
// effect 2 in n[5]. Page 9 shows the effects 1 to 4 one below the other, and its plain first line
// is an outtext row instead of an xouttext with effect 0.
constexpr Item xouttext(std::string_view text, int16_t x, int16_t y, int16_t size, int16_t colour,
                        int16_t angle, int16_t effect) {
  // This call fills all six places of Item::n. A routine with a seventh number would need a larger
  // array in pages.h first.
  return {R::Xouttext, text, {x, y, size, colour, angle, effect}};
}
// Takes no angle: n holds x, y, size and colour, and n[4] and n[5] stay zero. Whoever reads a row
// must therefore look at its routine before giving those two places a meaning.
constexpr Item circtext(std::string_view text, int16_t x, int16_t y, int16_t size, int16_t colour) {
  return {R::Circtext, text, {x, y, size, colour}};
}
// Here n[4] and n[5] carry the wave's height and width, the places where xouttext keeps angle and
// effect. Height is a divisor and width the largest turn, so page 8's (20, 370, 8, 9, 4, 27) means
// divisor 4 and turn 27. Both are int16_t, so swapping them still compiles and merely bends the
// text differently.
constexpr Item sintext(std::string_view text, int16_t x, int16_t y, int16_t size, int16_t colour,
                       int16_t height, int16_t width) {
  return {R::Sintext, text, {x, y, size, colour, height, width}};
}
// A font change is a row like the others, so its place in the table matters: the rows after it are
// meant for the new font. Pages 4 and 5 end with a change back to kStandard, so that the key
// prompt, which WAITKEY draws in the current font, and the next page use the standard font again.
constexpr Item loadfont(std::string_view file) {
  // The file name travels in the text field, and the empty braces leave all six numbers zero.
  return {R::Loadfont, file, {}};
}

// These three names are also spelled out in kScriptFonts in program/options.cpp, which stores the
// fonts chosen with --fonts under them. A name changed here alone would no longer be found in that
// folder.
constexpr std::string_view kStandard = "ASCII.VEC";
// The closing animation loads this file too, with the name written out in its own code.
constexpr std::string_view kOutline = "OUTLINE.VEC";
// Loaded by page 6 only. That table does not change back itself; its closing step, ReloadStandard,
// does so after the key.
constexpr std::string_view kSmall = "SMALL.VEC";

// Page 1, the title.
constexpr Item kTitle[] = {
    {R::Box, {}, {0, 0, 639, 479, 12}},
    outtext("Vektorzeichensatz", 49, 121, 20, 10, 0),
    outtext("Vektorzeichensatz", 50, 120, 20, 3, 0),
    outtext("Vektorzeichensatz", 51, 119, 20, 9, 0),
    outtext("Vektorzeichensatz", 49, 122, 20, 14, 0),
    xouttext("Toolbox f\x81r Quick Basic 4.5", 160, 180, 8, 7, 0, 2),
    outtext("Version 1.5, letzte \x8Enderung am 1.3.1993", 190, 230, 4, 7, 0),
    {R::TitleLine, {}, {140, 300, 8, 11, 0, 1}},
};

// Page 2, mode 12 and sizes.
constexpr Item kSizes[] = {
    outtext("Dies ist der VGA-Grafikmodus 12 mit 640 auf 480 Punkten bei 16 Farben. ", 100, 10, 4,
            12, 0),
    outtext("Schriftgr\x94\xE1"
            "e 4 (die kleinste)",
            250, 100, 4, 9, 0),
    outtext("Schriftgr\x94\xE1"
            "e 8",
            245, 130, 8, 9, 0),
    outtext("Schriftgr\x94\xE1"
            "e 12",
            200, 180, 12, 9, 0),
    outtext("Schriftgr\x94\xE1"
            "e 24",
            50, 250, 24, 9, 0),
    outtext("Die Schriftgr\x94\xE1"
            "e ist eine ganze Zahl, die sich ohne Rest "
            "durch Vier teilen l\x84\xE1t.",
            100, 380, 4, 2, 0),
    outtext("Die Werte d\x81rfen zwischen 4 und 255 liegen.", 100, 397, 4, 2, 0),
};

// Page 3, angles.
constexpr Item kAngles[] = {
    outtext("Texte k\x94nnen auch schr\x84g oder senkrecht ausgegeben werden.", 150, 10, 4, 12, 0),
    outtext("Dieser Text ist um 10 Grad gekippt.", 130, 180, 8, 9, 10),
    outtext("Dieser Text steht senkrecht.", 610, 410, 8, 9, 90),
    outtext("Auch auf dem Kopf ist m\x94glich...", 510, 300, 8, 9, 180),
    outtext("Der Winkel, in dem die Schrift ausgegeben wird, darf"
            " zwischen 360 und -360 liegen.",
            80, 400, 4, 2, 0),
};

// Page 4, several fonts. The two pieces of item 1 join without a blank.
constexpr Item kFonts[] = {
    outtext("Die Routinen sind so geschrieben, da\xE1 sie mehrere Vektorzeichens\x84tze"
            "unterst\x81tzen.",
            70, 10, 4, 12, 0),
    outtext("Was Sie bisher gesehen haben war die Standardschrift.", 175, 180, 4, 2, 0),
    outtext("Ich lade jetzt den Vektorzeichensatz 'OUTLINE.VEC' ...", 170, 260, 4, 15, 0),
    loadfont(kOutline),
    outtext("Ausgabe mit dem OUTLINE-Zeichensatz.", 90, 350, 8, 11, 0),
    loadfont(kStandard),
};

// Page 5, the outline font in the ways of the standard font; four font changes.
constexpr Item kOutlineWays[] = {
    outtext("Dieser Vektorzeichensatz kann genauso ausgegeben werden wie"
            " der Standardzeichensatz:",
            50, 10, 4, 12, 0),
    loadfont(kOutline),
    outtext("schief...", 260, 170, 12, 9, 45),
    outtext("senkrecht...", 30, 370, 12, 9, 90),
    loadfont(kStandard),
    outtext("oder in verschiedenen Gr\x94\xE1"
            "en:",
            220, 230, 4, 2, 0),
    loadfont(kOutline),
    outtext("am kleinsten", 230, 260, 4, 9, 0),
    outtext("klein", 230, 280, 8, 9, 0),
    outtext("mittel", 230, 310, 12, 9, 0),
    outtext("gross", 230, 347, 16, 9, 0),
    outtext("usw.", 230, 390, 32, 9, 0),
    loadfont(kStandard),
};

// Page 6, the small font in mode 13 beside the console text of that mode. Item 11 is the
// page's own prompt: the one of WAITKEY lies below the 200 visible lines.
constexpr Item kSmallFont[] = {
    outtext("Speziell f\x81r niedrig-aufl\x94sende Modi (320/200) wur-", 5, 5, 4, 12, 0),
    outtext("de der folgende Zeichensatz (SMALL.VEC) entwickelt:", 5, 17, 4, 12, 0),
    outtext("Zum Vergleich:", 5, 105, 4, 12, 0),
    loadfont(kSmall),
    outtext("Das ist der SMALL-Zeichensatz.", 90, 60, 4, 9, 0),
    outtext("Nat\x81rlich auch in anderen Gr\x94ssen.", 20, 72, 8, 9, 0),
    {R::ConsoleText, "Normale Ausgabe...", {16, 14}},
    outtext("Mit dem Vektorzeichensatz...", 104, 135, 4, 15, 0),
    outtext("Mit diesem Zeichensatz ist eine Aufl\x94sung von ca. 80 Zeichen pro", 25, 160, 4, 2,
            0),
    outtext("Zeile und 30 Zeilen pro Bildschirm m\x94glich (statt 40 auf 25).", 30, 168, 4, 2, 0),
    outtext("Taste dr\x81"
            "cken...",
            1, 192, 4, 15, 0),
};

// Page 7, the character set.
constexpr Item kCharacterSet[] = {
    outtext("Im Standardzeichensatz sind folgende Zeichen enthalten:", 150, 10, 4, 12, 0),
    {R::CharacterSet, {}, {}},
    outtext("Der Vektorzeichensatz kann jederzeit nachtr\x84glich erweitert"
            " und abge\x84ndert werden.",
            65, 400, 4, 2, 0),
};

// Page 8, curved text. The circle's text ends with a blank, one of its 31 characters.
constexpr Item kCurves[] = {
    outtext("Mit erweiterten Routinen lassen sich auch besondere Effekte erzielen:", 100, 10, 4, 12,
            0),
    circtext("Dieser Text ist kreisf\x94rmig... ", 320, 270, 12, 9),
    sintext("Dieser Text wurde mit der Sinusfunktion gebogen...", 20, 370, 8, 9, 4, 27),
};

// Page 9, the effects, below the header of page 8.
constexpr Item kEffects[] = {
    outtext("normale Ausgabe", 100, 100, 12, 9, 0),
    xouttext("fette Ausgabe", 100, 150, 12, 9, 0, 1),
    xouttext("schattierte Ausgabe", 100, 200, 12, 9, 0, 2),
    xouttext("abgerundete Ausgabe", 100, 250, 12, 9, 0, 3),
    xouttext("erweiterte Ausgabe", 100, 300, 12, 9, 0, 4),
};

// Page 10, the call syntax: the eight labels first, then the eight syntax lines, each 15
// pixels below its label and 40 further right.
constexpr Item kSyntax[] = {
    outtext("Der Aufruf der Routinen ist denkbar einfach:", 180, 10, 4, 12, 0),
    outtext("Zum Laden des Vektorzeichensatzes:", 100, 90, 4, 7, 0),
    outtext("Zur normalen Ausgabe:", 100, 130, 4, 7, 0),
    outtext("Zur kreisf\x94rmigen Ausgabe:", 100, 170, 4, 7, 0),
    outtext("Zur wellenf\x94rmigen Ausgabe:", 100, 210, 4, 7, 0),
    outtext("Zur fetten Ausgabe:", 100, 250, 4, 7, 0),
    outtext("Zur schattierten Ausgabe:", 100, 290, 4, 7, 0),
    outtext("Zur abgerundeten Ausgabe:", 100, 330, 4, 7, 0),
    outtext("Zur erweiterten Ausgabe:", 100, 370, 4, 7, 0),
    outtext("LOADFONT 'Vektorzeichensatzdatei'", 140, 105, 4, 11, 0),
    outtext("OUTTEXT 'Text', X-Koordinate, Y-Koordinate, Gr\x94\xE1"
            "e, Farbe, Winkel",
            140, 145, 4, 11, 0),
    outtext("CIRCTEXT 'Text', X-Koordinate, Y-Koordinate, Gr\x94\xE1"
            "e, Farbe",
            140, 185, 4, 11, 0),
    outtext("SINTEXT 'Text', X-Koordinate, Y-Koordinate, Gr\x94\xE1"
            "e, Farbe, H\x94he, Breite",
            140, 225, 4, 11, 0),
    outtext("XOUTTEXT 'Text', X-Koordinate, Y-Koordinate, Gr\x94\xE1"
            "e, Farbe, Winkel, 1",
            140, 265, 4, 11, 0),
    outtext("XOUTTEXT 'Text', X-Koordinate, Y-Koordinate, Gr\x94\xE1"
            "e, Farbe, Winkel, 2",
            140, 305, 4, 11, 0),
    outtext("XOUTTEXT 'Text', X-Koordinate, Y-Koordinate, Gr\x94\xE1"
            "e, Farbe, Winkel, 3",
            140, 345, 4, 11, 0),
    outtext("XOUTTEXT 'Text', X-Koordinate, Y-Koordinate, Gr\x94\xE1"
            "e, Farbe, Winkel, 4",
            140, 385, 4, 11, 0),
    outtext("Wenn statt den Koordinaten der Wert -1 \x81"
            "bergeben wird, wird"
            " an der Position weitergezeichnet,",
            50, 424, 4, 2, 0),
    outtext("an der die letzte Grafikausgabe stattgefunden hat.", 50, 440, 4, 2, 0),
};

// Page 11, the viewport. Items 6 and 7 are relative to the viewport's corner (160,130); the
// x of -10 is an ordinary coordinate, left of the viewport.
constexpr Item kViewport[] = {
    outtext("Weil die Routinen in Basic geschrieben sind, arbeiten sie "
            "problemlos mit anderen Befehlen zusammen:",
            10, 10, 4, 12, 0),
    outtext("z.B. mit dem VIEW-Befehl. :", 100, 100, 4, 2, 0),
    outtext("<-- Fenster, da\xE1 mit dem VIEW-Befehl", 400, 200, 4, 7, 0),
    outtext("    definiert worden ist.", 400, 216, 4, 7, 0),
    {R::View, {}, {160, 130, 390, 360, 0, 11}},
    outtext("Dies ist ein Beispieltext...", -10, 180, 8, 9, 45),
    sintext("...noch ein Beispieltext", 10, 210, 8, 9, 5, 40),
    {R::ViewOff, {}, {}},
};

// Each closing step prepares the screen for the page after it, so rows cannot be moved freely.
// "outline" closes with NewPage13 because "small" is laid out for 320x200, and ReloadStandard then
// returns to mode 12. "curves" blanks only from y = 50 down, which keeps its header at y = 10 for
// "effects", a table without a header of its own. A page put between those two would take over
// that header or lose it.
constexpr Page kPages[] = {
    {"title", kTitle, Closing::NewPage12},
    {"sizes", kSizes, Closing::NewPage12},
    {"angles", kAngles, Closing::NewPage12},
    {"fonts", kFonts, Closing::NewPage12},
    {"outline", kOutlineWays, Closing::NewPage13},
    {"small", kSmallFont, Closing::ReloadStandard},
    {"character set", kCharacterSet, Closing::NewPage12},
    {"curves", kCurves, Closing::BlankBelowHeader},
    {"effects", kEffects, Closing::NewPage12},
    {"syntax", kSyntax, Closing::NewPage12},
    {"viewport", kViewport, Closing::NewPage12},
};

}  // namespace

// The view refers to constant tables with static storage, so it stays valid for the whole run and
// the caller owns nothing.
std::span<const Page> pages() {
  // The span takes its length from the array, eleven now, so a new row needs no count here.
  // kKeyWaits in demo.h is a separate number, one wait for each page plus one for the closing
  // animation, and has to grow with the table.
  return kPages;
}

}  // namespace vecfont::demo
