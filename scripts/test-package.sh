#!/usr/bin/env bash
# Builds the Debian packages of a build folder (vecfont and libvecfont-dev) into a temporary
# folder and holds them to Debian's standards: lintian finds no error or warning, nor any of
# the tags the packaging answers for (link-time-optimisation objects, unstripped archives,
# missing hardening); every installed file is in one of the two; the control data names what
# the files need. Then it unpacks them with dpkg-deb -x (no installation, no root) and runs
# the unpacked programs, which must find the fonts unpacked beside them, and compiles a
# program against the unpacked library through pkg-config.
#   scripts/test-package.sh <build folder>
set -euo pipefail

build=$(cd "${1:?usage: test-package.sh <build folder>}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps lintian pkg-config; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack could not build the packages"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb=$work/package/vecfont_${version}_${arch}.deb
dev=$work/package/libvecfont-dev_${version}_${arch}.deb
for file in "$deb" "$dev"; do
  [ -f "$file" ] || { ls "$work/package"; fail "no $(basename "$file")"; }
done
extra=$(find "$work/package" -maxdepth 1 -name '*.deb' ! -name "$(basename "$deb")" \
  ! -name "$(basename "$dev")")
[ -z "$extra" ] || fail "packages of files that belong to no component: $extra"

# lintian, pedantic. Errors and warnings fail; so do the tags of lower levels that say the
# build or the packaging does not do what it sets out to. Other notes are shown.
lintian --pedantic --display-info --display-experimental --tag-display-limit 0 \
  "$deb" "$dev" >"$work/lintian.log" 2>&1 || true
grep -v 'running with root privileges' "$work/lintian.log" >"$work/tags" || true
own='static-link-time-optimization|unstripped|hardening-|binary-has-unneeded-section'
own+='|extra-license-file|no-copyright|copyright|changelog|description|pkg-config|mail'
if grep -E "^[EW]: |^[IPX]: [^ ]+ (${own})" "$work/tags" >"$work/faults"; then
  cat "$work/faults"
  fail "lintian found the faults above"
fi
[ -s "$work/tags" ] && { echo "lintian notes:"; cat "$work/tags"; }

# The control data: the shared libraries the programs link, found by dpkg-shlibdeps; the
# development package needs the programs' package (its fonts) and the -dev package of every
# module vecfont.pc requires.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libpng16-16 libcairo2; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
grep -q libsdl2 <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "SDL2 is not recommended"
dev_depends=$(dpkg-deb -f "$dev" Depends)
grep -qF "vecfont (= $version)" <<<"$dev_depends" ||
  fail "libvecfont-dev does not depend on vecfont $version: $dev_depends"

root=$work/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$dev" "$root"
pc=$root/usr/$libdir/pkgconfig/vecfont.pc
[ -f "$pc" ] || fail "no /usr/$libdir/pkgconfig/vecfont.pc"
[[ $libdir == lib/*-linux-* ]] || fail "the libraries are not in the multiarch folder: $libdir"
grep -qx 'prefix=/usr' "$pc" || fail "vecfont.pc does not name its prefix /usr: $(head -1 "$pc")"
requires=$(sed -n 's/^Requires[.a-z]*: *//p' "$pc" | tr ',' ' ' | sed 's/[<>=!]\+ *[^ ]*//g')
for module in $requires; do
  modulepc=$(pkg-config --path "$module" 2>/dev/null) ||
    fail "vecfont.pc requires $module, which pkg-config does not know here"
  owner=$(dpkg -S "$modulepc" 2>/dev/null | cut -d: -f1) ||
    fail "no Debian package holds $modulepc"
  grep -qw -- "$owner" <<<"$dev_depends" ||
    fail "vecfont.pc requires $module ($owner), which libvecfont-dev does not depend on: $dev_depends"
done

# Every file an install makes is in exactly one package.
DESTDIR=$work/installed cmake --install "$build" --prefix /usr >/dev/null
(cd "$work/installed" && find . ! -type d | sort) >"$work/installed.list"
for file in "$deb" "$dev"; do dpkg-deb -c "$file"; done | awk '$1 !~ /^d/ {print $6}' |
  sort >"$work/packaged.list"
missing=$(comm -23 "$work/installed.list" "$work/packaged.list")
[ -z "$missing" ] || fail "installed but in no package: $missing"
twice=$(uniq -d "$work/packaged.list")
[ -z "$twice" ] || fail "in both packages: $twice"

for file in usr/bin/vecfont usr/bin/vecfont-demo usr/share/man/man1/vecfont.1.gz \
  usr/share/man/man6/vecfont-demo.6.gz usr/share/vecfont/fonts/ASCII.VEC \
  usr/share/doc/vecfont/copyright usr/share/doc/vecfont/changelog.gz \
  usr/share/doc/vecfont/README.md usr/share/doc/vecfont/fonts/README.md \
  usr/share/doc/libvecfont-dev/copyright usr/share/doc/libvecfont-dev/changelog.gz \
  usr/include/vecfont/vecfont.h "usr/$libdir/libvecfont_services.a" \
  "usr/$libdir/cmake/vecfont/vecfont-config.cmake"; do
  [ -e "$root/$file" ] || fail "the packages lack /$file"
done
zcat "$root/usr/share/doc/vecfont/changelog.gz" | head -1 | grep -qF "vecfont ($version)" ||
  fail "the changelog does not begin with version $version"
cmp -s "$root/usr/share/doc/vecfont/copyright" "$source_dir/debian/copyright" ||
  fail "the installed copyright file is not debian/copyright"
zcat "$root/usr/share/man/man1/vecfont.1.gz" >"$work/vecfont.1"
grep -q 'Exit codes' "$work/vecfont.1" || fail "the manual page vecfont(1) is not the tool's --help"
# The page has a section for every command the tool lists.
commands=$("$root/usr/bin/vecfont" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z0-9-]*\) .*/\1/p')
[ -n "$commands" ] || fail "vecfont --help lists no commands"
for command in $commands; do
  grep -qx ".SS \"vecfont $command\"" "$work/vecfont.1" ||
    fail "the manual page vecfont(1) has no section for vecfont $command"
done
for archive in "$root/usr/$libdir"/libvecfont_*.a; do
  ! objdump -h "$archive" | grep -q '\.gnu\.lto_\|\.debug_' ||
    fail "$(basename "$archive") still holds link-time-optimisation or debugging sections"
done

# A program built against the unpacked library, as a cross build sees it: pkg-config puts the
# system root before the prefix the file names.
flags=$(PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_PATH=$root/usr/$libdir/pkgconfig \
  pkg-config --cflags --libs vecfont)
grep -qF -- "-I$root/usr/include" <<<"$flags" && grep -qF -- "-L$root/usr/$libdir" <<<"$flags" ||
  fail "pkg-config with the unpacked root as system root: $flags"
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
# shellcheck disable=SC2086
"$cxx" -o "$work/hello" "$source_dir/examples/hello.cpp" \
  -DVECFONT_FONT_DIR="\"$root/usr/share/vecfont/fonts\"" $flags ||
  fail "examples/hello.cpp does not build against the unpacked library"

# vecfont.pc names every library the archives need: a program that takes in every object of
# them links with nothing but what pkg-config gives.
echo 'int main() {}' >"$work/empty.cpp"
# shellcheck disable=SC2086
"$cxx" -o "$work/whole" "$work/empty.cpp" -Wl,--whole-archive "$root/usr/$libdir"/libvecfont_*.a \
  -Wl,--no-whole-archive $flags 2>"$work/whole.log" ||
  { head -20 "$work/whole.log"; fail "the archives need libraries that vecfont.pc does not name"; }

# Run from an empty folder elsewhere, so that nothing but the packages is near.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
"$work/hello" hello.png >/dev/null || fail "examples/hello.cpp built against the packages fails"
[ -s hello.png ] || fail "examples/hello.cpp wrote no picture"
[ "$("$root/usr/bin/vecfont" --version)" = "vecfont $version" ] || fail "vecfont --version"
[ "$("$root/usr/bin/vecfont-demo" --version)" = "vecfont-demo $version" ] ||
  fail "vecfont-demo --version"
"$root/usr/bin/vecfont" render --help | grep -qF "$root/usr/share/vecfont/fonts/ASCII.VEC" ||
  fail "the unpacked vecfont render does not default to the unpacked font"
out=$("$root/usr/bin/vecfont" render outtext Hi 10 20 4 15 0 -o hi.png)
grep -q '^args 10 20 4 15 0$' <<<"$out" || fail "vecfont render: $out"
[ -s hi.png ] || fail "vecfont render wrote no picture"
# Set in exact geometry, drawn by the Cairo the package depends on.
for format in png pdf svg; do
  "$root/usr/bin/vecfont" text --font outline -o "text.$format" "Hi" ||
    fail "the unpacked vecfont text could not write .$format"
  [ -s "text.$format" ] || fail "the unpacked vecfont text wrote no .$format"
done

"$root/usr/bin/vecfont-demo" --display headless --snapshots pages >demo.log 2>&1 ||
  { cat demo.log; fail "the unpacked headless demonstration failed"; }
[ -f pages/12.png ] || fail "the unpacked demonstration did not run to its end"
# The fonts it read are the unpacked ones: without one of them the run stops at its report.
rm "$root/usr/share/vecfont/fonts/SMALL.VEC"
rc=0
"$root/usr/bin/vecfont-demo" --display headless >demo.log 2>&1 || rc=$?
[ $rc = 1 ] || { cat demo.log; fail "without the unpacked SMALL.VEC: exit $rc, expected 1"; }
echo "packages pass lintian and work unpacked: $(basename "$deb") $(basename "$dev")"
