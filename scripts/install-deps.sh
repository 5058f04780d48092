#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running vecfont need, when they are
# missing. Idempotent: with everything present it changes nothing and asks no package server.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  libpng-dev libsdl2-dev libcairo2-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils x11-apps openbox
  libplot-dev
  librsvg2-bin libxml2-utils poppler-utils
  help2man dpkg-dev fakeroot file hyperfine
  emscripten node-acorn chromium
  hershey-fonts-data librecad-data
)

here=$(cd "$(dirname "$0")/.." && pwd)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# npm comes with Debian's nodejs as a package of its own, with other builds of Node.js inside.
command -v npm >/dev/null 2>&1 || missing+=(npm)

# The browser tests drive the installed Chromium with a pinned playwright-core in the build.
# Without the npm registry everything else still builds and runs; the browser test tries again.
web_test_deps() {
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
