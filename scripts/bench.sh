#!/usr/bin/env bash
# Runs every benchmark binary of a build: scripts/bench.sh BUILD_DIR
set -euo pipefail
build=$1
found=0
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b") =="
  "$b"
done
[ $found -eq 1 ] || echo "no benchmarks built yet"
bash "$(dirname "$0")/bench-startup.sh" "$build" "$build/bench/results.txt"
