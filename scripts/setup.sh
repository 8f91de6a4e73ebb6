#!/usr/bin/env bash
# Prepares a Debian 12 machine, builds the project in build/ and:
#   bash scripts/setup.sh run    runs ctbgen on a copy of the sample samples/legacy/ and shows the log
#   bash scripts/setup.sh test   runs every test: ctest, the sanitizer build and the short fuzz runs
#                                (scripts/reliability.sh) and the Windows build under Wine (scripts/windows.sh)
# Safe to repeat: installs only the missing packages and rebuilds only what changed.
set -euo pipefail

mode=${1:-}
case "$mode" in
  run | test) ;;
  *)
    echo "uso: bash scripts/setup.sh run|test" >&2
    exit 2
    ;;
esac

cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
build=$root/build
# shellcheck source=packages.sh
source "$root/scripts/packages.sh"

packages=(
  build-essential cmake ninja-build
  libgtest-dev libgmock-dev libcli11-dev libbenchmark-dev libssl-dev
  qt6-base-dev qt6-translations-l10n fonts-liberation xvfb xauth time openbox xdotool
  chromium
)

configure_and_build() {
  local generator=()
  # A build/ configured before keeps its generator; a new one uses Ninja.
  [ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
  echo "==> Configurando em $build"
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
  echo "==> Compilando"
  cmake --build "$build" --parallel "$(nproc)"
}

run_sample() {
  local work=$build/sample
  rm -rf "$work"
  mkdir -p "$work"
  cp -r "$root/samples/legacy" "$work/legacy"
  echo "==> ctbgen --codepage cp850 $work/legacy"
  echo
  local rc=0
  "$build/cli/ctbgen" --codepage cp850 "$work/legacy" || rc=$?
  echo
  if [ -f "$work/legacy/CTB.TXT" ]; then
    echo "CTB.TXT gravado em $work/legacy/CTB.TXT ($(wc -l <"$work/legacy/CTB.TXT") linhas). Linhas por tipo:"
    cut -c1-3 "$work/legacy/CTB.TXT" | sort | uniq -c
  fi
  echo "ctbgen terminou com o código $rc"
  # 3 is a generation that finished with warnings in its log: the sample has one on purpose.
  [ "$rc" -eq 3 ] && rc=0
  return "$rc"
}

run_tests() {
  echo "==> Testes"
  ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$(nproc)"
}

install_packages "${packages[@]}"
configure_and_build
case "$mode" in
  run) run_sample ;;
  test)
    run_tests
    # The sanitizer build with the short fuzz runs, then the Windows build under Wine.
    bash "$root/scripts/reliability.sh"
    bash "$root/scripts/windows.sh"
    ;;
esac
