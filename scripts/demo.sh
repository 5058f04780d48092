#!/usr/bin/env bash
# Runs the demonstration: in a window where a display exists, else headless with every page
# saved as a picture under BUILD/pages/ and an overview sheet of all of them.
#   demo.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/.." && pwd)
demo=$build/bin/vecfont-demo
if [ ! -x "$demo" ]; then
  echo "The demonstration program is not there yet; everything else is built in $build/."
  exit 0
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "The demonstration in a window: any key turns the page, Escape ends it."
  echo "Alt+Enter: full screen; F12: the screen as vecfont-NN.png in this folder."
  status=0
  "$demo" --display window --fonts "$root/fonts" || status=$?
  # 2: no window could be opened after all; show the pages as pictures instead.
  [ "$status" -ne 2 ] && exit "$status"
  echo "No window could be opened; running headless instead."
fi

pages=$build/pages
rm -rf "$pages"
status=0
"$demo" --display headless --fonts "$root/fonts" --snapshots "$pages" \
  --overview "$pages/overview.png" || status=$?
count=$(find "$pages" -maxdepth 1 -name '[0-9][0-9].png' | wc -l)
echo "No display: the demonstration ran headless (exit code $status), every key wait answered"
echo "with a space. $count pages (text screens also as .txt), and the screen after the end:"
echo "  $pages/01.png ... $pages/$(printf '%02d' "$count").png, $pages/end.png"
echo "All pages at a glance:"
echo "  $pages/overview.png"
exit "$status"
