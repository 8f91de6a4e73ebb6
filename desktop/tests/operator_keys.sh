#!/usr/bin/env bash
# The desktop program driven as an operator drives it: keystrokes only (xdotool), under a real
# window manager, on the X display in $DISPLAY. After each way of leaving the generation window
# (Alt+F without a run; a run, Enter on its notice and Enter on "&Fechar"; Escape in the directory
# dialog; Tab and Space from the list; a box as the window opens, then the dialog under the window
# brought to the front) the frame must be the window manager's active window again and take Alt+C at once:
# without a window manager activation is the program's own affair and the fault cannot be seen.
# Works for both views: the directory is given as the program's entry takes it. The program must
# not run as root, which may write a table marked read-only.
#
#   operator_keys.sh TREE DIRECTORY-AS-TYPED PROGRAM [ARGS...]
#
# TREE is the legacy tree that DIRECTORY names, seen from here: a run must leave its CTB.TXT there.
set -euo pipefail

tree=$1
typed=$2
shift 2

frame="Gerador de aquivo texto para integração"
dialog="Selecionar Diretório"
window="Contabilidade DOS"
notice="Conclusão"

fail() {
  printf 'operator_keys: %s\n' "$*" >&2
  printf '  the active window is "%s"\n' "$(active_title)" >&2
  [ -s "$out" ] && sed 's/^/  program: /' "$out" | tail -20 >&2
  exit 1
}

active_title() { xdotool getactivewindow getwindowname 2>/dev/null || true; }

# The window manager's active window has this title (the program answers in its own time: each
# step waits for the window it opens, at most 30 s).
wait_active() {
  local i
  for i in $(seq 150); do
    [ "$(active_title)" = "$1" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for \"$1\""
    sleep 0.2
  done
  fail "\"$1\" did not become the active window ($2)"
}

keys() { xdotool key --clearmodifiers --delay 80 "$@"; }

out=$(mktemp)
trap 'kill "$pid" 2>/dev/null || true; rm -f "$out"' EXIT
"$@" >"$out" 2>&1 &
pid=$!

wait_active "$frame" "at the start"

open_window() {
  keys alt+c Return
  wait_active "$dialog" "Alt+C and Enter on the frame, $1"
  keys ctrl+a BackSpace
  xdotool type --delay 20 "$typed"
  keys Return
  wait_active "$window" "Enter in the directory dialog, $1"
}

# 1. Alt+F without a run.
open_window "the first time"
keys alt+f
wait_active "$frame" "after Alt+F closed the generation window without a run"

# 2. A run: Enter on its notice, Enter again on "&Fechar", which the notice leaves as the default.
open_window "after Alt+F"
rm -f "$tree/CTB.TXT"
keys alt+g
wait_active "$notice" "the run's notice"
keys Return
wait_active "$window" "after Enter on the notice"
keys Return
wait_active "$frame" "after Enter on \"&Fechar\" closed the generation window after a run"
[ -s "$tree/CTB.TXT" ] || fail "the run left no CTB.TXT in $tree"

# 3. The dialog alone, left with Escape.
keys alt+c Return
wait_active "$dialog" "Alt+C and Enter after a run"
keys Escape
wait_active "$frame" "after Escape closed the directory dialog"

# 4. The tab order from the list, where the window opens with the focus: "&Fechar" comes first
#    ("&Gerar" is last), so Tab and Space close the window without a run.
open_window "after Escape"
rm -f "$tree/CTB.TXT"
keys Tab space
wait_active "$frame" "after Tab and Space from the list, which should be on \"&Fechar\""
[ ! -e "$tree/CTB.TXT" ] || fail "Tab and Space from the list started a run"

# 5. A table that may only be read: "Acesso Negado" as the window opens, Enter, then the window.
#    The dialog under it, brought to the front by the window manager (as a click on it would),
#    takes no command: Alt+S opens no second window, and Escape never closes the dialog alone.
chmod a-w "$tree/HISTOR.DBF"
keys alt+c Return
wait_active "$dialog" "Alt+C and Enter after Tab and Space"
keys ctrl+a BackSpace
xdotool type --delay 20 "$typed"
keys Return
wait_active "Acesso Negado" "Enter in the directory dialog on a tree with a table that may only be read"
keys Return
wait_active "$window" "after Enter on \"Acesso Negado\""
shown() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
xdotool windowactivate "$(xdotool search --onlyvisible --name "^$dialog\$" | head -1)" 2>/dev/null || true
sleep 1
keys alt+s
for _ in $(seq 15); do
  [ "$(shown "$window")" -le 1 ] || fail "Alt+S in the dialog under the window opened a second \"$window\""
  [ "$(shown "Acesso Negado")" -eq 0 ] || fail "Alt+S in the dialog under the window opened another one (its box)"
  sleep 0.2
done
keys Escape
wait_active "$frame" "after Escape with the dialog brought to the front"
[ "$(shown "$window")" -eq 0 ] || fail "Escape closed the dialog and left \"$window\" open"
chmod u+w "$tree/HISTOR.DBF"

# The frame still has the keyboard: Alt+C and S end the program, with exit code 0.
keys alt+c s
for _ in $(seq 150); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$pid" 2>/dev/null && fail "Alt+C and S did not end the program"
rc=0
wait "$pid" || rc=$?
[ "$rc" -eq 0 ] || fail "the program ended with exit code $rc"
echo "operator_keys: the frame took the keyboard back after every close"
