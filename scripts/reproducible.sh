#!/usr/bin/env bash
# Builds the Windows programs twice from one commit, in two fresh clones at two different paths,
# one after the other, and compares the SHA-256 of every shipped file (the SHA256SUMS that
# scripts/release.sh writes: each file of the folder, the zip and the installer). Exit 0 when every
# one is the same, 1 when any differs.
#
#   scripts/reproducible.sh [COMMIT]      (default: HEAD; committed work only)
#   CTB_WINDOWS_JOBS=4 scripts/reproducible.sh
#
# Needs what scripts/windows.sh installs (MinGW-w64, NSIS, zip) but no Wine: the programs are only
# built. Takes a few minutes (two cross builds), which is why no CI run does it.
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT="$(pwd)"
JOBS="${CTB_WINDOWS_JOBS:-$(nproc 2>/dev/null || echo 4)}"
commit="$(git rev-parse --verify "${1:-HEAD}^{commit}")"
work="$(mktemp -d "${TMPDIR:-/tmp}/ctbgen-reproducible.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# One build in a fresh clone at $1: only the two programs, then the release.
build_in() {
  git clone -q --no-checkout "$ROOT" "$1"
  git -C "$1" checkout -q --detach "$commit"
  (
    cd "$1"
    cmake --preset windows -DCTB_BUILD_TESTS=OFF >/dev/null
    cmake --build --preset windows -j "$JOBS" --target ctbgen ctbgen-gui >/dev/null
    env -u SOURCE_DATE_EPOCH bash scripts/release.sh build-windows build-windows/release
  )
}

echo "== Commit $commit"
echo "== Primeira compilação: $work/a/ctbgen ($(date -u +%H:%M:%S) UTC)"
build_in "$work/a/ctbgen"
sleep 2
echo "== Segunda compilação: $work/segunda/outra-copia ($(date -u +%H:%M:%S) UTC)"
build_in "$work/segunda/outra-copia"

first="$work/a/ctbgen/build-windows/release/SHA256SUMS"
second="$work/segunda/outra-copia/build-windows/release/SHA256SUMS"
echo
cat "$first"
if diff "$first" "$second"; then
  echo "reproducible.sh: as duas compilações são idênticas ($(wc -l <"$first") arquivos)"
else
  echo "reproducible.sh: as compilações diferem (acima)" >&2
  exit 1
fi
