#!/usr/bin/env bash
# Writes fonts/hershey/NAME.glyphs from every .jhf file of Debian's hershey-fonts-data, each in
# the file's own units with its glyphs keyed by the characters they show (vecfont import
# --exact). Run it after a change to the importer; tests/hershey_test.cpp fails while the
# checked-in files differ from what this makes.
#   scripts/import-hershey.sh [VECFONT [JHF_FOLDER]]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
vecfont=${1:-$here/build/bin/vecfont}
jhf=${2:-/usr/share/hershey-fonts}
out=$here/fonts/hershey
shopt -s nullglob
files=("$jhf"/*.jhf)
if [ ${#files[@]} -eq 0 ]; then
  echo "import-hershey: no .jhf files in $jhf (install hershey-fonts-data)" >&2
  exit 1
fi
mkdir -p "$out"
for f in "${files[@]}"; do
  name=$(basename "$f" .jhf)
  "$vecfont" import --exact "$f" -o "$out/$name.glyphs" >/dev/null
done
echo "import-hershey: ${#files[@]} fonts in $out"
