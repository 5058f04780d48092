#!/usr/bin/env bash
# Runs every benchmark binary of a build and collects their ratios: scripts/bench.sh BUILD_DIR
# writes BUILD_DIR/bench/results.txt (the date, the machine, the CPU the runs were held on, and
# each binary's "== ratios ==" section). Every binary runs pinned to one CPU (taskset): the
# highest one this process may use, or VECFONT_BENCH_CPU.
set -euo pipefail
build=$1
out="$build/bench"
mkdir -p "$out"
results="$out/results.txt"
cpu=${VECFONT_BENCH_CPU:-$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' | sed 's/.*-//' | sort -n | tail -1)}
pin=(taskset -c "$cpu")
{
  echo "vecfont benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | sed 's/.*: //' || uname -m)"
  echo "pinned to CPU $cpu: $(awk -v c="$cpu" -F': ' '$1 ~ /^processor/ {p = ($2 == c)} p && /^model name/ {m = $2} p && /^cpu MHz/ {f = $2} END {printf "%s, %d MHz", m, f}' /proc/cpuinfo)"
  echo "build: $(grep -m1 '^CMAKE_BUILD_TYPE:' "$build/CMakeCache.txt" 2>/dev/null | cut -d= -f2)," \
    "interprocedural optimisation $(grep -m1 '^VECFONT_IPO:' "$build/CMakeCache.txt" 2>/dev/null | cut -d= -f2 || echo unknown)"
} >"$results"
found=0
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] || continue
  found=1
  name=$(basename "$b")
  echo "== $name =="
  "${pin[@]}" "$b" | tee "$out/$name.log"
  echo >>"$results"
  sed -n '/^== ratios ==$/,$p' "$out/$name.log" | sed '1d' >>"$results"
done
"${pin[@]}" bash "$(dirname "$0")/bench-startup.sh" "$build" "$results"
"${pin[@]}" bash "$(dirname "$0")/bench-text.sh" "$build" "$results"
[ $found -eq 1 ] || { echo "no benchmarks built yet"; exit 0; }
echo
echo "== results ($results) =="
cat "$results"
