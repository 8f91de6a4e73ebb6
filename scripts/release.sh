#!/usr/bin/env bash
# The release of the Windows programs, from a cross build (cmake --preset windows): the folder
# ctbgen-<version>-windows-x86_64 (both programs stripped, README.md, ajuda.html), its zip, the
# installer, and SHA256SUMS over every one of these files.
#
#   scripts/release.sh [BUILD_DIR [OUT_DIR]]    (default: build-windows and BUILD_DIR/release)
#
# The same commit gives the same bytes wherever and whenever it is built (with the same Debian
# packages of MinGW-w64, zip and NSIS): every time written into the files, the programs' header
# included, is the commit's date (SOURCE_DATE_EPOCH, from git unless set), the files go into the zip
# in one order with no owner, and the installer holds no file times. scripts/reproducible.sh checks it.
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT="$(pwd)"
build="${1:-build-windows}"
out="${2:-$build/release}"
fail() { printf 'release.sh: %s\n' "$*" >&2; exit 1; }

for tool in x86_64-w64-mingw32-strip zip makensis sha256sum; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/windows.sh installs it)"
done
exe="$build/cli/ctbgen.exe"
gui_exe="$build/app_win32/ctbgen-gui.exe"
[ -f "$exe" ] && [ -f "$gui_exe" ] || fail "no ctbgen.exe and ctbgen-gui.exe in $build: build it first"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if SOURCE_DATE_EPOCH="$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null)" && [ -n "$SOURCE_DATE_EPOCH" ]; then
    [ -z "$(git -C "$ROOT" status --porcelain --untracked-files=no)" ] \
      || echo "release.sh: arquivos alterados desde o commit: o pacote não é o do commit" >&2
  else
    SOURCE_DATE_EPOCH="$(date +%s)"
    echo "release.sh: fora de um repositório git: datas de agora, pacote não reproduzível" >&2
  fi
fi
export SOURCE_DATE_EPOCH

version="$(sed -n 's/^project(ctbgen VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")"
[ -n "$version" ] || fail "no version in CMakeLists.txt"
folder="ctbgen-$version-windows-x86_64"
rm -rf "$out"
mkdir -p "$out/$folder"
out="$(cd "$out" && pwd)"

# strip writes SOURCE_DATE_EPOCH as the programs' link time.
x86_64-w64-mingw32-strip -o "$out/$folder/ctbgen.exe" "$exe"
x86_64-w64-mingw32-strip -o "$out/$folder/ctbgen-gui.exe" "$gui_exe"
cp "$ROOT/README.md" "$out/$folder/README.md"
cp "$ROOT/docs/ajuda.html" "$out/$folder/ajuda.html"
chmod 644 "$out/$folder"/*
touch -d "@$SOURCE_DATE_EPOCH" "$out/$folder"/* "$out/$folder"

# Sorted names, no extra fields (owner, Unix times), no folder entries; zip writes the local time.
files=()
while IFS= read -r f; do files+=("$folder/$f"); done < <(cd "$out/$folder" && LC_ALL=C ls -1)
(cd "$out" && TZ=UTC zip -q -X -D "$folder.zip" "${files[@]}")

makensis -V2 -DVERSION="$version" -DBINDIR="$out/$folder" -DOUTFILE="$out/$folder-setup.exe" \
  "$ROOT/installer/ctbgen.nsi" || fail "makensis failed"
touch -d "@$SOURCE_DATE_EPOCH" "$out/$folder.zip" "$out/$folder-setup.exe"

(cd "$out" && sha256sum "${files[@]}" "$folder.zip" "$folder-setup.exe" >SHA256SUMS)
echo "Pacote em ${out#"$ROOT"/}: $folder/, $folder.zip, $folder-setup.exe, SHA256SUMS"
