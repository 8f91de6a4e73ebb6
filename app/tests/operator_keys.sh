#!/usr/bin/env bash
# The Qt view driven by keystrokes under a window manager (desktop/tests/operator_keys.sh) on a
# fresh copy of a legacy tree, with a settings folder of its own.
#
#   operator_keys.sh SOURCE-TREE PROGRAM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ctb-qt-keys.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree"
cp -R "$1/." "$work/tree/"
chmod -R u+w "$work/tree"
XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=xcb \
  bash "$here/../../desktop/tests/operator_keys.sh" "$work/tree" "$work/tree/" "$2"
