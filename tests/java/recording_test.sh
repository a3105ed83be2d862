#!/usr/bin/env bash
# Recording a session: the examples and the console's tour run against the
# simulator with VARDELON_LINK_RECORD set, print what they print without it,
# and leave a recording of every call, one numbered line each.
#   tests/java/recording_test.sh <build folder>
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "$1" && pwd)"
export AUTOMATION_REGISTRY="$build/vardelon-simulator.reg"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# run <name> <command...>: once plainly, once recording to $work/<name>.rec.
run() {
  local name="$1"
  shift
  "$@" >"$work/$name.plain" 2>&1
  VARDELON_LINK_RECORD="$work/$name.rec" "$@" >"$work/$name.recorded" 2>&1
  cmp -s "$work/$name.plain" "$work/$name.recorded" ||
    fail "$name printed something else while recording"
  [ -s "$work/$name.rec" ] || { fail "$name left no recording"; return; }
  [ "$(head -n 1 "$work/$name.rec")" = "vardelon-recording 1" ] ||
    fail "$name: the recording does not start with its format and version"
  # Every other line: step, thread, member, arguments, outcome; steps count up.
  awk -v name="$name" 'NR > 1 {
      if ($1 != NR - 1) { print "FAILED: " name " line " NR " is step " $1; bad = 1 }
      if ($0 !~ /^[0-9]+ thread [0-9]+ [A-Za-z]+ \(.*\) -> (ok|failed 0x[0-9a-f]{8})/) {
        print "FAILED: " name " line " NR ": " substr($0, 1, 200); bad = 1
      }
    } END { exit bad }' "$work/$name.rec" || failed=1
}

# expect <name> <line>: the recording holds the call, whatever its thread.
expect() {
  grep -qF -- " $2" "$work/$1.rec" || fail "$1: no call \"$2\" in the recording"
}

java_example() {
  java -Xcheck:jni -cp "$build/lib/vardelon-link.jar" "$root/examples/$1.java"
}
run read java_example ReadVariables
expect read 'Version () -> ok "Vardelon Simulator 1.0"'
expect read 'GetVariableValueByName (int:1, "Grid") -> ok double:[[1, 2, 3], [4, 5, 6]]'
expect read 'GetVariableValueByName (int:1, "Enabled") -> ok boolean:true'
run write java_example WriteVariables
expect write 'SetVariableValues (int:2, &int:{0}, &variant:{double:3.5}) -> ok &int:{0} &variant:{double:3.5}'
run tour "$root/scripts/tour.sh" --tour-only "$build"
expect tour 'Quit () -> ok'
exit $failed
