#!/usr/bin/env bash
# Start-up of the programs as whole processes, measured with hyperfine against a static C++
# hello built here: scripts/bench-startup.sh BUILD_DIR [RESULTS_FILE]
# Prints each program's mean time and its ratios to the hellos; appends them to RESULTS_FILE
# when one is given.
set -euo pipefail
build=$(cd "$1" && pwd)
results=${2:+$(realpath -m "$2")}
if ! command -v hyperfine >/dev/null 2>&1; then
  echo "start-up: hyperfine is not installed (scripts/install-deps.sh installs it)"
  exit 0
fi
out=$build/bench
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The floor: the least a C++ program costs to start, print a line and end; and the same hello
# linked as a Debian package links its programs (libstdc++ and libc shared), which is what any
# of them pays before its first line runs.
cat >"$work/hello.cpp" <<'CPP'
#include <iostream>
int main() { std::cout << "hello\n"; }
CPP
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
"${cxx:-g++}" -O2 -static -o "$out/hello_static" "$work/hello.cpp"
"${cxx:-g++}" -O2 -o "$out/hello_shared" "$work/hello.cpp"

tool=$build/bin/vecfont
demo=$build/bin/vecfont-demo
names=("static C++ hello" "shared C++ hello" "vecfont draw R5" "vecfont render outtext"
  "vecfont-demo headless")
commands=("$out/hello_static" "$out/hello_shared" "$tool draw R5" "$tool render outtext Hallo 10 20 8 15 0"
  "$demo --display headless")
cd "$work"
hyperfine -N --style basic --warmup 20 --min-runs 300 --export-json "$out/startup.json" \
  "${commands[@]}" >"$out/startup.log" 2>&1 || { cat "$out/startup.log"; exit 1; }

report=$(python3 - "$out/startup.json" "${names[@]}" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
names = sys.argv[2:]
hello, shared = runs[0]["mean"], runs[1]["mean"]
print(f"start-up, whole processes (hyperfine, {len(runs[0]['times'])}+ runs each):")
for name, run in zip(names, runs):
    ratio = "" if run is runs[0] else f"  {run['mean'] / hello:5.2f}x the static hello"
    if run is not runs[0] and run is not runs[1]:
        ratio += f", {run['mean'] / shared:5.2f}x the shared"
    print(f"  {name:<26} {run['mean'] * 1e3:7.3f} ms +- {run['stddev'] * 1e3:.3f}{ratio}")
PY
)
echo "$report"
if [ -n "$results" ]; then
  { echo; echo "$report"; } >>"$results"
fi
