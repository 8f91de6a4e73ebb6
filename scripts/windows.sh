#!/usr/bin/env bash
# Windows build, tested on this machine: cross-builds ctbgen.exe and the engine's tests with
# MinGW-w64 (preset "windows", build-windows/), runs the tests under Wine, runs ctbgen.exe on the
# sample directory and checks that its CTB.TXT is byte for byte the one the Linux build writes.
# Leaves a release folder and zip in build-windows/release/.
#
#   scripts/windows.sh            everything
#   CTB_WINDOWS_JOBS=4 scripts/windows.sh
#
# Installs what is missing (MinGW-w64, Wine, GoogleTest sources, CLI11) with apt-get.
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT="$(pwd)"
JOBS="${CTB_WINDOWS_JOBS:-$(nproc 2>/dev/null || echo 4)}"

say() { printf '\n== %s\n' "$*"; }
fail() { printf 'windows.sh: %s\n' "$*" >&2; exit 1; }

# --- what the cross build and the Wine run need ---------------------------------------------
# shellcheck source=packages.sh
source "$ROOT/scripts/packages.sh"
install_packages g++-mingw-w64-x86-64-posix wine64 wine googletest libcli11-dev cmake g++

# --- cross build ------------------------------------------------------------------------------
say "Compilando para Windows (build-windows)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$JOBS"

EXE="$ROOT/build-windows/cli/ctbgen.exe"
[ -f "$EXE" ] || fail "ctbgen.exe was not built"
# One file: nothing but system DLLs may be needed beside it.
dlls="$(x86_64-w64-mingw32-objdump -p "$EXE" | sed -n 's/^[[:space:]]*DLL Name: //p')"
for dll in $dlls; do
  case "$(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]')" in
    kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | shell32.dll | ws2_32.dll) ;;
    *) fail "ctbgen.exe needs $dll; it should be linked statically" ;;
  esac
done

# --- the Linux ctbgen, for the comparison -----------------------------------------------------
LINUX_CTBGEN="${CTB_LINUX_CTBGEN:-}"
if [ -z "$LINUX_CTBGEN" ]; then
  say "Compilando o ctbgen para Linux (build)"
  # build/ is the tree scripts/setup.sh keeps; reuse it as configured, whatever its generator.
  [ -f build/CMakeCache.txt ] || cmake --preset default >/dev/null
  cmake --build build -j "$JOBS" --target ctbgen
  LINUX_CTBGEN="$ROOT/build/cli/ctbgen"
fi
[ -x "$LINUX_CTBGEN" ] || fail "no Linux ctbgen at $LINUX_CTBGEN"

# --- Wine: its own prefix in a temporary folder, no display -----------------------------------
WORK="$(mktemp -d "${TMPDIR:-/tmp}/ctbgen-windows.XXXXXX")"

# As root, Wine lets a program write to a file marked read-only, which Windows never does; the
# tests run as an unprivileged user so that they see what a Windows user sees.
WINE_AS=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null 2>&1 || fail "running as root needs setpriv to run Wine unprivileged"
  chown 65534:65534 "$WORK"
  WINE_AS=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
