#!/usr/bin/env bash
# The browser pages' speed against the native program: scripts/web-bench.sh BUILD_DIR
# Needs emscripten and Chromium; says so and does nothing without them.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$1
if ! command -v emcc >/dev/null || ! command -v chromium >/dev/null; then
  echo "== web == skipped: emcc or chromium is not installed"
  exit 0
fi
bash "$here/scripts/web-build.sh" "$build/web" 2 >/dev/null
bash "$here/scripts/web-test-deps.sh" "$build/web-test"
VECFONT_CHROMIUM=$(command -v chromium) node "$here/scripts/web-bench.mjs" "$here" "$build" \
  "$build/web-test/node_modules"
