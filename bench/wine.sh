#!/usr/bin/env bash
# The appender on Windows, measured under Wine: ctbgen.exe on one generated legacy tree against
# the two floors of the appender (grava_floor.exe: a file kept open with one WriteFile per line,
# the run's design; and OpenFile, _llseek, _lwrite, _lclose per line, the earlier one). Every
# program is started through Wine, start-up included, with one Wine server kept running for all.
#
#   bench/wine.sh [BUILD_DIR] [WINDOWS_BUILD_DIR] [SIZE] [REPEATS]
#
# BUILD_DIR          the native build with the benchmarks, for make_legacy_tree (default: build)
# WINDOWS_BUILD_DIR  the cross build holding cli/ctbgen.exe (default: build-windows)
# SIZE               small, medium (the default) or large, as for bench/run.sh (the same trees)
# REPEATS            how many times each measure is taken (default 5); the median is reported
#
# CTB_WINE_PER_LINE_REPEATS (default REPEATS) takes the per-line floor fewer times: on the large
# tree one run of it lasts minutes.
#
# Compiles grava_floor.exe with MinGW-w64 into a temporary folder; builds nothing else. Uses a
# Wine prefix of its own in a temporary folder, removed at the end.
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:-build}
wbuild=${2:-build-windows}
size=${3:-medium}
repeats=${4:-5}
work=${CTB_BENCH_WORK:-$build/bench-trees}
seed=1
per_line_repeats=${CTB_WINE_PER_LINE_REPEATS:-$repeats}

die() { echo "wine.sh: $*" >&2; exit 1; }
# shellcheck source=lib.sh
source bench/lib.sh
check_size_and_repeats
[[ -x "$build/bench/make_legacy_tree" ]] || die "$build/bench/make_legacy_tree not found: build the benchmarks first"
[[ -f "$wbuild/cli/ctbgen.exe" ]] || die "$wbuild/cli/ctbgen.exe not found: cmake --build --preset windows first"
need_tools
command -v wine >/dev/null || die "wine not found (scripts/windows.sh installs it)"
command -v x86_64-w64-mingw32-g++-posix >/dev/null || die "x86_64-w64-mingw32-g++-posix not found"

mkdir -p "$work"
work=$(cd "$work" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ctbgen-wine-bench.XXXXXX")
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
tree=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [[ -z "$tree" ]] || rm -f "$tree/CTB.TXT"
  rm -rf "$scratch"
}
trap cleanup EXIT

x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -static -o "$scratch/grava_floor.exe" bench/grava_floor.cpp
# Stripped, as the release folder and the installer ship it: the debug sections would only slow its start.
x86_64-w64-mingw32-strip -o "$scratch/ctbgen.exe" "$wbuild/cli/ctbgen.exe"
mkdir -p "$WINEPREFIX"
wineserver -p  # one server for every start, kept until the end
timeout 180 wineboot -i >/dev/null 2>&1 || die "wineboot failed"
winpath() { winepath -w "$1" 2>/dev/null | tr -d '\r'; }

tree=$(tree_for "$size")
wtree="$(winpath "$tree")"
wtree="${wtree%\\}\\"
mkdir -p "$scratch/out"
wout="$(winpath "$scratch/out")\\CTB.TXT"

# measure NAME CMD...: one timed start through Wine: wall time and the CPU time of the program's
# process (user + system; the Wine server's own is not in it), in microseconds.
measure() {
  local name=$1 t0 t1 cpu
  shift
  sync
  t0=$(date +%s%N)
  if ! /usr/bin/time -f '%U %S' -o "$scratch/time.txt" wine "$@" > "$scratch/stdout.txt" 2> "$scratch/stderr.txt"; then
    cat "$scratch/stderr.txt" >&2
    die "$name failed: $*"
  fi
  t1=$(date +%s%N)
  cpu=$(awk 'END { printf "%d", ($1 + $2) * 1e6 }' "$scratch/time.txt")
  echo "$(( (t1 - t0) / 1000 )) $cpu" >> "$scratch/$name"
}

# A first run warms the page cache and tells how many lines the run writes.
rm -f "$tree/CTB.TXT"
wine "$scratch/ctbgen.exe" "$wtree" > /dev/null 2> "$scratch/warmup.txt" || { cat "$scratch/warmup.txt" >&2; die "ctbgen.exe failed"; }
bytes=$(stat -c %s "$tree/CTB.TXT")
lines=$(( bytes / 1202 ))
rm -f "$tree/CTB.TXT"

echo "measuring $size under Wine ($lines lines), $repeats times each (the per-line floor $per_line_repeats) ..." >&2
for ((i = 1; i <= repeats; i++)); do
  measure floor_open "$scratch/grava_floor.exe" --kept-open "$wout" "$lines"
  rm -f "$scratch/out/CTB.TXT"
  if ((i <= per_line_repeats)); then
    measure floor "$scratch/grava_floor.exe" "$wout" "$lines"
    rm -f "$scratch/out/CTB.TXT"
  fi
  measure ctbgen "$scratch/ctbgen.exe" "$wtree"
  [[ $(stat -c %s "$tree/CTB.TXT") == "$bytes" ]] || die "ctbgen.exe wrote another CTB.TXT than the first run"
  rm -f "$tree/CTB.TXT"
done

row() { printf '  %-42s %10s %10s %10s %10s\n' "$2" "$(seconds "$(median "$1" 1)")" "$(seconds "$(extreme "$1" min)")" \
  "$(seconds "$(extreme "$1" max)")" "$(seconds "$(median "$1" 2)")"; }
echo
echo "ctbgen.exe under Wine: $(date -u +%Y-%m-%d), $(nproc) cores, $size tree ($lines lines), $repeats runs each, start-up included"
printf '  %-42s %10s %10s %10s %10s\n' "measure" "median s" "min s" "max s" "CPU s"
row floor_open "floor: kept open, WriteFile a line"
row floor "floor: OpenFile, _llseek, _lwrite, _lclose"
row ctbgen "ctbgen.exe"
echo
r=$(ratio "$(median ctbgen 1)" "$(median floor_open 1)")
printf '  %-44s %8s   <= 2      %-8s paired %s\n' "ctbgen.exe / kept-open floor" "$r" "$(verdict "$r" 2)" "$(paired ctbgen floor_open)"
r=$(ratio "$(median ctbgen 1)" "$(median floor 1)")
printf '  %-44s %8s             (for information) paired %s\n' "ctbgen.exe / per-line floor" "$r" "$(paired ctbgen floor)"
r=$(ratio "$(median ctbgen 2)" "$(median floor_open 2)")
printf '  %-44s %8s             (for information)\n' "ctbgen.exe / kept-open floor, CPU time" "$r"
