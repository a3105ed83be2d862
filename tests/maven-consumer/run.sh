#!/usr/bin/env bash
# The Maven artifacts as a user takes them: the maven-install.sh beside them
# (as in a release's dist/) installs the build's jar, pom, sources and Javadoc
# into a throw-away repository, offline against Debian's packaged Maven plugins
# with the settings beside them too; then this folder's project,
# which declares only the dependency, is built and run against the simulator
# as the Linux release ships it: once answering from its own data, once from
# the recording that the project keeps, which the project's registration file
# names for it. Then the project's JUnit test replays the same recording and
# passes, and fails against a recording that the program no longer matches,
# with the replay's report in its message.
#
#   tests/maven-consumer/run.sh <source folder> <build folder> <work folder>
set -euo pipefail

source_dir=$1
build_dir=$2
work=$3
version=$(cat "$build_dir/version.txt")

rm -rf "$work"
mkdir -p "$work/project"
cp -r "$source_dir/tests/maven-consumer/"{pom.xml,src,recordings,replay.reg} "$work/project"
maven=(-o -q -Daether.offline.protocols=file -s "$build_dir/maven/maven-settings-debian.xml"
       -Dmaven.repo.local="$work/repository")

# As the README tells a user holding dist/ alone: its own script and settings, from inside it.
(cd "$build_dir/maven" && ./maven-install.sh -o -q -Daether.offline.protocols=file \
  -s maven-settings-debian.xml -Dmaven.repo.local="$work/repository")
installed=$work/repository/com/mintova/vardelon-link/$version
for suffix in .jar .pom -sources.jar -javadoc.jar; do
  if [ ! -f "$installed/vardelon-link-$version$suffix" ]; then
    echo "FAILED: vardelon-link-$version$suffix is not in the repository" >&2
    exit 1
  fi
done

simulator=$build_dir/simulator-linux/vardelon-simulator.reg

# consume <registrations> <line>...: builds and runs the project with the
# registrations; each line must be one that it printed.
consume() {
  local output
  # Maven's console library writes colour resets even when quiet: dropped.
  output=$(cd "$work/project" && AUTOMATION_REGISTRY=$1 mvn -B "${maven[@]}" -f pom.xml \
    -Dvardelon.version="$version" compile exec:exec 2>&1 | sed 's/\x1b\[[0-9;]*m//g') ||
    { echo "$output"; echo "FAILED: the consumer did not build or run" >&2; exit 1; }
  echo "$output"
  shift
  for line in "$@"; do
    if ! grep -qxF "$line" <<<"$output"; then
      echo "FAILED: the consumer did not print \"$line\"" >&2
      exit 1
    fi
  done
}

consume "$simulator" "version: Vardelon Simulator 1.0" "Speed: 12.5" \
  "Speed after writing 20.5: 20.5"
consume "$simulator:$work/project/replay.reg" "version: Vardelon 7.3" "Speed: 31.25" \
  "Speed after writing 20.5: 20.5"
report=$work/project/target/replay-report.txt
if [ ! -f "$report" ]; then
  echo "FAILED: the replay wrote no report" >&2
  exit 1
elif [ -s "$report" ]; then
  cat "$report"
  echo "FAILED: the replay reported differences" >&2
  exit 1
fi

# test_replayed <registrations>: runs the project's test; its output, and
# the status of the run.
test_replayed() {
  rm -f "$report"
  (cd "$work/project" && AUTOMATION_REGISTRY=$1 mvn -B "${maven[@]}" -f pom.xml \
    -Dvardelon.version="$version" test-compile exec:exec@tests 2>&1 | sed 's/\x1b\[[0-9;]*m//g'
    exit "${PIPESTATUS[0]}")
}

if ! output=$(test_replayed "$simulator:$work/project/replay.reg"); then
  echo "$output"
  echo "FAILED: the test failed against its own recording" >&2
  exit 1
fi
# The program now writes another Speed than the recording holds.
(cd "$work/project" &&
  sed 's/"Speed", double:20.5/"Speed", double:99/' recordings/read-variable.rec >recordings/changed.rec &&
  sed 's#recordings/read-variable.rec#recordings/changed.rec#' replay.reg >changed.reg)
if output=$(test_replayed "$simulator:$work/project/changed.reg"); then
  echo "$output"
  echo "FAILED: the test passed although the replay found a difference" >&2
  exit 1
fi
for line in "The replay found differences ($report):" \
  'replay line 7: expected SetVariableValueByName (int:1, "Speed", double:99), got SetVariableValueByName (int:1, "Speed", double:20.5)'; do
  if ! grep -qF -- "$line" <<<"$output"; then
    echo "$output"
    echo "FAILED: the failed test did not say \"$line\"" >&2
    exit 1
  fi
done
