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
# The Hershey import, on its own corpus.
imp="$build/bin/fuzz_import"
if [ -x "$imp" ]; then
  mkdir -p "$build/fuzz-corpus-import"
  "$imp" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$build/fuzz-corpus-import" "$(dirname "$0")/../fuzz/seeds/import" 2>&1 | tail -n 12
fi
