#!/usr/bin/env bash
# `vecfont text` as a whole process against ImageMagick's `convert label:` and `pango-view`,
# the same text with capitals 48 px high, measured with hyperfine: scripts/bench-text.sh
# BUILD_DIR [RESULTS_FILE]. Also what Cairo would cost a process: an SVG label (Cairo never
# loaded), the same with Cairo loaded at start-up as if linked (LD_PRELOAD), and a PDF label
# (Cairo loaded when the page is drawn; a PNG label is drawn by AGG and loads only libpng).
# Every command runs without a shell (hyperfine -N), in rounds; the means, the medians and the
# fastest runs are given, the latter two for a busy machine. ImageMagick and pango-view are
# installed here, for the benchmark only, when missing and this runs as root.
set -euo pipefail
build=$(cd "$1" && pwd)
results=${2:+$(realpath -m "$2")}
command -v hyperfine >/dev/null 2>&1 || { echo "text: hyperfine is not installed"; exit 0; }
if [ "$(id -u)" -eq 0 ] && { [ ! -x /usr/bin/convert ] || ! command -v pango-view >/dev/null; }; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    imagemagick pango1.0-tools fonts-dejavu-core >/dev/null 2>&1 ||
    echo "text: imagemagick or pango1.0-tools could not be installed; their runs are left out"
fi
out=$build/bench
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
tool=$build/bin/vecfont
cairo=$(ldconfig -p | sed -n 's/.*libcairo.so.2 .*=> //p' | head -1)

names=("vecfont text PNG" "vecfont text --pixels PNG" "vecfont text SVG" "vecfont text PDF")
commands=("$tool text --font futural --height 48px -o a.png 'Hello world'"
  "$tool text --pixels --font futural --size 32 -o b.png 'Hello world'"
  "$tool text --font futural --height 48px -o c.svg 'Hello world'"
  "$tool text --font futural --height 48px -o g.pdf 'Hello world'")
if [ -n "$cairo" ]; then
  names+=("vecfont text SVG, Cairo linked")
  commands+=("env LD_PRELOAD=$cairo $tool text --font futural --height 48px -o d.svg 'Hello world'")
fi
# DejaVu Sans has its capitals 0.729 em high: 66 px (49.5 pt at 96 dpi) for 48 px capitals.
if [ -x /usr/bin/convert ]; then
  names+=("convert label:")
  commands+=("/usr/bin/convert -background none -font DejaVu-Sans -pointsize 66 'label:Hello world' e.png")
fi
if command -v pango-view >/dev/null; then
  names+=("pango-view")
  commands+=("pango-view -q --font 'DejaVu Sans 49.5' --text 'Hello world' -o f.png")
fi
# Five rounds of 30 runs a command, so that a machine whose load changes weighs on every
# command alike; the rounds' times are taken together.
rounds=5
: >"$out/text.log"
for round in $(seq $rounds); do
  hyperfine -N --style basic --warmup 5 --runs 30 --export-json "$out/text-$round.json" \
    "${commands[@]}" >>"$out/text.log" 2>&1 || { cat "$out/text.log"; exit 1; }
done

report=$(python3 - "$out" "$rounds" "${names[@]}" <<'PY'
import json, statistics, sys
out, rounds, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
times = {name: [] for name in names}
for r in range(1, rounds + 1):
    for name, run in zip(names, json.load(open(f"{out}/text-{r}.json"))["results"]):
        times[name] += run["times"]
by = {name: {"mean": statistics.mean(t), "median": statistics.median(t),
             "stddev": statistics.stdev(t), "times": t}
      for name, t in times.items()}
print(f"vecfont text 'Hello world' with 48 px capitals, whole processes (hyperfine):")
for name, run in by.items():
    print(f"  {name:<32} {run['mean'] * 1e3:7.3f} ms +- {run['stddev'] * 1e3:.3f}"
          f" (median {run['median'] * 1e3:.3f}, fastest {min(run['times']) * 1e3:.3f})")
png = by["vecfont text PNG"]
for peer, aim in (("convert label:", 5), ("pango-view", 4)):
    if peer in by:
        print(f"  vecfont text PNG is {by[peer]['mean'] / png['mean']:.1f}x as fast as {peer} "
              f"(aim {aim}x; {by[peer]['median'] / png['median']:.1f}x by the medians, "
              f"{min(by[peer]['times']) / min(png['times']):.1f}x by the fastest runs)")
if "vecfont text SVG, Cairo linked" in by:
    svg, linked = by["vecfont text SVG"]["mean"], by["vecfont text SVG, Cairo linked"]["mean"]
    print(f"  Cairo loaded at start-up would cost every label {1e3 * (linked - svg):.2f} ms "
          f"({linked / svg:.2f}x an SVG label)")
PY
)
echo "$report"
if [ -n "$results" ]; then
  { echo; echo "$report"; } >>"$results"
fi
