#!/usr/bin/env bash
# Windows build, tested on this machine: cross-builds ctbgen.exe, ctbgen-gui.exe and the tests with
# MinGW-w64 (preset "windows", build-windows/), runs the tests under Wine on a virtual X display
# (Xvfb), the GUI test included, runs ctbgen.exe on the sample directory and checks that its CTB.TXT
# is byte for byte the one the Linux build writes. Leaves a release folder, its zip and the
# installer (NSIS) in build-windows/release/ with their SHA256SUMS (scripts/release.sh), after
# installing, upgrading, using and uninstalling it silently under Wine, for the current user and
# for all users (scripts/windows_installer.sh). The GUI test's pictures of the windows go to
# build-windows/screenshots/.
#
#   scripts/windows.sh            everything
#   CTB_WINDOWS_JOBS=4 scripts/windows.sh
#
# Installs what is missing (MinGW-w64, Wine, Xvfb, NSIS, zip, GoogleTest sources, CLI11) with apt-get.
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT="$(pwd)"
JOBS="${CTB_WINDOWS_JOBS:-$(nproc 2>/dev/null || echo 4)}"

say() { printf '\n== %s\n' "$*"; }
fail() { printf 'windows.sh: %s\n' "$*" >&2; exit 1; }

# As root the Wine side runs unprivileged (below), and a checkout under a home only its owner may
# enter (root's own, mode 700) is out of its reach: every test program would fail to start. The
# script then runs in a mount namespace of its own, where the first folder on the way that the
# unprivileged user cannot enter is replaced by an open, empty one with the checkout mounted at
# its place. Nothing changes on the disk, and the namespace ends with the script.
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1 && ! as_nobody test -x "$ROOT"; then
  if [ -z "${CTB_WINDOWS_OPENED:-}" ]; then
    command -v unshare >/dev/null 2>&1 || fail "the checkout is out of the unprivileged user's reach, and there is no unshare"
    exec unshare --mount --propagation private env CTB_WINDOWS_OPENED=1 bash "$ROOT/scripts/windows.sh" "$@"
  fi
  closed=/
  while [ "$closed" != "$ROOT" ]; do
    closed="${closed%/}/$(printf '%s' "${ROOT#"${closed%/}"/}" | cut -d/ -f1)"
    as_nobody test -x "$closed" || break
  done
  held="$(mktemp -d "${TMPDIR:-/tmp}/ctbgen-checkout.XXXXXX")"
  mount --bind "$ROOT" "$held"
  mount -t tmpfs -o mode=755 tmpfs "$closed"
  mkdir -p "$ROOT"
  mount --bind "$held" "$ROOT"
  as_nobody test -x "$ROOT" || fail "the checkout stays out of the unprivileged user's reach"
  say "Checkout aberto ao usuário sem privilégios (namespace de montagem próprio, $closed)"
fi

# --- what the cross build and the Wine run need ---------------------------------------------
# shellcheck source=packages.sh
source "$ROOT/scripts/packages.sh"
install_packages g++-mingw-w64-x86-64-posix wine64 wine googletest libcli11-dev cmake g++ xvfb nsis openbox xdotool zip

# --- cross build ------------------------------------------------------------------------------
say "Compilando para Windows (build-windows)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$JOBS"

EXE="$ROOT/build-windows/cli/ctbgen.exe"
GUI_EXE="$ROOT/build-windows/app_win32/ctbgen-gui.exe"
# One file each: nothing but system DLLs may be needed beside them.
check_system_dlls() {
  [ -f "$1" ] || fail "$(basename "$1") was not built"
  local dll
  for dll in $(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
    case "$(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]')" in
      kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | shell32.dll | ws2_32.dll | gdi32.dll | \
        comctl32.dll | ole32.dll | bcrypt.dll) ;;
      *) fail "$(basename "$1") needs $dll; it should be linked statically" ;;
    esac
  done
}
check_system_dlls "$EXE"
check_system_dlls "$GUI_EXE"

# --- the Linux ctbgen, for the comparison -----------------------------------------------------
LINUX_CTBGEN="${CTB_LINUX_CTBGEN:-}"
TREE_MAKER=""
if [ -z "$LINUX_CTBGEN" ]; then
  say "Compilando o ctbgen para Linux (build)"
  # build/ is the tree scripts/setup.sh keeps; reuse it as configured, whatever its generator.
  [ -f build/CMakeCache.txt ] || cmake --preset default >/dev/null
  cmake --build build -j "$JOBS" --target ctbgen
  LINUX_CTBGEN="$ROOT/build/cli/ctbgen"
  # The generator of legacy trees, when the benchmarks are built there.
  if grep -q '^CTB_BUILD_BENCH:BOOL=ON' build/CMakeCache.txt; then
    cmake --build build -j "$JOBS" --target make_legacy_tree
    TREE_MAKER="$ROOT/build/bench/make_legacy_tree"
  fi
fi
[ -x "$LINUX_CTBGEN" ] || fail "no Linux ctbgen at $LINUX_CTBGEN"

# --- Wine: its own prefix in a temporary folder, on a virtual display of its own ---------------
WORK="$(mktemp -d "${TMPDIR:-/tmp}/ctbgen-windows.XXXXXX")"

