#!/usr/bin/env bash
# Builds the Debian package of a build folder into a temporary folder, unpacks it there with
# dpkg-deb -x (no installation, no root) and runs the unpacked programs: the tool and the
# headless demonstration must find the fonts unpacked beside them.
#   scripts/test-package.sh <build folder>
set -euo pipefail

build=$(cd "${1:?usage: test-package.sh <build folder>}" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack could not build the package"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$work/package/vecfont_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$work/package"; fail "no $(basename "$deb")"; }

# The control data: the shared libraries the programs link, found by dpkg-shlibdeps.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libpng16-16; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
grep -q libsdl2 <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "SDL2 is not recommended"

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/vecfont usr/bin/vecfont-demo usr/share/doc/vecfont/LICENSE \
  usr/share/doc/vecfont/README.md usr/share/man/man1/vecfont.1.gz \
  usr/share/man/man6/vecfont-demo.6.gz usr/share/vecfont/fonts/ASCII.VEC \
  usr/include/vecfont/vecfont.h usr/lib/pkgconfig/vecfont.pc; do
  [ -e "$root/$file" ] || fail "the package lacks /$file"
done
zcat "$root/usr/share/man/man1/vecfont.1.gz" | grep -q 'Exit codes' ||
  fail "the manual page vecfont(1) is not the tool's --help"

# Run from an empty folder elsewhere, so that nothing but the package is near.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
[ "$("$root/usr/bin/vecfont" --version)" = "vecfont $version" ] || fail "vecfont --version"
[ "$("$root/usr/bin/vecfont-demo" --version)" = "vecfont-demo $version" ] ||
  fail "vecfont-demo --version"
"$root/usr/bin/vecfont" render --help | grep -qF "$root/usr/share/vecfont/fonts/ASCII.VEC" ||
  fail "the unpacked vecfont render does not default to the unpacked font"
out=$("$root/usr/bin/vecfont" render outtext Hi 10 20 4 15 0 -o hi.png)
grep -q '^args 10 20 4 15 0$' <<<"$out" || fail "vecfont render: $out"
[ -s hi.png ] || fail "vecfont render wrote no picture"

"$root/usr/bin/vecfont-demo" --display headless --snapshots pages >demo.log 2>&1 ||
  { cat demo.log; fail "the unpacked headless demonstration failed"; }
[ -f pages/12.png ] || fail "the unpacked demonstration did not run to its end"
# The fonts it read are the unpacked ones: without one of them the run stops at its report.
rm "$root/usr/share/vecfont/fonts/SMALL.VEC"
rc=0
"$root/usr/bin/vecfont-demo" --display headless >demo.log 2>&1 || rc=$?
[ $rc = 1 ] || { cat demo.log; fail "without the unpacked SMALL.VEC: exit $rc, expected 1"; }
echo "package works unpacked: $(basename "$deb")"
