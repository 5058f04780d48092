#!/usr/bin/env bash
# Installs the browser driver of the web tests, the npm package playwright-core at a fixed
# version, into a folder of the build: scripts/web-test-deps.sh DIR. It drives the installed
# Chromium and downloads no browser of its own. Does nothing when that version is there.
set -euo pipefail
version=1.66.1
dir=$1
installed=$(node -p "require(require('path').resolve(process.argv[1], 'node_modules/playwright-core/package.json')).version" "$dir" 2>/dev/null || true)
[ "$installed" = "$version" ] && exit 0
mkdir -p "$dir"
echo "web: installing playwright-core@$version into $dir"
npm install --prefix "$dir" --no-audit --no-fund --no-package-lock --ignore-scripts \
  "playwright-core@$version" >/dev/null
