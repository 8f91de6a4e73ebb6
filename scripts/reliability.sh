#!/usr/bin/env bash
# Robustness checks, after the ordinary tests:
#   1. builds the engine, ctbgen and the tests with AddressSanitizer + UndefinedBehaviorSanitizer in
#      build-asan/ and runs every ctest test there;
#   2. builds the fuzz targets with clang/libFuzzer in build-fuzz/ and runs each for a fixed
#      number of executions from fuzz/corpus/ (FUZZ_RUNS=N changes the number).
# Installs what is missing (clang, libclang-rt-14-dev). Usage: bash scripts/reliability.sh
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
jobs=$(nproc)
# shellcheck source=packages.sh
source "$root/scripts/packages.sh"

packages=(build-essential cmake ninja-build libgtest-dev libgmock-dev libcli11-dev libssl-dev clang libclang-rt-14-dev)

sanitized_tests() {
  local build=$root/build-asan
  echo "==> ASan + UBSan em $build"
  # The preset's build: the desktop front end stays out (CMakePresets.json says why).
  cmake --preset asan -G Ninja >/dev/null
  cmake --build "$build" --parallel "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$jobs"
}

short_fuzz() {
  local build=$root/build-fuzz
  echo "==> Fuzzing (libFuzzer) em $build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCTB_BUILD_FUZZ=ON -DCTB_BUILD_TESTS=OFF -DCTB_BUILD_GUI=OFF -DCTB_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" --parallel "$jobs" --target table_reader_fuzzer lines_fuzzer run_fuzzer \
    validar_fuzzer comparar_fuzzer line_check_fuzzer codepage_fuzzer

  local work
  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN
  local target runs failed=0
  for target in table_reader lines run validar comparar line_check codepage; do
    # A whole run (or a tree surveyed) per input is slower than one table or one line, and the
    # read-back commands read each file two or three times: fewer of them, so that the short runs
    # take some 20 s each on two cores. Long runs: FUZZ_RUNS=N, or the fuzzer by hand.
    case $target in
      line_check) runs=${FUZZ_RUNS:-5000} ;;
      run) runs=${FUZZ_RUNS:-3000} ;;
      validar | codepage) runs=${FUZZ_RUNS:-2000} ;;
      comparar) runs=${FUZZ_RUNS:-1000} ;;
      *) runs=${FUZZ_RUNS:-20000} ;;
    esac
    mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
    echo "==> $target: $runs execuções"
    # New inputs go to the first directory, a scratch copy: fuzz/corpus/ only seeds.
    if ! "$build/fuzz/${target}_fuzzer" -runs="$runs" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/$target/artifacts/" "$work/$target/corpus" "$root/fuzz/corpus/$target" \
      >"$work/$target.log" 2>&1; then
      failed=1
      tail -n 60 "$work/$target.log"
      for f in "$work/$target/artifacts"/*; do
        [ -e "$f" ] || continue
        echo "entrada que falhou ($target): $(basename "$f"), base64:"
        base64 -w0 "$f"
        echo
      done
    else
      grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/$target.log" || true
      grep -E '^#[0-9]+.*(DONE|pulse)' "$work/$target.log" | tail -n 1 || true
    fi
  done
  return "$failed"
}

install_packages "${packages[@]}"
sanitized_tests
short_fuzz
echo "==> Robustez: tudo certo"
