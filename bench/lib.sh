# What the whole-run benchmarks share (bench/run.sh, bench/wine.sh, bench/readback.sh, bench/conferir.sh,
# bench/conferir_diferente.sh): the checks of their arguments, the generated trees and the arithmetic of the
# samples. Sourced; expects die, $build (a built native tree with the benchmarks), $size,
# $repeats, $work (where the trees live), $seed and $scratch (one file of samples per measure, a
# line each: microseconds, then other columns).

# SIZE and REPEATS as given.
check_size_and_repeats() {
  case "$size" in small | medium | large | huge) ;; *) die "SIZE must be small, medium, large or huge, not '$size'" ;; esac
  [[ "$repeats" =~ ^[1-9][0-9]*$ ]] || die "REPEATS must be a positive number"
}

# need_tools EXE...: each program named (relative to $build) built, then /usr/bin/time.
need_tools() {
  local exe
  for exe in "$@"; do
    [[ -x "$build/$exe" ]] || die "$build/$exe not found: configure with -DCTB_BUILD_BENCH=ON and build first"
  done
  [[ -x /usr/bin/time ]] || die "/usr/bin/time not found: install the package 'time' (apt-get install time)"
}

# The reconciliation benchmarks' set-up (bench/conferir.sh, bench/conferir_diferente.sh): every
# command pinned to $cpus, the tree of $size, a folder for the reports and a file for the samples;
# CTB.TXT, the reports and the samples are deleted at the end.
prepare_reconciliation() {
  command -v taskset >/dev/null || die "taskset not found (package util-linux)"
  pin=(taskset -c "$cpus")
  mkdir -p "$work"
  work=$(cd "$work" && pwd)
  tree=$(tree_for "$size")
  reports=$(mktemp -d)
  samples=$(mktemp)
  trap 'rm -rf "$tree/CTB.TXT" "$reports" "$samples"' EXIT
}

# A tree per size and seed, written once; the summary beside it says what it holds. Delete the
# directory to have it written anew (after a change to make_legacy_tree).
tree_for() {
  local s=$1 dir="$work/$1-seed$seed"
  if [[ ! -s "$dir.summary" || ! -d "$dir" ]]; then
    rm -rf "$dir" "$dir.summary"
    echo "writing the $s tree into $dir ..." >&2
    "$build/bench/make_legacy_tree" "$dir" --scale "$s" --seed "$seed" > "$dir.summary.tmp"
    mv "$dir.summary.tmp" "$dir.summary"
  fi
  echo "$dir"
}
summary_value() { sed -n "s/^$2=//p" "$1.summary"; }

# Median of column 1 (microseconds) or 2 (KiB) of a measure's samples.
median() {
  sort -n -k"$2,$2" "$scratch/$1" | awk -v c="$2" '{ v[NR] = $c } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
extreme() { sort -n -k1,1 "$scratch/$1" | awk -v w="$2" 'NR == 1 { lo = $1 } { hi = $1 } END { print (w == "min" ? lo : hi) }'; }
seconds() { awk -v us="$1" 'BEGIN { printf "%.3f", us / 1e6 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "n/a" }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { if (r == "n/a") print "n/a"; else print (r <= t ? "ok" : "MISSED") }'; }

# The ratio of each repetition's pair, measured one right after the other: less exposed to a
# machine whose load changes during the run than the ratio of the medians. Only the repetitions
# that took both measures count.
paired() {
  paste -d'|' "$scratch/$1" "$scratch/$2" |
    awk -F'|' '$1 != "" && $2 != "" { split($1, a, " "); split($2, b, " "); print a[1] / b[1] }' | sort -g |
    awk '{ v[NR] = $1 } END { if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f", m }'
}

# The benchmarks of one ctbgen process a measure (bench/readback.sh, bench/conferir.sh): each
# sample a line "NAME seconds KiB" in $samples, each run started through ${pin[@]} (taskset -c
# CPUS, or nothing).

# timed NAME EXPECTED_EXITS CMD...: one timed run. EXPECTED_EXITS: the exit codes that count as a
# normal end, as "0" or "0|3".
timed() {
  local name=$1 expected=$2 rc=0
  shift 2
  sync
  "${pin[@]}" /usr/bin/time -f "$name %e %M" -a -o "$samples" "$@" >/dev/null 2>&1 || rc=$?
  [[ "|$expected|" == *"|$rc|"* ]] || die "$name ended with exit code $rc, expected $expected"
}
# sample_median NAME FIELD: the median of field 2 (seconds) or 3 (KiB) of NAME's samples.
sample_median() { grep "^$1 " "$samples" | awk '{print $'"$2"'}' | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
# share_table WIDTH NAME...: each measure's median seconds and peak KiB, and its share of the
# seconds of the measure "run", in columns after a name column WIDTH wide.
share_table() {
  local width=$1 run name s
  shift
  run=$(sample_median run 2)
  printf "%-${width}s %9s %11s %9s\n" measure seconds "peak KiB" "of run"
  for name in "$@"; do
    s=$(sample_median "$name" 2)
    printf "%-${width}s %9s %11s %8s%%\n" "$name" "$s" "$(sample_median "$name" 3)" \
      "$(awk -v a="$s" -v b="$run" 'BEGIN {printf "%.1f", 100 * a / b}')"
  done
}

# window_kept_up LOG OUT: at the completion notice the window showed the whole log that LOG (the
# console's log of the same run) holds before the notice, its last row the last line before it,
# and both bars full, as OUT (the window program's report: log_rows=, last_log_row=, bars_full=)
# says: a faster run must not leave the window behind. Line ends CR LF or LF alike.
window_kept_up() {
  local log=$1 out=$2 notice rows last
  notice=$(tr -d '\r' < "$log" | grep -n -m1 "^Geração do arquivo texto concluída" | cut -d: -f1)
  rows=$((notice - 1))
  last=$(tr -d '\r' < "$log" | sed -n "${rows}p")
  [[ "$(tr -d '\r' < "$out" | sed -n 's/^log_rows=//p')" == "$rows" &&
    "$(tr -d '\r' < "$out" | sed -n 's/^last_log_row=//p')" == "$last" &&
    "$(tr -d '\r' < "$out" | sed -n 's/^bars_full=//p')" == 1 ]] ||
    die "at the notice the window did not show the $rows log rows ending with '$last' and full bars: $(tr '\n' ' ' < "$out")"
}
