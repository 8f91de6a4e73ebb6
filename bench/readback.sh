#!/usr/bin/env bash
# Read-back benchmark: on one generated legacy tree, times the run that writes CTB.TXT, then
# `ctbgen --validar` (every line checked by its layout) and `ctbgen --conferir` (the legacy tables
# read again and set beside CTB.TXT, both reports written), and prints medians, peak memory and
# each as a share of the run.
#
#   bench/readback.sh [BUILD_DIR] [SIZE] [REPEATS]
#
# BUILD_DIR  a configured and built tree with the benchmarks (default: build)
# SIZE       small (10,000 journal lines), medium (100,000, the default) or large (1,000,000)
# REPEATS    how many times each measure is taken, in turns (default 3); the median is reported
#
# The tree is shared with bench/run.sh (BUILD_DIR/bench-trees, or $CTB_BENCH_WORK); CTB.TXT and
# the reports are deleted at the end. Uses only /usr/bin/time and coreutils (and taskset, from
# util-linux, with CTB_BENCH_CPUS).
#
# CTB_BENCH_CPUS=0,1 runs every measure on those processors only (taskset -c), as on a CI machine
# of two cores. --validar ends with 0, or 3 when the tree has values the file could not hold.
set -euo pipefail

build=${1:-build}
size=${2:-medium}
repeats=${3:-3}
work=${CTB_BENCH_WORK:-$build/bench-trees}
seed=1

die() { echo "readback.sh: $*" >&2; exit 1; }

# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
check_size_and_repeats
need_tools bench/make_legacy_tree cli/ctbgen
pin=()
if [[ -n "${CTB_BENCH_CPUS:-}" ]]; then
  command -v taskset >/dev/null || die "taskset not found: install the package 'util-linux'"
  pin=(taskset -c "$CTB_BENCH_CPUS")
fi

mkdir -p "$work"
work=$(cd "$work" && pwd)
tree=$(tree_for "$size")
cleanup() { rm -f "$tree/CTB.TXT" "$tree/CONFERENCIA.html" "$tree/CONFERENCIA.csv" "$samples"; }
samples=$(mktemp)
trap cleanup EXIT

# The measures take turns, so that a machine whose speed drifts moves each of them alike.
for ((i = 0; i < repeats; i++)); do
  timed run 0 "$build/cli/ctbgen" "$tree"
  timed validar "0|3" "$build/cli/ctbgen" --validar "$tree/CTB.TXT"
  timed conferir 0 "$build/cli/ctbgen" --conferir "$tree"
done
lines=$(wc -l <"$tree/CTB.TXT")

echo "tree: $tree ($lines lines of CTB.TXT), $repeats repeat(s), medians${CTB_BENCH_CPUS:+, on processors $CTB_BENCH_CPUS}"
share_table 10 run validar conferir
