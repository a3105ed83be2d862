#!/usr/bin/env bash
# The console at a terminal, as a person uses it: tmux runs it in a pane, types
# at it (arrows, Ctrl-R, Tab) and reads the screen back. Checks recall with Up,
# editing with Left inside a line, Ctrl-R search, Tab completion of a command
# and of a variable name, what a command the application refuses says, and the
# history kept for the next session.
#   tests/java/console_terminal_test.sh <vardelon-console.jar>
# AUTOMATION_REGISTRY must name the simulator's registration.
set -uo pipefail
jar="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
home="$(mktemp -d)"
socket="vardelon-console-test-$$"
failed=0

finish() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -rf "$home"
}
trap finish EXIT

# A new session running the console, with HOME in the scratch folder.
start_console() {
  tmux -L "$socket" -f /dev/null new-session -d -s "$1" -x 100 -y 40 \
    env HOME="$home" LANG=C.UTF-8 AUTOMATION_REGISTRY="$AUTOMATION_REGISTRY" TERM=screen \
    sh -c "java -jar '$jar'; echo \"console ended with \$?\"; sleep 600"
}

screen() { tmux -L "$socket" capture-pane -p -t "$1"; }

# Types: tmux key names (Up, Left, Tab, Enter, C-r) or literal text (-l).
keys() { tmux -L "$socket" send-keys -t "$@"; }
text() { tmux -L "$socket" send-keys -t "$1" -l "$2"; }

# How long a wait may last: the waits end as soon as the screen shows what
# they wait for, and a JVM starting on a loaded two-core machine is slow.
patience=120

# Waits until the screen shows the text $2 times (default once).
wait_for() {
  local session=$1 wanted=$2 times=${3:-1} deadline=$((SECONDS + patience))
  while [ $SECONDS -lt $deadline ]; do
    if [ "$(screen "$session" | grep -cF -- "$wanted")" -ge "$times" ]; then
      return 0
    fi
    sleep 0.1
  done
  echo "FAILED: the screen does not show \"$wanted\" ($times times):"
  screen "$session" | sed 's/^/  | /'
  failed=1
  return 1
}

# The line the cursor is on, as the screen shows it.
current_line() {
  local row
  row=$(tmux -L "$socket" display-message -p -t "$1" '#{cursor_y}')
  screen "$1" | sed -n "$((row + 1))p" | sed 's/ *$//'
}

expect_line() {
  local session=$1 wanted=$2 what=$3 line deadline=$((SECONDS + patience))
  while [ $SECONDS -lt $deadline ]; do
    line=$(current_line "$session")
    [ "$line" = "$wanted" ] && return 0
    sleep 0.1
  done
  echo "FAILED: $what: the line shows \"$line\", not \"$wanted\""
  failed=1
}

# Keys typed while a command runs would reach the terminal before line editing
# does; a person waits for the prompt, and so does this test.
prompt() { expect_line "$1" 'vardelon>' "${2:-the prompt}"; }

start_console first
wait_for first 'vardelon>' || exit 1
text first connect && keys first Enter
wait_for first 'connected'
prompt first

# Tab completes a command, and a variable name of the instance typed before it.
text first 'sta' && keys first Tab
expect_line first 'vardelon> status' 'Tab after "sta"'
keys first Enter
wait_for first 'VardelonLink'
prompt first
text first 'get 1 Sp' && keys first Tab
expect_line first 'vardelon> get 1 Speed' 'Tab after "get 1 Sp"'
keys first Enter
wait_for first 'Double 12.5'
prompt first

# Up recalls the lines before, newest first; Down goes back.
keys first Up
expect_line first 'vardelon> get 1 Speed' 'Up'
keys first Up
expect_line first 'vardelon> status' 'Up twice'
keys first Down
expect_line first 'vardelon> get 1 Speed' 'Up twice, then Down'
keys first Enter
wait_for first 'Double 12.5' 2
prompt first

# Left moves inside the line; what is typed there goes in the middle.
text first 'get 1 Cunt' && keys first Left Left Left && text first 'o'
expect_line first 'vardelon> get 1 Count' 'Left three times, then "o"'
keys first Enter
wait_for first 'Integer 42'
prompt first

# Ctrl-R finds an earlier line by what it holds.
keys first C-r && text first 'Spe'
wait_for first "get 1 Speed"
keys first Enter
wait_for first 'Double 12.5' 3
prompt first

# A command the application refuses says why, in the application's words.
text first 'execute frobnicate 1' && keys first Enter
wait_for first 'execute: line 1: unknown command "frobnicate"'
prompt first
text first 'open /no/such.model' && keys first Enter
wait_for first 'open: cannot read /no/such.model'
prompt first

text first exit && keys first Enter
wait_for first 'console ended with 0'
# The console's own refusals; the application's words above end otherwise.
if screen first | grep -qE 'type help for the list|Exception'; then
  echo "FAILED: the first session printed an error:"
  screen first | sed 's/^/  | /'
  failed=1
fi

# A new session finds the history of the last.
start_console second
wait_for second 'vardelon>'
prompt second
keys second C-r && text second 'Cou'
wait_for second 'get 1 Count'
keys second Enter
wait_for second 'get: not connected; connect first'
prompt second
keys second Up Up
expect_line second 'vardelon> exit' 'Up twice in a new session'
if ! grep -qx 'get 1 Count' <(sed 's/^[0-9]*://' "$home/.vardelon_history"); then
  echo "FAILED: ~/.vardelon_history does not hold \"get 1 Count\":"
  sed 's/^/  | /' "$home/.vardelon_history"
  failed=1
fi

# A history file JLine cannot read is said so, left as it is, and the session
# goes on without one.
keys second C-u C-d
wait_for second 'console ended with 0'
printf 'not a history line\n' >"$home/.vardelon_history"
start_console third
wait_for third "$home/.vardelon_history cannot be read"
prompt third
text third status && keys third Enter
wait_for third 'not connected'
prompt third
keys third C-d
wait_for third 'console ended with 0'
if [ "$(cat "$home/.vardelon_history")" != 'not a history line' ]; then
  echo "FAILED: the unreadable history file was changed"
  failed=1
fi

[ $failed -eq 0 ] && echo "The console at a terminal: all checks passed"
exit $failed
