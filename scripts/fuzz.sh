#!/usr/bin/env bash
# Runs a fuzz target for the given number of seconds:
#   scripts/fuzz.sh BUILD_DIR SECONDS [TARGET]
# TARGET fuzz_draw (the default), fuzz_readfont or fuzz_compile; seeds from fuzz/seeds,
# fuzz/seeds-readfont or the shipped fonts and their sources.
set -euo pipefail
build=$1; seconds=$2; target=${3:-fuzz_draw}
bin="$build/bin/$target"
if [ ! -x "$bin" ]; then echo "fuzz: $bin not built yet, skipped"; exit 0; fi
seeds="$(dirname "$0")/../fuzz/seeds"
maxlen=512
if [ "$target" = fuzz_readfont ]; then seeds="$seeds-readfont"; maxlen=8192; fi
if [ "$target" = fuzz_compile ]; then seeds="$(dirname "$0")/../fonts"; maxlen=16384; fi
corpus="$build/fuzz-corpus-${target#fuzz_}"
[ "$target" = fuzz_draw ] && corpus="$build/fuzz-corpus"
mkdir -p "$corpus"
"$bin" -max_total_time="$seconds" -max_len="$maxlen" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus" "$seeds" 2>&1 | tail -n 12
