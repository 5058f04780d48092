#!/usr/bin/env bash
# Makes the demonstration's golden pictures anew: tests/golden/01.png ... 12.png, the screen at
# each key wait of a full headless run with the fonts of fonts/ (eleven pages, then the closing
# animation's last wait; every key a space). Look at every picture before committing them.
#   scripts/regen-goldens.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target vecfont-demo
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
"$build/bin/vecfont-demo" --display headless --keys "            " --fonts "$root/fonts" \
  --snapshots "$shots"
mkdir -p "$root/tests/golden"
rm -f "$root"/tests/golden/[0-9][0-9].png
for n in $(seq -w 1 12); do
  cp "$shots/$n.png" "$root/tests/golden/$n.png"
done
echo "tests/golden/01.png ... 12.png written; look at them before committing (git diff --stat)."
