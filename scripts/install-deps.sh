#!/usr/bin/env bash
# Installs the Debian packages that vecfont needs, when they are missing. Idempotent: with
# everything present it changes nothing and asks no package server.
#   scripts/install-deps.sh demo   what building and running the demonstration needs (make demo)
#   scripts/install-deps.sh        that and what the tests, benchmarks, fuzzing, the browser
#                                  pages and the packages need (make test), with the npm
#                                  package the browser tests drive Chromium with
set -euo pipefail

# Building the library, the tool and the demonstration, and running it (SDL2 for the window,
# AGG for anti-aliased PNG, Cairo for PDF).
demo_packages=(
  cmake ninja-build g++ make pkg-config
  libcli11-dev libpng-dev libsdl2-dev libcairo2-dev libagg-dev
)

# Tests, benchmarks, fuzzing, manual pages, the Debian packages and the browser.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils x11-apps openbox
  libplot-dev
  librsvg2-bin hp2xx libxml2-utils poppler-utils
  help2man dpkg-dev fakeroot file hyperfine lintian
  emscripten node-acorn chromium
  hershey-fonts-data librecad-data inkscape
  libxml2-utils
)

case "${1:-test}" in
  demo) packages=("${demo_packages[@]}") ;;
  test) packages=("${demo_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: install-deps.sh [demo|test]" >&2; exit 2 ;;
esac
set_name=${1:-test}

here=$(cd "$(dirname "$0")/.." && pwd)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# npm comes with Debian's nodejs as a package of its own, with other builds of Node.js inside.
if [ "$set_name" = test ]; then
  command -v npm >/dev/null 2>&1 || missing+=(npm)
fi

# The browser tests drive the installed Chromium with a pinned playwright-core in the build.
# Without the npm registry everything else still builds and runs; the browser test tries again.
web_test_deps() {
  [ "$set_name" = test ] || return 0
  bash "$here/scripts/web-test-deps.sh" "$here/build/web-test" ||
    echo "vecfont: playwright-core could not be installed now (npm registry unreachable?)" >&2
}

if [ ${#missing[@]} -eq 0 ]; then
  web_test_deps
  exit 0
fi

echo "vecfont: installing missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt=(apt-get)
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  apt=(sudo apt-get)
elif command -v sudo >/dev/null 2>&1 && [ -t 0 ]; then
  apt=(sudo apt-get)
else
  echo "vecfont: cannot install packages (not root, no sudo). Please install:" >&2
  echo "  apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
web_test_deps
