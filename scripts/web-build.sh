#!/usr/bin/env bash
# Builds the browser pages: scripts/web-build.sh OUT_DIR [JOBS]
# Compiles the run time, the toolbox, the font kit and the demonstration to WebAssembly with
# emscripten (a configure of web/ of its own beside OUT_DIR), then gathers the static files:
# the pages, their scripts and styles, the module and the shipped fonts.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$1
jobs=${2:-2}
work="$out-build"

command -v emcc >/dev/null || { echo "web: emcc not found (Debian package emscripten)" >&2; exit 1; }
# Debian's emcc runs its JavaScript optimiser with node, which finds Debian's acorn only here.
acorn=$(dpkg -L node-acorn 2>/dev/null | grep -m1 '/acorn$' || true)
[ -n "$acorn" ] && export NODE_PATH="$(dirname "$acorn")${NODE_PATH:+:$NODE_PATH}"

if [ ! -f "$work/build.ninja" ]; then
  if ! log=$(emcmake cmake -S "$here/web" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release 2>&1); then
    echo "$log" >&2
    exit 1
  fi
fi
cmake --build "$work" -j "$jobs"

rm -rf "$out/fonts"
mkdir -p "$out/fonts"
cp "$work/vecfont-wasm.js" "$work/vecfont-wasm.wasm" "$out/"
cp "$here"/web/*.html "$here"/web/*.css "$here"/web/*.js "$out/"
cp "$here"/fonts/*.VEC "$here"/fonts/*.glyphs "$here"/fonts/*.txt "$out/fonts/"
# The list of the shipped fonts, which the pages load: the standard font first.
node -e '
  const names = require("fs").readdirSync(process.argv[1]).sort();
  const fonts = names.filter((n) => n.endsWith(".VEC"));
  fonts.sort((a, b) => (b === "ASCII.VEC") - (a === "ASCII.VEC"));
  const sources = names.filter((n) => n.endsWith(".glyphs"));
  require("fs").writeFileSync(process.argv[1] + "/fonts.json", JSON.stringify({ fonts, sources }) + "\n");
' "$out/fonts"
echo "web: pages in $out"
