#!/usr/bin/env bash
# Whole-run benchmark: on one generated legacy tree, times the appender's two floors (a file kept
# open with one write per line, the run's design, and open-seek-write-close per line, the
# earlier one), ctbgen, the desktop window's run (headless) and the table scan against cat, reads
# peak memory, and prints medians and the ratios against our targets.
#
#   bench/run.sh [BUILD_DIR] [SIZE] [REPEATS]
#
# BUILD_DIR  a configured and built tree with the benchmarks (default: build)
# SIZE       small (10,000 journal lines), medium (100,000, the default) or large (1,000,000)
# REPEATS    how many times each measure is taken (default 5); the median is reported
#
# Trees and outputs go under BUILD_DIR/bench-trees (or $CTB_BENCH_WORK). The trees are kept for the
# next invocation; every CTB.TXT is deleted once measured. Builds nothing.
set -euo pipefail

build=${1:-build}
size=${2:-medium}
repeats=${3:-5}
work=${CTB_BENCH_WORK:-$build/bench-trees}
seed=1

die() { echo "run.sh: $*" >&2; exit 1; }

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
check_size_and_repeats
need_tools bench/make_legacy_tree bench/grava_floor bench/scan_tree cli/ctbgen

desktop=""
if [[ -x "$build/bench/desktop_run" ]]; then desktop="$build/bench/desktop_run"; fi

mkdir -p "$work"
work=$(cd "$work" && pwd)
scratch=$(mktemp -d "$work/run.XXXXXX")
tree=""
small=""
# Interrupted or not, no 1.2 GB CTB.TXT stays behind.
cleanup() {
  rm -rf "$scratch"
  [[ -z "$tree" ]] || rm -f "$tree/CTB.TXT"
  [[ -z "$small" ]] || rm -f "$small/CTB.TXT"
}
trap cleanup EXIT

# measure NAME CMD...: one timed run. Wall time from the clock in nanoseconds, peak RSS from
# /usr/bin/time -v; stdout is discarded (but for the desktop run, which reports its own timing),
# stderr kept for when the command fails.
measure() {
  local name=$1
  shift
  local t0 t1 rss cpu out=/dev/null
  [[ "$name" != desktop ]] || out="$scratch/stdout.txt"
  : > "$scratch/stdout.txt"
  # Each measure starts with no dirty pages of the one before it being written back meanwhile.
  sync
  t0=$(date +%s%N)
  if ! /usr/bin/time -v -o "$scratch/time.txt" "$@" > "$out" 2> "$scratch/stderr.txt"; then
    cat "$scratch/stderr.txt" >&2
    die "$name failed: $*"
  fi
  t1=$(date +%s%N)
  rss=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$scratch/time.txt")
  cpu=$(awk -F': ' '/User time \(seconds\)|System time \(seconds\)/ { s += $2 } END { printf "%d", s * 1e6 }' "$scratch/time.txt")
  echo "$(( (t1 - t0) / 1000 )) $rss $cpu" >> "$scratch/$name"
  # A program that times its own run (the desktop one: from the press of Gerar to the notice) says so.
  local run
  run=$(sed -n 's/^run_seconds=//p' "$scratch/stdout.txt")
  if [[ -n "$run" ]]; then
    awk -v s="$run" -v r="$rss" 'BEGIN { printf "%d %s\n", s * 1e6, r }' >> "$scratch/$name.run"
  fi
}


tree=$(tree_for "$size")
small=$(tree_for small)
mapfile -t dbfs < <(find "$tree" -name '*.DBF' -type f | sort)

# A first run warms the page cache and tells how many lines the run writes: the floor writes as many.
rm -f "$tree/CTB.TXT"
"$build/cli/ctbgen" "$tree" > "$scratch/ctbgen.log" 2> "$scratch/warmup.txt" || { cat "$scratch/warmup.txt" >&2; die "ctbgen failed on $tree"; }
bytes=$(stat -c %s "$tree/CTB.TXT")
lines=$(( bytes / 1202 ))
rm -f "$small/CTB.TXT"
"$build/cli/ctbgen" "$small" > /dev/null 2>&1 || die "ctbgen failed on $small"
small_lines=$(( $(stat -c %s "$small/CTB.TXT") / 1202 ))
rm -f "$small/CTB.TXT"
expected=$(summary_value "$tree" expected_lines)
[[ "$lines" == "$expected" ]] || echo "run.sh: note: ctbgen wrote $lines lines, the tree's summary expects $expected" >&2
rm -f "$tree/CTB.TXT"
cat "${dbfs[@]}" > /dev/null

echo "measuring $size ($lines lines, $(summary_value "$tree" dbf_files) tables, $(summary_value "$tree" dbf_bytes) table bytes), $repeats times each ..." >&2
mkdir -p "$scratch/out"
for ((i = 1; i <= repeats; i++)); do
  rm -f "$scratch/out/CTB.TXT"
  measure floor "$build/bench/grava_floor" "$scratch/out/CTB.TXT" "$lines"
  rm -f "$scratch/out/CTB.TXT"
  measure floor_open "$build/bench/grava_floor" --kept-open "$scratch/out/CTB.TXT" "$lines"
  rm -f "$scratch/out/CTB.TXT"

  rm -f "$tree/CTB.TXT"
  measure ctbgen "$build/cli/ctbgen" "$tree"
  [[ $(stat -c %s "$tree/CTB.TXT") == "$bytes" ]] || die "ctbgen wrote another CTB.TXT than the first run"
  rm -f "$tree/CTB.TXT"

  if [[ -n "$desktop" ]]; then
    measure desktop env QT_QPA_PLATFORM=offscreen "$desktop" "$tree"
    window_kept_up "$scratch/ctbgen.log" "$scratch/stdout.txt"
    [[ $(stat -c %s "$tree/CTB.TXT") == "$bytes" ]] || die "the desktop run wrote another CTB.TXT than ctbgen"
    rm -f "$tree/CTB.TXT"
  fi

  measure cat cat "${dbfs[@]}"
  measure scan "$build/bench/scan_tree" "$tree"
  measure scan_raw "$build/bench/scan_tree" --raw "$tree"

  rm -f "$small/CTB.TXT"
  measure ctbgen_small "$build/cli/ctbgen" "$small"
  rm -f "$small/CTB.TXT"
