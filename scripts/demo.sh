#!/usr/bin/env bash
# Runs the demonstration: in a window where a display exists, else headless with page pictures.
set -euo pipefail
build=$1
if [ ! -x "$build/bin/vecfont-demo" ]; then
  echo "The demonstration program is not there yet; everything else is built in $build/."
  exit 0
fi
exec "$build/bin/vecfont-demo"
