#!/usr/bin/env bash
# Installs a build of vecfont into a temporary prefix and builds examples/ out of tree against
# it, once through find_package(vecfont) and once through pkg-config; then runs the programs
# (the modern-API ones against the installed fonts) and the installed `vecfont render` and
# `vecfont text` with the installed fonts.
#   scripts/test-install.sh <build folder>
set -euo pipefail

build=$(cd "${1:?usage: test-install.sh <build folder>}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

# A sanitizer build installs instrumented libraries; programs linking them need the same flags.
flags=""
if grep -q '^VECFONT_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  flags="-fsanitize=address,undefined"
fi
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")

echo "== find_package(vecfont) =="
cmake -S "$source_dir/examples" -B "$work/examples" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  >/dev/null
cmake --build "$work/examples" >/dev/null

echo "== pkg-config vecfont =="
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
[ "$(pkg-config --variable=prefix vecfont)" = "$prefix" ] ||
  { echo "vecfont.pc does not name the prefix it was installed under"; exit 1; }
fontdir=$(pkg-config --variable=fontdir vecfont)
# shellcheck disable=SC2046
"$cxx" $flags -o "$work/hello-pc" "$source_dir/examples/hello.cpp" \
  -DVECFONT_FONT_DIR="\"$fontdir\"" $(pkg-config --cflags --libs vecfont)

if [ ! -f "$source_dir/fonts/ASCII.VEC" ]; then
  echo "no fonts/ASCII.VEC in the source tree yet: built and linked, not run"
  exit 0
fi

echo "== running against the installed fonts =="
cd "$work"
for program in "$work/examples/hello" "$work/hello-pc"; do
  rm -f hello.png
  "$program" hello.png >/dev/null
  [ "$(head -c 8 hello.png | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
    { echo "$program wrote no PNG"; exit 1; }
done
# The installed tool finds the installed standard font by itself.
"$prefix/bin/vecfont" render --help | grep -qF "$prefix/share/vecfont/fonts/ASCII.VEC" ||
  { echo "vecfont render does not default to the installed font"; exit 1; }
out=$("$prefix/bin/vecfont" render outtext "Hi" 10 20 4 15 0)
grep -q '^args 10 20 4 15 0$' <<<"$out" || { echo "vecfont render: $out"; exit 1; }
# The modern API: readFont, a canvas, RGBA and PNG out, the fonts found through
# VECFONT_FONT_DIR pointing at the installed ones.
rm -f canvas.png
VECFONT_FONT_DIR=$prefix/share/vecfont/fonts "$work/examples/canvas" canvas.png >/dev/null
[ "$(head -c 8 canvas.png | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
  { echo "examples/canvas wrote no PNG"; exit 1; }
VECFONT_FONT_DIR=$prefix/share/vecfont/fonts "$work/examples/rgba" | grep -q '#' ||
  { echo "examples/rgba showed no ink"; exit 1; }
# Typesetting: the paragraph as SVG, PNG and PDF.
rm -f typeset.svg typeset.png typeset.pdf
VECFONT_FONT_DIR=$prefix/share/vecfont/fonts "$work/examples/typeset" >/dev/null ||
  { echo "examples/typeset failed"; exit 1; }
grep -q 'viewBox="0 0 86' typeset.svg && [ -s typeset.png ] && [ -s typeset.pdf ] ||
  { echo "examples/typeset wrote no SVG, PNG and PDF"; exit 1; }
# The installed tool looks font names up among the installed fonts.
"$prefix/bin/vecfont" text --font outline -o text.png "Hi" ||
  { echo "vecfont text failed with the installed fonts"; exit 1; }
[ "$(head -c 8 text.png | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
  { echo "vecfont text wrote no PNG"; exit 1; }
# The Hershey fonts go with the acknowledgement their licence asks for.
[ -f "$prefix/share/vecfont/fonts/FUTURAL.VEC" ] &&
  grep -q "Dr. A. V. Hershey" "$prefix/share/doc/vecfont/HERSHEY.txt" ||
  { echo "the Hershey fonts or their acknowledgement are not installed"; exit 1; }
echo "installed package works"
