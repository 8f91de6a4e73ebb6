#!/usr/bin/env bash
# Reconciliation of a CTB.TXT where every line differs from the tables: on one generated legacy
# tree, writes CTB.TXT, changes one byte in every line of it (column 200: a text or blank field of
# every record type), and times `ctbgen --conferir --sem-sha256` (every line named changed, both
# reports written), pinned to the same processors, with its peak memory; then the same with every
# line replaced by a line of another record, which nothing in the tables matches.
#
#   bench/conferir_diferente.sh [BUILD_DIR] [SIZE] [REPEATS] [CPUS] [COPIES]
#
# Arguments as bench/conferir.sh's (default SIZE medium, REPEATS 1, CPUS 0,1); SIZE huge is a tree of
# 1,250,000 journal lines, a CTB.TXT of 1.5 GB. COPIES (default 1): CTB.TXT is the generated file that
# many times over before its lines are changed, a larger file for the same tables (medium 13: 1.5 GB),
# so that what grows with the file is told from what grows with the tables. The reports go to a directory of their own, and so do
# the lists that outgrow memory until the spreadsheet is written. The tree is shared
# with the other benchmarks; CTB.TXT and the reports are deleted at the end. Uses perl, taskset,
# /usr/bin/time and coreutils.
set -euo pipefail

build=${1:-build}
size=${2:-medium}
repeats=${3:-1}
cpus=${4:-0,1}
copies=${5:-1}
work=${CTB_BENCH_WORK:-$build/bench-trees}
seed=1

die() { echo "conferir_diferente.sh: $*" >&2; exit 1; }

# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
check_size_and_repeats
[[ "$copies" =~ ^[1-9][0-9]*$ ]] || die "COPIES must be a positive number"
need_tools bench/make_legacy_tree cli/ctbgen
command -v perl >/dev/null || die "perl not found"
prepare_reconciliation

"$build/cli/ctbgen" "$tree" >/dev/null
if ((copies > 1)); then
  mv "$tree/CTB.TXT" "$reports/CTB.TXT.one"
  for ((i = 0; i < copies; i++)); do cat "$reports/CTB.TXT.one"; done >"$tree/CTB.TXT"
  rm -f "$reports/CTB.TXT.one"
fi
lines=$(wc -l <"$tree/CTB.TXT")
# One byte of every line, in place: the lines keep their width and their line ends.
perl -pi -e 'substr($_, 199, 1) = "Z" if length($_) > 200' "$tree/CTB.TXT"
for ((i = 0; i < repeats; i++)); do
  timed changed 1 "$build/cli/ctbgen" --conferir --sem-sha256 --relatorio "$reports" "$tree"
done
# Every line another record: a 080 line where the tables give any other, a 550 where they give 080.
perl -pi -e 'if (length($_) > 200) { substr($_, 0, 3) = substr($_, 0, 3) eq "080" ? "550" : "080"; substr($_, 3, 5) = "99999" }' \
  "$tree/CTB.TXT"
for ((i = 0; i < repeats; i++)); do
  timed unmatched 1 "$build/cli/ctbgen" --conferir --sem-sha256 --relatorio "$reports" "$tree"
done

echo "tree: $tree ($lines lines of CTB.TXT, $(du -h "$tree/CTB.TXT" | cut -f1)), processors $cpus, $repeats repeat(s), medians"
printf "%-10s %9s %11s\n" measure seconds "peak KiB"
for name in changed unmatched; do
  printf "%-10s %9s %11s\n" "$name" "$(sample_median "$name" 2)" "$(sample_median "$name" 3)"
done
