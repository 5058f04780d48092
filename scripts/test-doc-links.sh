#!/usr/bin/env bash
# Every relative link and picture of the README, the pages in docs/ and the fonts' page leads
# to a file of the tree (a "#part" after it is not followed), so that moving a page or a
# picture cannot leave a reader at a dead end.
#   scripts/test-doc-links.sh [source folder]
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"
broken=0
for page in README.md docs/*.md fonts/README.md; do
  [ -f "$page" ] || continue
  dir=$(dirname "$page")
  # The targets of [text](target) and ![alt](target), outside code.
  while IFS= read -r target; do
    case "$target" in
      http://* | https://* | mailto:* | '#'*) continue ;;
    esac
    path=${target%%#*}
    if [ ! -e "$dir/$path" ]; then
      echo "$page: no $path"
      broken=1
    fi
  done < <(sed '/^```/,/^```/d' "$page" | sed 's/`[^`]*`//g' |
    grep -o '\]([^) ]*)' | sed 's/^](//; s/)$//')
done
[ $broken = 0 ] || { echo "FAIL: links above lead nowhere"; exit 1; }
echo "every link of the documentation leads to a file"