done

row() {
  local name=$1 label=$2
  if [[ ! -s "$scratch/$name" ]]; then
    printf '  %-34s %10s\n' "$label" "pending"
    return
  fi
  local cpu="-"
  [[ "$name" == *.run ]] || cpu=$(seconds "$(median "$name" 3)")
  printf '  %-34s %10s %10s %10s %10s %10s\n' "$label" "$(seconds "$(median "$name" 1)")" \
    "$(seconds "$(extreme "$name" min)")" "$(seconds "$(extreme "$name" max)")" "$cpu" "$(mib "$(median "$name" 2)")"
}

echo
echo "ctbgen benchmark: $(date -u +%Y-%m-%d), $(nproc) cores, $size tree ($lines lines of CTB.TXT, $(( bytes / 1048576 )) MiB), $repeats runs each"
printf '  %-34s %10s %10s %10s %10s %10s\n' "measure" "median s" "min s" "max s" "CPU s" "RSS MiB"
row floor_open "floor: kept open, a write a line"
row floor "floor: open, seek, write, close"
row ctbgen "ctbgen"
row desktop.run "desktop run, Gerar to notice"
row desktop "desktop process, start to exit"
row cat "cat of the tables"
row scan "table scan, rows decoded"
row scan_raw "table scan, driver only"
row ctbgen_small "ctbgen on the small tree"

floor_us=$(median floor 1)
open_us=$(median floor_open 1)
ctbgen_us=$(median ctbgen 1)
cat_us=$(median cat 1)
scan_us=$(median scan 1)
raw_us=$(median scan_raw 1)
rss_big=$(median ctbgen 2)
rss_small=$(median ctbgen_small 2)
rss_delta=$(( rss_big - rss_small ))


echo
echo "ratios of the medians (target), and the median of the ratios of each repetition's pair:"
r=$(ratio "$ctbgen_us" "$open_us")
printf '  %-44s %8s   <= 1.30   %-8s paired %s\n' "ctbgen / kept-open floor" "$r" "$(verdict "$r" 1.30)" \
  "$(paired ctbgen floor_open)"
r=$(ratio "$ctbgen_us" "$floor_us")
printf '  %-44s %8s              %s paired %s\n' "ctbgen / per-line floor" "$r" "(for information)" "$(paired ctbgen floor)"
if [[ -s "$scratch/desktop" ]]; then
  r=$(ratio "$(median desktop.run 1)" "$ctbgen_us")
  printf '  %-44s %8s   <= 1.10   %-8s paired %s\n' "desktop run (Gerar to notice) / ctbgen" "$r" "$(verdict "$r" 1.10)" \
    "$(paired desktop.run ctbgen)"
  r=$(ratio "$(median desktop 1)" "$ctbgen_us")
  printf '  %-44s %8s              %s\n' "desktop process (with Qt start-up) / ctbgen" "$r" "(for information)"
else
  printf '  %-44s %8s   <= 1.10   %s\n' "desktop run / ctbgen" "n/a" "pending (no desktop_run in $build/bench)"
fi
r=$(ratio "$(median ctbgen 3)" "$(median floor_open 3)")
printf '  %-44s %8s              %s\n' "ctbgen / kept-open floor, CPU time" "$r" "(for information)"
r=$(ratio "$scan_us" "$cat_us")
printf '  %-44s %8s   <= 2      %-8s paired %s\n' "table scan (rows decoded) / cat" "$r" "$(verdict "$r" 2)" "$(paired scan cat)"
r=$(ratio "$raw_us" "$cat_us")
printf '  %-44s %8s   <= 2      %-8s paired %s\n' "table scan (driver only) / cat" "$r" "$(verdict "$r" 2)" "$(paired scan_raw cat)"
# Per-line cost of a whole run: flat from the small tree to this one.
per_small=$(awk -v us="$(median ctbgen_small 1)" -v n="$small_lines" 'BEGIN { printf "%.2f", us / n }')
per_big=$(awk -v us="$ctbgen_us" -v n="$lines" 'BEGIN { printf "%.2f", us / n }')
r=$(ratio "$per_big" "$per_small")
printf '  %-44s %8s              %s\n' "ctbgen us per line, $size / small" "$r" "($per_big us at $lines lines, $per_small us at $small_lines)"
if [[ "$size" == small ]]; then
  printf '  %-44s %8s   <= 2048   %s\n' "peak RSS ctbgen large - small, KiB" "n/a" "(run the large tree for it)"
else
  rss_note=""
  [[ "$size" == large ]] || rss_note=" (the target is for the large tree; this is $size)"
  ok=$(awk -v d="$rss_delta" 'BEGIN { print (d <= 2048 ? "ok" : "MISSED") }')
  printf '  %-44s %8s   <= 2048   %s%s\n' "peak RSS ctbgen $size - small, KiB" "$rss_delta" "$ok" "$rss_note"
fi
