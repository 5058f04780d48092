#!/usr/bin/env bash
# Runs every libFuzzer target that fuzz/CMakeLists.txt lists:
#   scripts/fuzz.sh BUILD_DIR --total SECONDS [--jobs N]   the seconds shared out among the targets
#   scripts/fuzz.sh BUILD_DIR --each SECONDS [--jobs N]    each target for that long
# Up to N targets run at once (1 unless told; fewer where the memory is short, each may use
# 2 GiB), each for its own seconds, so that N only shortens the wait. A target's corpus is
# BUILD_DIR/fuzz-corpus/NAME, seeded from fuzz/seeds/NAME (without the fuzz_ prefix) and the
# folders its line names. A crash, a leak, a sanitizer report or a slow input fails the run,
# after every target has had its time; each target's summary is shown in the list's order.
set -euo pipefail
if ! { [ $# -eq 3 ] || { [ $# -eq 5 ] && [ "$4" = --jobs ]; }; }; then
  echo "usage: fuzz.sh BUILD_DIR --total|--each SECONDS [--jobs N]" >&2
  exit 2
fi
build=$1; how=$2; seconds=$3; jobs=${5:-1}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz.sh: --jobs takes a whole number above 0, not '$jobs'" >&2
  exit 2
fi
rss_mb=2048
available_mb=$(awk '/^MemAvailable:/ {print int($2 / 1024)}' /proc/meminfo 2>/dev/null || echo 0)
room=$((available_mb / rss_mb))
[ "$room" -ge 1 ] || room=1
[ "$jobs" -le "$room" ] || jobs=$room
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
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# One target: its output and exit code into logs/INDEX.
fuzz_one() {
  local index=$1 name=$2 max_len=$3 folders=$4
  local bin="$build/bin/$name" corpus="$build/fuzz-corpus/$name" folder seeds=()
  mkdir -p "$corpus"
  [ -d "$root/fuzz/seeds/${name#fuzz_}" ] && seeds+=("$root/fuzz/seeds/${name#fuzz_}")
  for folder in $folders; do seeds+=("$root/$folder"); done
  local code=0
  "$bin" -max_total_time="$each" -max_len="$max_len" -timeout=10 -rss_limit_mb=$rss_mb \
    -print_final_stats=1 "$corpus" "${seeds[@]}" >"$logs/$index.log" 2>&1 || code=$?
  echo "$code" >"$logs/$index.code"
}
[ "$jobs" -eq 1 ] || echo "fuzz: ${#targets[@]} targets, $each s each, $jobs at a time"
running=0
for index in "${!targets[@]}"; do
  read -r name max_len folders <<<"${targets[$index]}"
  [ -x "$build/bin/$name" ] || continue
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  fuzz_one "$index" "$name" "$max_len" "$folders" &
  running=$((running + 1))
done
wait
failed=0
for index in "${!targets[@]}"; do
  read -r name _ <<<"${targets[$index]}"
  if [ ! -f "$logs/$index.code" ]; then
    echo "fuzz: $build/bin/$name not built yet, skipped"
    continue
  fi
  echo "-- $name, $each s --"
  tail -n 12 "$logs/$index.log"
  code=$(cat "$logs/$index.code")
  if [ "$code" != 0 ]; then
    echo "fuzz: $name failed (exit code $code)"
    failed=1
  fi
done
exit $failed
