# Sourced by the set-up scripts: install_packages PKG... installs, with apt-get, only the Debian
# packages that are not installed yet (through sudo when not run as root).
install_packages() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "==> Sem dpkg: instale à mão $*" >&2
    return 0
  fi
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "==> Instalando ${missing[*]}"
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}
