#!/usr/bin/env bash
# Recording a session and replaying it: the examples and the console's tour
# run against the simulator with VARDELON_LINK_RECORD set, print what they
# print without it, and leave a recording of every call, one numbered line
# each; the simulator then answers them from the recording alone, in order
# (strict) and by member and arguments (key), and a program that differs from
# its recording fails with a report that names the recorded call by its line.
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
      if ($0 !~ /^[0-9]+ thread [0-9]+ [A-Za-z]+ \(.*\) -> (ok|failed 0x[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])/) {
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
java_fixture() {
  java -Xcheck:jni -cp "$build/lib/vardelon-link.jar" "$root/tests/java/recording/$1.java"
}
run read java_example ReadVariables
expect read 'Version () -> ok "Vardelon Simulator 1.0"'
expect read 'GetVariableValueByName (int:1, "Grid") -> ok double:[[1, 2, 3], [4, 5, 6]]'
expect read 'GetVariableValueByName (int:1, "Enabled") -> ok boolean:true'
run write java_example WriteVariables
expect write 'SetVariableValues (int:2, &int:{0}, &variant:{double:3.5}) -> ok &int:{0} &variant:{double:3.5}'
run tour "$root/scripts/tour.sh" --tour-only "$build"
expect tour 'Quit () -> ok'
# Threads are numbered by their first call: the same program recorded again
# gives the same file.
run tour_again "$root/scripts/tour.sh" --tour-only "$build"
cmp -s "$work/tour.rec" "$work/tour_again.rec" || {
  fail "the tour recorded twice gave two different files:"
  diff "$work/tour.rec" "$work/tour_again.rec" | head -10
}
# Refusals keep their code and exception record; each thread its number.
run failures java_fixture FailuresAndThreads
expect failures 'Open ("missing.model") -> failed 0x80020009 source "Vardelon.Application" description "cannot read missing.model"'
expect failures 'GetVariableValueByName (int:1, "Nope") -> failed 0x80020009 source "Vardelon.Application" description "instance 1 has no variable \"Nope\""'
expect failures 'GetVariableValueByName (int:1, "Right2") -> ok double:[[2, 0.5], [-2, 1e-300]]'
[ "$(awk 'NR > 1 && $4 == "SetVariableValueByName" { print $3 }' "$work/failures.rec" | sort -u |
  tr '\n' ' ')" = "2 3 " ] || fail "the two threads' calls are not threads 2 and 3"
[ "$(awk 'NR == 2 { print $3 }' "$work/failures.rec")" = 1 ] || fail "the first call is not thread 1"

# replay <name> <mode> <recording> <command...>: the report goes to
# $work/<name>.<mode>.report, the output to $work/<name>.<mode>.
replay() {
  local name="$1" mode="$2" recording="$3"
  shift 3
  rm -f "$work/$name.$mode.report"
  VARDELON_SIMULATOR_REPLAY="$recording" VARDELON_SIMULATOR_REPLAY_MODE="$mode" \
    VARDELON_SIMULATOR_REPLAY_REPORT="$work/$name.$mode.report" "$@" >"$work/$name.$mode" 2>&1
}

# The same program replayed prints the same and leaves nothing to report; in
# the modes MODES names, both unless set.
same() {
  local name="$1"
  shift
  for mode in ${MODES:-strict key}; do
    replay "$name" "$mode" "$work/$name.rec" "$@"
    cmp -s "$work/$name.plain" "$work/$name.$mode" || {
      fail "$name replayed ($mode) printed something else:"
      diff "$work/$name.plain" "$work/$name.$mode" | head -20
    }
    if [ ! -f "$work/$name.$mode.report" ]; then
      fail "$name replayed ($mode) wrote no report"
    elif [ -s "$work/$name.$mode.report" ]; then
      fail "$name replayed ($mode) reported:"
      head -5 "$work/$name.$mode.report"
    fi
  done
}
same read java_example ReadVariables
same write java_example WriteVariables
same tour "$root/scripts/tour.sh" --tour-only "$build"
# Threads interleave differently in each run: only the key mode answers them.
MODES=key same failures java_fixture FailuresAndThreads

# Letting go of the application to connect again does not end the replay:
# the calls after it are not reported as missing.
console() {
  java -Xcheck:jni -jar "$build/lib/vardelon-console.jar" "$@"
}
run again console connect version disconnect connect version quit
expect again 'Quit () -> ok'
same again console connect version disconnect connect version quit

# reported <file> <line>: the report holds the line.
reported() {
  grep -qF -- "$2" "$1" || { fail "$1 lacks \"$2\":"; cat "$1" 2>/dev/null | head -5; }
}
# reported_only <file> <line>...: the report holds these lines and no other.
reported_only() {
  local file="$1"
  shift
  printf '%s\n' "$@" | cmp -s - "$file" || {
    fail "$file is not exactly the expected lines:"
    diff <(printf '%s\n' "$@") "$file" | head -10
  }
}

# Recordings made before threads were numbered by their first call name
# them by the system's number; they replay all the same.
sed -E 's/^([0-9]+) thread [0-9]+ /\1 thread 140001 /' "$work/read.rec" >"$work/old.rec"
cp "$work/read.plain" "$work/old.plain"
MODES=strict same old java_example ReadVariables

# The answers come from the recording: an edited answer is what the program prints.
sed 's/-> ok "Vardelon Simulator 1.0"/-> ok "Vardelon 9.9"/' "$work/read.rec" >"$work/edited.rec"
replay edited key "$work/edited.rec" java_example ReadVariables
grep -q '^Connected to Vardelon 9.9$' "$work/edited.key" || fail "the edited answer was not given"

# One call more than recorded: the recording lacks the tour's step 5, and a
# comment above the next one moves it a line down. The strict replay refuses
# that one call, names the recorded call by its line, and goes on.
sed '/^5 thread /d; /^6 thread /i # a comment' "$work/tour.rec" >"$work/shorter.rec"
replay shorter strict "$work/shorter.rec" "$root/scripts/tour.sh" --tour-only "$build"
reported_only "$work/shorter.strict.report" \
  'replay line 7: expected GetVariableValueByName (int:2, "Teeth"), got GetVariableValueByName (int:2, "Gear")'

# One call fewer than recorded: the program does not make a recorded call
# (here, one added by hand). The replay takes it as not made and goes on.
sed '/^5 thread /i 4 thread 1 GetVariableValueByName (int:2, "Added") -> ok double:1' \
  "$work/tour.rec" >"$work/longer.rec"
replay longer strict "$work/longer.rec" "$root/scripts/tour.sh" --tour-only "$build"
reported_only "$work/longer.strict.report" \
  'replay line 6 was not made: GetVariableValueByName (int:2, "Added")'
cmp -s "$work/tour.plain" "$work/longer.strict" || fail "the tour did not go on after the missing call"

# One argument different: the program asks for "Speed", the recording for
# "Velocity": that call is refused and the recorded one not made.
sed 's/(int:1, "Speed")/(int:1, "Velocity")/' "$work/read.rec" >"$work/renamed.rec"
replay renamed strict "$work/renamed.rec" java_example ReadVariables
reported_only "$work/renamed.strict.report" \
  'replay line 4: expected GetVariableValueByName (int:1, "Velocity"), got GetVariableValueByName (int:1, "Speed")' \
  'replay line 4 was not made: GetVariableValueByName (int:1, "Velocity")'
replay renamed key "$work/renamed.rec" java_example ReadVariables
reported_only "$work/renamed.key.report" \
  'replay: the call GetVariableValueByName (int:1, "Speed") was not recorded' \
  'replay line 4 was not made: GetVariableValueByName (int:1, "Velocity")'
grep -q 'Speed' "$work/renamed.key" || fail "the program did not go on after the refused call"

printf 'not a recording\n' >"$work/bad.rec"

# The simulator's registration can ask for the replay instead of the
# environment, as it must for a local server that COM starts.
clsid="$(grep -o -m 1 '{[0-9A-F-]*}' "$build/vardelon-simulator.reg")"
# registered_replay <name> <Replay key's values>: runs ReadVariables with them.
registered_replay() {
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\CLSID\\%s\\Replay]\n%s\n' \
    "$clsid" "$2" >"$work/$1.reg"
  AUTOMATION_REGISTRY="$AUTOMATION_REGISTRY:$work/$1.reg" java_example ReadVariables \
    >"$work/$1.out" 2>&1
}
registered_replay registered "@=\"$work/renamed.rec\"
\"Mode\"=\"key\"
\"Report\"=\"$work/registered.report\""
reported "$work/registered.report" \
  'replay: the call GetVariableValueByName (int:1, "Speed") was not recorded'
registered_replay unknown_mode "@=\"$work/read.rec\"
\"Mode\"=\"sometimes\"
\"Report\"=\"$work/unknown_mode.report\""
reported "$work/unknown_mode.report" \
  "replay: the registration's Replay\\Mode is \"sometimes\", which is neither strict nor key"
# The environment comes first.
VARDELON_SIMULATOR_REPLAY="$work/read.rec" registered_replay overridden "@=\"$work/bad.rec\""
cmp -s "$work/read.plain" "$work/overridden.out" ||
  fail "the environment's replay did not come before the registration's"

# A recording that is not one is refused whole, with its reason.
replay bad key "$work/bad.rec" java_example ReadVariables
reported "$work/bad.key.report" 'is not a recording: its first line is not "vardelon-recording 1"'
exit $failed
