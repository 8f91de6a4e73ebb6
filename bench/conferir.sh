#!/usr/bin/env bash
# Reconciliation benchmark: on one generated legacy tree, times the run that writes CTB.TXT and
# `ctbgen --conferir` (every line set against the line the tables give, the trial balance, both
# reports written), with and without the SHA-256 fingerprints, each pinned to the same processors,
# and prints medians, peak memory and each as a share of the run, all from one invocation.
#
#   bench/conferir.sh [BUILD_DIR] [SIZE] [REPEATS] [CPUS]
#
# BUILD_DIR  a configured and built tree with the benchmarks (default: build)
# SIZE       small (10,000 journal lines), medium (100,000, the default) or large (1,000,000)
# REPEATS    how many times each measure is taken (default 3); the median is reported
# CPUS       the processors every command is pinned to with taskset (default 0,1: two cores)
#
# The tree is shared with bench/run.sh and bench/readback.sh (BUILD_DIR/bench-trees, or
# $CTB_BENCH_WORK); the reports go to a directory of their own; CTB.TXT and the reports are deleted
# at the end. Uses only /usr/bin/time, taskset and coreutils.
set -euo pipefail

build=${1:-build}
size=${2:-medium}
repeats=${3:-3}
cpus=${4:-0,1}
work=${CTB_BENCH_WORK:-$build/bench-trees}
seed=1

die() { echo "conferir.sh: $*" >&2; exit 1; }

# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
check_size_and_repeats
need_tools bench/make_legacy_tree cli/ctbgen
command -v taskset >/dev/null || die "taskset not found (package util-linux)"

mkdir -p "$work"
work=$(cd "$work" && pwd)
tree=$(tree_for "$size")
reports=$(mktemp -d)
samples=$(mktemp)
cleanup() { rm -rf "$tree/CTB.TXT" "$reports" "$samples"; }
trap cleanup EXIT

# measure NAME EXPECTED_EXIT CMD...: one timed run on the chosen processors.
measure() {
  local name=$1 expected=$2 rc=0
  shift 2
  sync
  /usr/bin/time -f "$name %e %M" -a -o "$samples" taskset -c "$cpus" "$@" >/dev/null 2>&1 || rc=$?
  [[ $rc -eq $expected ]] || die "$name ended with exit code $rc, expected $expected"
}
median() { grep "^$1 " "$samples" | awk '{print $'"$2"'}' | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

for ((i = 0; i < repeats; i++)); do
  measure run 0 "$build/cli/ctbgen" "$tree"
done
lines=$(wc -l <"$tree/CTB.TXT")
for ((i = 0; i < repeats; i++)); do
  measure conferir 0 "$build/cli/ctbgen" --conferir --sem-sha256 --relatorio "$reports" "$tree"
  measure conferir+sha 0 "$build/cli/ctbgen" --conferir --relatorio "$reports" "$tree"
done

run=$(median run 2)
echo "tree: $tree ($lines lines of CTB.TXT), processors $cpus, $repeats repeat(s), medians"
printf '%-13s %9s %11s %9s\n' measure seconds "peak KiB" "of run"
for name in run conferir conferir+sha; do
  s=$(median "$name" 2)
  printf '%-13s %9s %11s %8s%%\n' "$name" "$s" "$(median "$name" 3)" "$(awk -v a="$s" -v b="$run" 'BEGIN {printf "%.1f", 100 * a / b}')"
done
