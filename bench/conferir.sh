#!/usr/bin/env bash
# Reconciliation benchmark: on one generated legacy tree, times the run that writes CTB.TXT and
# `ctbgen --conferir` (every line set against the line the tables give, the trial balance, both
# reports written), with and without the SHA-256 fingerprints, each pinned to the same processors,
# and prints medians, peak memory and each as a share of the run, all from one invocation.
#
#   bench/conferir.sh [BUILD_DIR] [SIZE] [REPEATS] [CPUS]
#
# BUILD_DIR  a configured and built tree with the benchmarks (default: build)
# SIZE       small (10,000 journal lines), medium (100,000, the default), large (1,000,000) or
#            huge (1,250,000: a CTB.TXT of 1.5 GB)
# REPEATS    how many times each measure is taken, in turns (default 3); the median is reported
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
prepare_reconciliation

# The measures take turns, so that a machine whose speed drifts moves each of them alike.
for ((i = 0; i < repeats; i++)); do
  timed run 0 "$build/cli/ctbgen" "$tree"
  timed conferir 0 "$build/cli/ctbgen" --conferir --sem-sha256 --relatorio "$reports" "$tree"
  timed conferir+sha 0 "$build/cli/ctbgen" --conferir --relatorio "$reports" "$tree"
done
lines=$(wc -l <"$tree/CTB.TXT")

echo "tree: $tree ($lines lines of CTB.TXT), processors $cpus, $repeats repeat(s), medians"
share_table 13 run conferir conferir+sha
