#!/usr/bin/env bash
# The browser pages in Chromium: tests/web_test.sh SOURCE_DIR BUILD_DIR
# Builds the pages into BUILD_DIR/web and runs tests/web_test.mjs with Playwright. Skipped
# (exit 77) where emscripten or Chromium is not installed.
set -euo pipefail
source_dir=$1
build_dir=$2
command -v emcc >/dev/null || { echo "emcc not installed: skipped"; exit 77; }
chromium=${VECFONT_CHROMIUM:-$(command -v chromium || true)}
[ -n "$chromium" ] || { echo "chromium not installed: skipped"; exit 77; }
export VECFONT_CHROMIUM=$chromium
bash "$source_dir/scripts/web-build.sh" "$build_dir/web" 4 >/dev/null
bash "$source_dir/scripts/web-test-deps.sh" "$build_dir/web-test"
exec node "$source_dir/tests/web_test.mjs" "$source_dir" "$build_dir" "$build_dir/web" \
  "$build_dir/web-test/node_modules"