wine_run() {
  "${WINE_AS[@]}" env -u DISPLAY -u WAYLAND_DISPLAY HOME="$WORK" WINEPREFIX="$WORK/prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" "$@"
}
cleanup() {
  if [ -d "$WORK/prefix" ]; then wine_run wineserver -k >/dev/null 2>&1 || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

say "Preparando o Wine (WINEPREFIX temporário)"
wine_run timeout 180 wineboot -i >/dev/null 2>&1 || fail "wineboot failed"

# --- the engine's tests under Wine ------------------------------------------------------------
status=0
shopt -s nullglob
tests=("$ROOT"/build-windows/*/*_tests.exe)
[ "${#tests[@]}" -gt 0 ] || fail "no test executables in build-windows"
for test in "${tests[@]}"; do
  name="${test#"$ROOT"/}"
  say "Testes: $name"
  # The tests find their data relative to the project root, as under CTest.
  if ! wine_run timeout 300 wine "$test" --gtest_brief=1 --gtest_color=no; then
    status=1
    echo "FALHOU: $name" >&2
  fi
done

# --- ctbgen.exe on the sample, against the Linux build ----------------------------------------
SAMPLE="$ROOT/samples/legacy"
[ -d "$SAMPLE" ] || SAMPLE="$ROOT/tests/data/reference/legacy"
say "ctbgen.exe sobre ${SAMPLE#"$ROOT"/}"
mkdir -p "$WORK/linux" "$WORK/windows"
cp -R "$SAMPLE/." "$WORK/linux/"
cp -R "$SAMPLE/." "$WORK/windows/"
chmod -R u+w "$WORK/linux" "$WORK/windows"
[ "${#WINE_AS[@]}" -eq 0 ] || chown -R 65534:65534 "$WORK/windows"

linux_rc=0
"$LINUX_CTBGEN" "$WORK/linux" >"$WORK/linux.out" 2>"$WORK/linux.err" || linux_rc=$?

# The directory as a Windows user gives it, drive letter and backslashes, ending with "\".
windows_dir="$(wine_run winepath -w "$WORK/windows" 2>/dev/null | tr -d '\r')"
[ -n "$windows_dir" ] || fail "winepath gave no Windows path for $WORK/windows"
windows_dir="${windows_dir%\\}\\"
windows_rc=0
(cd "$WORK" && wine_run timeout 300 wine "$EXE" "$windows_dir" >"$WORK/windows.out" 2>"$WORK/windows.err") \
  || windows_rc=$?

echo "Linux: saída $linux_rc; Windows: saída $windows_rc"
if [ "$linux_rc" -ne "$windows_rc" ]; then
  status=1
  echo "FALHOU: exit codes differ (Linux $linux_rc, Windows $windows_rc)" >&2
  sed 's/^/  windows stderr: /' "$WORK/windows.err" >&2
fi
if [ ! -f "$WORK/windows/CTB.TXT" ]; then
  status=1
  echo "FALHOU: ctbgen.exe wrote no CTB.TXT" >&2
  sed 's/^/  windows stderr: /' "$WORK/windows.err" >&2
elif ! cmp "$WORK/linux/CTB.TXT" "$WORK/windows/CTB.TXT"; then
  status=1
  echo "FALHOU: the Windows CTB.TXT differs from the Linux one" >&2
else
  echo "CTB.TXT idêntico: $(wc -c <"$WORK/windows/CTB.TXT") bytes, $(($(wc -c <"$WORK/windows/CTB.TXT") / 1202)) linhas"
fi
# The log too, once each names the directory the same way.
normalise() {
  local text
  text="$(cat "$1")"
  text="${text//"$2"/<DIR>/}"
  printf '%s\n' "${text//\\//}"
}
if ! diff <(normalise "$WORK/linux.out" "$WORK/linux/") <(normalise "$WORK/windows.out" "$windows_dir") >"$WORK/log.diff"; then
  status=1
  echo "FALHOU: the Windows log differs from the Linux one:" >&2
  head -20 "$WORK/log.diff" >&2
fi

# --- release layout ---------------------------------------------------------------------------
if [ "$status" -eq 0 ]; then
  version="$(sed -n 's/^project(ctbgen VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
  release="$ROOT/build-windows/release"
  folder="ctbgen-${version:-dev}-windows-x86_64"
  rm -rf "$release"
  mkdir -p "$release/$folder"
  x86_64-w64-mingw32-strip -o "$release/$folder/ctbgen.exe" "$EXE"
  [ -f README.md ] && cp README.md "$release/$folder/README.md"
  (cd "$release" && cmake -E tar cf "$folder.zip" --format=zip "$folder")
  say "Pacote: build-windows/release/$folder.zip"
fi

if [ "$status" -ne 0 ]; then
  echo "windows.sh: FALHOU" >&2
  exit 1
fi
echo "windows.sh: tudo certo"
