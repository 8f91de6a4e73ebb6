#!/usr/bin/env bash
# The Qt view driven by keystrokes under a window manager (desktop/tests/operator_keys.sh) on a
# fresh copy of a legacy tree, with a settings folder of its own. As root the program runs as
# nobody, from a copy beside the tree, so that a table marked read-only is one it cannot write.
#
#   operator_keys.sh SOURCE-TREE PROGRAM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ctb-qt-keys.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree" "$work/config"
cp -R "$1/." "$work/tree/"
chmod -R u+w "$work/tree"
program=$2
keys="$here/../../desktop/tests/operator_keys.sh"
as=()
if [ "$(id -u)" -eq 0 ]; then
  mkdir -p "$work/bin"
  cp "$program" "$work/bin/"
  [ -f "$(dirname "$program")/ajuda.html" ] && cp "$(dirname "$program")/ajuda.html" "$work/bin/"
  cp "$keys" "$work/bin/"
  program="$work/bin/$(basename "$program")"
  keys="$work/bin/operator_keys.sh"
  chown -R 65534:65534 "$work"
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=xcb \
  "${as[@]}" bash "$keys" "$work/tree" "$work/tree/" "$program"
