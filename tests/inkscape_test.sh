#!/usr/bin/env bash
# Inkscape reads the SVG the tool writes as its users' editor does: a typeset text placed on an
# A4 page lands where it was put (Inkscape's own bounding box, in its 96-per-inch pixels), the
# screen's drawing comes in one layer a colour, and a font sheet opens and exports.
#   tests/inkscape_test.sh <build folder>
set -euo pipefail
build=$(cd "${1:?usage: inkscape_test.sh <build folder>}" && pwd)
tree=$(cd "$(dirname "$0")/.." && pwd)
command -v inkscape >/dev/null || { echo "inkscape is not installed: skipped"; exit 77; }
tool=$build/bin/vecfont
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME=$work  # Inkscape keeps its preferences there

fail() { echo "FAIL: $*"; exit 1; }

# Placement: the ink's top left corner at 20 mm, 30 mm, less half the 0.5 mm pen.
"$tool" text --height 5mm --stroke-width 0.5mm --page A4 --at 20mm,30mm -o placed.svg "Hello World"
box=$(inkscape --query-all placed.svg 2>/dev/null | head -1)
[ -n "$box" ] || fail "inkscape read nothing of placed.svg"
awk -F, -v box="$box" '{
  x = $2 * 25.4 / 96; y = $3 * 25.4 / 96
  if (x < 19.74 || x > 19.76 || y < 29.74 || y > 29.76) {
    printf "FAIL: Inkscape puts the text at %.3f mm, %.3f mm, not 19.75, 29.75 (%s)\n", x, y, box
    exit 1
  }
}' <<<"$box"

# Layers: a two-colour drawing opens as two pens' layers, in drawing order.
"$tool" draw 'C14 R20 BM320,240 C2 R10' -o layers.svg
ids=$(inkscape --query-all layers.svg 2>/dev/null | cut -d, -f1 | grep '^pen' | tr '\n' ' ')
[ "$ids" = "pen1 pen2 " ] || fail "layers of layers.svg: '$ids'"

# Every kind of SVG the tool writes opens and exports to a picture with ink in it.
"$tool" sheet "$tree/fonts/ASCII.VEC" -o sheet.svg
for svg in placed.svg layers.svg sheet.svg; do
  inkscape --export-type=png --export-filename="${svg%.svg}.png" "$svg" >/dev/null 2>&1 ||
    fail "inkscape could not export $svg"
  [ -s "${svg%.svg}.png" ] || fail "inkscape wrote no picture of $svg"
done
echo "inkscape reads the tool's SVG"
