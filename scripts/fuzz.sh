#!/usr/bin/env bash
# Runs every libFuzzer target that fuzz/CMakeLists.txt lists, one after another:
#   scripts/fuzz.sh BUILD_DIR --total SECONDS   the seconds shared out among the targets
#   scripts/fuzz.sh BUILD_DIR --each SECONDS    each target for that long
# A target's corpus is BUILD_DIR/fuzz-corpus/NAME, seeded from fuzz/seeds/NAME (without the
# fuzz_ prefix) and the folders its line names. A crash, a leak, a sanitizer report or a slow
# input ends the run with a failure.
set -euo pipefail
build=$1; how=$2; seconds=$3
root="$(cd "$(dirname "$0")/.." && pwd)"
list="$build/fuzz-targets.txt"
if [ ! -f "$list" ]; then echo "fuzz: $list not made yet (make build-fuzz), skipped"; exit 0; fi
mapfile -t targets < <(grep -v '^[[:space:]]*$' "$list")
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets listed"; exit 0; }
case "$how" in
  --total) each=$(( seconds / ${#targets[@]} )); [ "$each" -ge 5 ] || each=5 ;;
  --each) each=$seconds ;;
  *) echo "fuzz.sh: the second argument is --total or --each, not '$how'" >&2; exit 2 ;;
esac
for line in "${targets[@]}"; do
  read -r name max_len folders <<<"$line"
  bin="$build/bin/$name"
  if [ ! -x "$bin" ]; then echo "fuzz: $bin not built yet, skipped"; continue; fi
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$root/fuzz/seeds/${name#fuzz_}" ] && seeds+=("$root/fuzz/seeds/${name#fuzz_}")
  for folder in $folders; do seeds+=("$root/$folder"); done
  echo "-- $name, $each s --"
  "$bin" -max_total_time="$each" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus" "${seeds[@]}" 2>&1 | tail -n 12
done
