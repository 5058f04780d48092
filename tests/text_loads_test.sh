#!/usr/bin/env bash
# `vecfont text` loads the libraries a format needs and no others: the program links none of
# libpng, Cairo or AGG; an SVG or G-code label loads neither libpng nor Cairo, a PNG label
# libpng but not Cairo (AGG is linked in), a PDF label Cairo.
#   tests/text_loads_test.sh <build folder>
set -euo pipefail
tool=$(cd "${1:?usage: text_loads_test.sh <build folder>}" && pwd)/bin/vecfont
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*"; exit 1; }

! readelf -d "$tool" | grep -Eqi 'NEEDED.*(png|cairo|agg)' ||
  fail "vecfont links what only pictures need: $(readelf -d "$tool" | grep NEEDED)"
# The shared objects a label of each format loads, one a line.
loads() {
  LD_DEBUG=files "$tool" text --font futural -o "$1" "Hello" 2>&1 >/dev/null |
    sed -n 's/.*file=\([^ ]*\).*/\1/p' | sort -u
  [ -s "$1" ] || fail "no $1 written"
}
for file in x.svg x.gcode; do
  got=$(loads "$file")
  ! grep -Eqi 'png|cairo' <<<"$got" || fail "a label as $file loads: $got"
done
got=$(loads x.png)
grep -qi 'libpng' <<<"$got" || fail "a PNG label does not load libpng: $got"
! grep -qi 'cairo' <<<"$got" || fail "a PNG label loads Cairo: $got"
got=$(loads x.pdf)
grep -qi 'libcairo' <<<"$got" || fail "a PDF label does not load Cairo: $got"
echo "each format loads what it needs"
