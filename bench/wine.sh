#!/usr/bin/env bash
# The appender on Windows, measured under Wine: ctbgen.exe on one generated legacy tree against
# the two floors of the appender (grava_floor.exe: a file kept open with one WriteFile per line,
# the run's design; and OpenFile, _llseek, _lwrite, _lclose per line, the earlier one), and the
# Windows program's window on the same tree (desktop_run_win32.exe: from the press of "&Gerar" to
# the completion notice) against ctbgen.exe. Every program is started through Wine, start-up
# included, with one Wine server kept running for all; Wine's start-up alone is measured too
# (ctbgen.exe --version).
#
#   bench/wine.sh [BUILD_DIR] [WINDOWS_BUILD_DIR] [SIZE] [REPEATS]
#
# BUILD_DIR          the native build with the benchmarks, for make_legacy_tree (default: build)
# WINDOWS_BUILD_DIR  the cross build holding cli/ctbgen.exe and app_win32/desktop_run_win32.exe
#                    (default: build-windows; without the latter the window is not measured)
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
xvfb=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [[ -z "$xvfb" ]] || kill "$xvfb" 2>/dev/null || true
  [[ -z "$tree" ]] || rm -f "$tree/CTB.TXT"
  rm -rf "$scratch"
}
trap cleanup EXIT

x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -static -o "$scratch/grava_floor.exe" bench/grava_floor.cpp
# Stripped, as the release folder and the installer ship it: the debug sections would only slow its start.
x86_64-w64-mingw32-strip -o "$scratch/ctbgen.exe" "$wbuild/cli/ctbgen.exe"
window=""
if [[ -f "$wbuild/app_win32/desktop_run_win32.exe" ]]; then
  window="$scratch/desktop_run_win32.exe"
  x86_64-w64-mingw32-strip -o "$window" "$wbuild/app_win32/desktop_run_win32.exe"
fi
# The window needs a display: a virtual one of its own (Xvfb), without a window manager.
if [[ -n "$window" ]]; then
  command -v Xvfb >/dev/null || die "Xvfb not found: the window needs a display (scripts/windows.sh installs it)"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac 3>"$scratch/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [[ -s "$scratch/display" ]] && break; sleep 0.1; done
  [[ -s "$scratch/display" ]] || die "Xvfb did not start"
  export DISPLAY=":$(tr -d '[:space:]' < "$scratch/display")"
  unset WAYLAND_DISPLAY
fi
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
# process (user + system; the Wine server's own is not in it), in microseconds. A program that
# times its own run (the window's: from the press of "&Gerar" to the notice) says so on stdout.
measure() {
  local name=$1 t0 t1 cpu run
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
  run=$(tr -d '\r' < "$scratch/stdout.txt" | sed -n 's/^run_seconds=//p')
  [[ -z "$run" ]] || awk -v s="$run" 'BEGIN { printf "%d 0\n", s * 1e6 }' >> "$scratch/$name.run"
}

# A first run warms the page cache and tells how many lines the run writes.
rm -f "$tree/CTB.TXT"
wine "$scratch/ctbgen.exe" "$wtree" > "$scratch/ctbgen.log" 2> "$scratch/warmup.txt" || { cat "$scratch/warmup.txt" >&2; die "ctbgen.exe failed"; }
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
  if [[ -n "$window" ]]; then
    measure window "$window" "$wtree"
    window_kept_up "$scratch/ctbgen.log" "$scratch/stdout.txt"
    [[ $(stat -c %s "$tree/CTB.TXT") == "$bytes" ]] || die "the window wrote another CTB.TXT than ctbgen.exe"
    rm -f "$tree/CTB.TXT"
  fi
  measure start "$scratch/ctbgen.exe" --version
done

row() { printf '  %-42s %10s %10s %10s %10s\n' "$2" "$(seconds "$(median "$1" 1)")" "$(seconds "$(extreme "$1" min)")" \
  "$(seconds "$(extreme "$1" max)")" "$(seconds "$(median "$1" 2)")"; }
echo
echo "ctbgen.exe under Wine: $(date -u +%Y-%m-%d), $(nproc) cores, $size tree ($lines lines), $repeats runs each, start-up included"
printf '  %-42s %10s %10s %10s %10s\n' "measure" "median s" "min s" "max s" "CPU s"
row floor_open "floor: kept open, WriteFile a line"
row floor "floor: OpenFile, _llseek, _lwrite, _lclose"
row ctbgen "ctbgen.exe"
row start "Wine start-up (ctbgen.exe --version)"
if [[ -s "$scratch/window" ]]; then
  row window.run "window run, Gerar to notice"
  row window "window process, start to exit"
fi
echo
r=$(ratio "$(median ctbgen 1)" "$(median floor_open 1)")
printf '  %-44s %8s   <= 2      %-8s paired %s\n' "ctbgen.exe / kept-open floor" "$r" "$(verdict "$r" 2)" "$(paired ctbgen floor_open)"
r=$(ratio "$(median ctbgen 1)" "$(median floor 1)")
printf '  %-44s %8s             (for information) paired %s\n' "ctbgen.exe / per-line floor" "$r" "$(paired ctbgen floor)"
r=$(ratio "$(median ctbgen 2)" "$(median floor_open 2)")
printf '  %-44s %8s             (for information)\n' "ctbgen.exe / kept-open floor, CPU time" "$r"
if [[ -s "$scratch/window" ]]; then
  r=$(ratio "$(median window.run 1)" "$(median ctbgen 1)")
  printf '  %-44s %8s   <= 1.10   %-8s paired %s\n' "window run (Gerar to notice) / ctbgen.exe" "$r" "$(verdict "$r" 1.10)" \
    "$(paired window.run ctbgen)"
  bare=$(awk -v a="$(median ctbgen 1)" -v b="$(median start 1)" 'BEGIN { print a - b }')
  r=$(ratio "$(median window.run 1)" "$bare")
  printf '  %-44s %8s             (for information)\n' "window run / ctbgen.exe less Wine's start-up" "$r"
else
  printf '  %-44s %8s   <= 1.10   %s\n' "window run / ctbgen.exe" "n/a" "pending (no desktop_run_win32.exe in $wbuild)"
fi
