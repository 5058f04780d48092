#!/usr/bin/env bash
# Runs the DRAW fuzz target for the given number of seconds: scripts/fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
build=$1; seconds=$2
bin="$build/bin/fuzz_draw"
if [ ! -x "$bin" ]; then echo "fuzz: $bin not built yet, skipped"; exit 0; fi
corpus="$build/fuzz-corpus"
mkdir -p "$corpus"
"$bin" -max_total_time="$seconds" -max_len=512 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus" "$(dirname "$0")/../fuzz/seeds" 2>&1 | tail -n 12
# The font source compiler, seeded from the shipped sources, for half as long.
bin="$build/bin/fuzz_compile"
if [ -x "$bin" ]; then
  mkdir -p "$build/fuzz-corpus-compile"
  "$bin" -max_total_time="$((seconds / 2))" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$build/fuzz-corpus-compile" "$(dirname "$0")/../fonts" 2>&1 | tail -n 12
fi
