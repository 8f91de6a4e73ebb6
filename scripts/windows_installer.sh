# shellcheck shell=bash disable=SC2034,SC2154
# Sourced by scripts/windows.sh once the release is built (scripts/release.sh): the installer under
# Wine, run silently as the unprivileged user, in both modes.
#
#   for the current user  an older version installed, then the release over it (no mode switch: the
#                         mode there is kept): only the user's profile and HKCU change, the settings
#                         file keeps its bytes, the installed ctbgen.exe writes the Linux CTB.TXT on
#                         a generated tree, and the uninstaller (settings kept) leaves the folders and
#                         the registry as they were before (the settings included)
#   for all users         Program Files and HKLM; a CTB.TXT in the program's folder stays, and
#                         /RemoveSettings takes the settings away
#
# Uses from windows.sh: WORK, WINE_AS, wine_run, winpath, status, SAMPLE, LINUX_CTBGEN, TREE_MAKER,
# release_folder (the release's folder), setup (its installer) and version.

installer_fail() { status=1; echo "FALHOU: $*" >&2; }
drive="$WORK/prefix/drive_c"
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\ctbgen'

# The state the installer may touch: every path on drive C: (the temporary folders aside) and the
# registry as Wine saves it once its server has ended, the keys' write times left out. Not compared:
# the device classes and devices, which Wine's display driver writes anew at each start, and the
# removal at the next start of Windows of the uninstaller's own copy in %TEMP% that NSIS asks for
# (Windows grants it only to an administrator; Wine to everyone).
registry_as_kept() {
  sed -e '/^#time=/d' -e 's/^\(\[.*\]\) [0-9]*$/\1/' "$1" |
    awk '/^\[/ { wine = index($0, "[System\\\\CurrentControlSet\\\\Control\\\\Class\\\\") == 1 ||
                         index($0, "[System\\\\CurrentControlSet\\\\Enum\\\\") == 1 }
         !wine && !/^"PendingFileRenameOperations"=.*\\\\Temp\\\\~nsu[0-9]*\.tmp\\\\Un\.exe/'
}
snapshot() {
  wine_run wineserver -w
  (cd "$drive" && find . -path './users/*/Temp' -prune -o -print | LC_ALL=C sort) >"$1.files"
  registry_as_kept "$WORK/prefix/system.reg" >"$1.system.reg"
  registry_as_kept "$WORK/prefix/user.reg" >"$1.user.reg"
}
# What differs between two snapshots, as diff lines; nothing when they are the same.
snapshot_diff() {
  local part
  for part in files system.reg user.reg; do
    diff "$1.$part" "$2.$part" | sed -n "s/^\([<>]\)/$part \1/p" || true
  done
}
installer_run() { wine_run timeout 120 wine "$@" && wine_run wineserver -w; }
# A value of the uninstall entry, empty when there is none.
entry_value() {
  wine_run wine reg query "$1\\$uninstall_key" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
as_wine_user() { [ "${#WINE_AS[@]}" -eq 0 ] || chown -R 65534:65534 "$@"; }

# Wine gives every user administrator rights; that the installer asks for none at its start is in
# its manifest.
grep -aq 'requestedExecutionLevel level="asInvoker"' "$setup" || installer_fail "the installer asks for elevation at its start"
cp "$setup" "$WORK/setup.exe"
makensis -V1 -DVERSION=0.9.0 -DBINDIR="$release_folder" \
  -DOUTFILE="$WORK/older-setup.exe" "$ROOT/installer/ctbgen.nsi" || fail "makensis failed (older version)"
local_appdata="$(wine_run wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')"
profile="$(wine_run wine cmd /c 'echo %USERPROFILE%' 2>/dev/null | tr -d '\r')"
profile_dir="./$(printf '%s' "${profile#[Cc]:\\}" | tr '\\' '/')/"
settings="$(wine_run winepath -u "$local_appdata\\ctbgen-gui\\gexlot.INI" 2>/dev/null)"
[ -n "$local_appdata" ] && [ "$profile_dir" != "./" ] && [ -n "$settings" ] || fail "no user profile in the Wine prefix"
# Settings with bytes of their own: a section of another program's and the recorded sections.
write_settings() {
  mkdir -p "$(dirname "$settings")"
  printf '[Outro]\r\nchave=valor \xe9\r\n[__Dont_Touch_Me__]\r\nSectors=2\r\nSectors_1=1,2\r\nSectors_2=a\r\n' >"$settings"
  cp "$settings" "$WORK/settings.expected"
  as_wine_user "$(dirname "$settings")"
}

# --- for the current user: install, upgrade, use, uninstall ----------------------------------------
say "Instalação para o usuário atual (/S /CurrentUser), atualização e desinstalação sob o Wine"
# The settings are there before the programs: the uninstall has to leave them as they were.
write_settings
snapshot "$WORK/before"
installer_run "$WORK/older-setup.exe" /S /CurrentUser || installer_fail "the per-user silent install"
snapshot "$WORK/per-user"
# Outside the profile nothing, and nothing under HKLM.
outside="$(snapshot_diff "$WORK/before" "$WORK/per-user" | grep -v -e "^files [<>] ${profile_dir//./\\.}" -e "^user.reg " || true)"
if [ -n "$outside" ]; then
  installer_fail "the per-user install wrote outside the profile and HKCU:"
  sed 's/^/  /' <<<"$outside" | head -20 >&2
fi
user_dir="$(wine_run winepath -u "$local_appdata\\Programs\\ctbgen" 2>/dev/null)"
for f in ctbgen.exe ctbgen-gui.exe ajuda.html uninstall.exe; do
  [ -f "$user_dir/$f" ] || installer_fail "$f is not in %LOCALAPPDATA%\\Programs\\ctbgen"
done
grep -q "^${profile_dir//./\\.}.*/Start Menu/Programs/Gerador CTB.TXT.lnk\$" "$WORK/per-user.files" ||
  installer_fail "no Start-menu shortcut \"Gerador CTB.TXT\" in the profile"
[ "$(entry_value HKCU DisplayVersion)" = 0.9.0 ] || installer_fail "no uninstall entry under HKCU"

installer_run "$WORK/setup.exe" /S || installer_fail "the upgrade"
[ "$(entry_value HKCU DisplayVersion)" = "$version" ] || installer_fail "the upgrade did not take the per-user installation's place"
cmp -s "$user_dir/ctbgen.exe" "$release_folder/ctbgen.exe" ||
  installer_fail "the upgrade left the older ctbgen.exe"
cmp -s "$settings" "$WORK/settings.expected" || installer_fail "the upgrade changed the settings file"

# The installed console program on a generated tree, against the Linux build.
tree="$WORK/generated"
if [ -n "$TREE_MAKER" ]; then
  "$TREE_MAKER" "$tree/linux" --journal-lines 3000 --seed 7 >/dev/null
else
  mkdir -p "$tree/linux" && cp -R "$SAMPLE/." "$tree/linux/"
fi
cp -R "$tree/linux" "$tree/windows"
chmod -R u+w "$tree"
as_wine_user "$tree/windows"
"$LINUX_CTBGEN" "$tree/linux" >/dev/null 2>&1 || true
(cd "$WORK" && wine_run timeout 300 wine "$local_appdata\\Programs\\ctbgen\\ctbgen.exe" "$(winpath "$tree/windows")\\" \
  >/dev/null 2>"$WORK/installed.err") || true
if [ ! -s "$tree/linux/CTB.TXT" ] || ! cmp -s "$tree/linux/CTB.TXT" "$tree/windows/CTB.TXT"; then
  installer_fail "the installed ctbgen.exe wrote another CTB.TXT on the ${TREE_MAKER:+generated }tree"
  sed 's/^/  stderr: /' "$WORK/installed.err" >&2
else
  echo "ctbgen.exe instalado: CTB.TXT idêntico ao do Linux ($(($(wc -c <"$tree/linux/CTB.TXT") / 1202)) linhas)"
fi

installer_run "$local_appdata\\Programs\\ctbgen\\uninstall.exe" /S || installer_fail "the per-user silent uninstall"
cmp -s "$settings" "$WORK/settings.expected" || installer_fail "the uninstall took the settings file without being asked"
snapshot "$WORK/after"
left="$(snapshot_diff "$WORK/before" "$WORK/after")"
if [ -n "$left" ]; then
  installer_fail "the per-user uninstall left (or removed) this:"
  sed 's/^/  /' <<<"$left" | head -20 >&2
else
  echo "Para o usuário atual: instalado, atualizado, usado e desinstalado; restou: nada"
fi

# --- for all users -------------------------------------------------------------------------------
say "Instalação para todos os usuários (/S /AllUsers) e desinstalação com /RemoveSettings"
rm -rf "$(dirname "$settings")"
snapshot "$WORK/before-all"
write_settings
installer_run "$WORK/setup.exe" /S /AllUsers || installer_fail "the all-users silent install"
installed="$drive/Program Files/ctbgen"
for f in ctbgen.exe ctbgen-gui.exe ajuda.html uninstall.exe; do
  [ -f "$installed/$f" ] || installer_fail "$f is not in Program Files\\ctbgen"
done
[ -f "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Gerador CTB.TXT.lnk" ] ||
  installer_fail "no Start-menu shortcut \"Gerador CTB.TXT\" for all users"
[ "$(entry_value HKLM DisplayVersion)" = "$version" ] || installer_fail "no uninstall entry under HKLM"
[ -z "$(entry_value HKCU DisplayVersion)" ] || installer_fail "the all-users install wrote an entry under HKCU"
# A file of the user's in the program's folder.
printf 'do usuário\r\n' >"$installed/CTB.TXT"
as_wine_user "$installed/CTB.TXT"
installer_run 'C:\Program Files\ctbgen\uninstall.exe' /S /RemoveSettings || installer_fail "the all-users silent uninstall"
[ -f "$installed/CTB.TXT" ] || installer_fail "the uninstall took a CTB.TXT it did not install"
[ ! -e "$settings" ] || installer_fail "/RemoveSettings left the settings file"
rm -rf "$installed"
snapshot "$WORK/after-all"
left="$(snapshot_diff "$WORK/before-all" "$WORK/after-all")"
if [ -n "$left" ]; then
  installer_fail "the all-users uninstall left (or removed) this:"
  sed 's/^/  /' <<<"$left" | head -20 >&2
else
  echo "Para todos os usuários: instalado e desinstalado (configurações apagadas a pedido); restou: nada"
fi