# As root, Wine lets a program write to a file marked read-only, which Windows never does; the
# tests run as an unprivileged user so that they see what a Windows user sees.
WINE_AS=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null 2>&1 || fail "running as root needs setpriv to run Wine unprivileged"
  chown 65534:65534 "$WORK"
  WINE_AS=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# Xvfb picks a free display number and writes it to fd 3; no TCP, no access control needed.
XVFB_PID=""
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac 3>"$WORK/display" >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || fail "Xvfb did not start"
WINE_DISPLAY=":$(tr -d '[:space:]' <"$WORK/display")"

# Without winemenubuilder: Wine would mirror each Start-menu shortcut into the Unix home and note
# it under HKCU, where the installer's checks would find it.
wine_run() {
  "${WINE_AS[@]}" env -u WAYLAND_DISPLAY DISPLAY="$WINE_DISPLAY" HOME="$WORK" WINEPREFIX="$WORK/prefix" \
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" "$@"
}
cleanup() {
  if [ -d "$WORK/prefix" ]; then wine_run wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# --- a window manager on the display ---------------------------------------------------------
# openbox, as on an operator's desktop: every test below runs under it. It ends with the display.
wine_run openbox --sm-disable --startup "touch $WORK/openbox-ready" >/dev/null 2>&1 &
for _ in $(seq 100); do [ -e "$WORK/openbox-ready" ] && break; sleep 0.1; done
[ -e "$WORK/openbox-ready" ] || fail "openbox did not start"

say "Preparando o Wine (WINEPREFIX temporário, tela virtual $WINE_DISPLAY)"
wine_run timeout 180 wineboot -i >/dev/null 2>&1 || fail "wineboot failed"
# Without a window manager on the display, Wine draws the windows' title bars and borders itself,
# as Windows does (and as the screenshots show them).
wine_run wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
wine_run wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
winpath() { wine_run winepath -w "$1" 2>/dev/null | tr -d '\r'; }

# --- the engine's tests under Wine ------------------------------------------------------------
status=0
shopt -s nullglob
tests=("$ROOT"/build-windows/*/*_tests.exe)
[ "${#tests[@]}" -gt 0 ] || fail "no test executables in build-windows"
mkdir -p "$WORK/screenshots"
[ "${#WINE_AS[@]}" -eq 0 ] || chown 65534:65534 "$WORK/screenshots"
for test in "${tests[@]}"; do
  name="${test#"$ROOT"/}"
  say "Testes: $name"
  extra=()
  # The GUI test also takes the pictures of the windows.
  case "$name" in */win32_gui_tests.exe) extra=(--screenshots "$(winpath "$WORK/screenshots")") ;; esac
  # The tests find their data relative to the project root, as under CTest.
  if ! wine_run timeout 300 wine "$test" --gtest_brief=1 --gtest_color=no "${extra[@]}"; then
    status=1
    echo "FALHOU: $name" >&2
  fi
done
if compgen -G "$WORK/screenshots/*.png" >/dev/null; then
  mkdir -p "$ROOT/build-windows/screenshots"
  cp "$WORK"/screenshots/*.png "$ROOT/build-windows/screenshots/"
fi

# --- ctbgen-gui.exe driven by keystrokes under the window manager ------------------------------
# The GUI test's windows are left to Wine (undecorated, unmanaged: the screenshots are Windows'
# look); the program itself is managed by openbox here, so that activation is the window
# manager's answer, as for an operator.
say "Teclado sob o openbox: ctbgen-gui.exe"
keys_tree="$WORK/keys"
mkdir -p "$keys_tree"
cp -R "$ROOT/samples/legacy/." "$keys_tree/"
chmod -R u+w "$keys_tree"
[ "${#WINE_AS[@]}" -eq 0 ] || chown -R 65534:65534 "$keys_tree"
for value in Managed Decorated; do
  wine_run wine reg add 'HKCU\Software\Wine\AppDefaults\ctbgen-gui.exe\X11 Driver' /v "$value" /t REG_SZ /d Y /f \
    >/dev/null 2>&1
done
keys_dir="$(winpath "$keys_tree")"
if ! wine_run timeout 300 bash "$ROOT/desktop/tests/operator_keys.sh" "$keys_tree" "${keys_dir%\\}\\" wine "$GUI_EXE"; then
  status=1
  echo "FALHOU: ctbgen-gui.exe driven by keystrokes under openbox" >&2
fi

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
windows_dir="$(winpath "$WORK/windows")"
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

# --- release: the folder, its zip, the installer and SHA256SUMS (scripts/release.sh) ----------
if [ "$status" -eq 0 ]; then
  say "Pacote e instalador em build-windows/release"
  bash "$ROOT/scripts/release.sh" build-windows build-windows/release || fail "scripts/release.sh failed"
  version="$(sed -n 's/^project(ctbgen VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
  release_folder="$ROOT/build-windows/release/ctbgen-$version-windows-x86_64"
  setup="$release_folder-setup.exe"
fi

# --- the installer under Wine, in both modes (scripts/windows_installer.sh) -----------------------
if [ "$status" -eq 0 ]; then
  # shellcheck source=windows_installer.sh
  source "$ROOT/scripts/windows_installer.sh"
fi

if [ "$status" -ne 0 ]; then
  echo "windows.sh: FALHOU" >&2
  exit 1
fi
echo "windows.sh: tudo certo"
