#!/usr/bin/env bash
# The documents' check on a fixture that holds each kind of fault beside
# links and commands that hold: it must fail, and report exactly the faults.
#   tests/docs/check_docs_test.sh
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
output="$(perl "$here/check_docs.pl" "$here/fixture")"
status=$?
if [ $status -ne 1 ]; then
  printf '%s\n' "$output"
  echo "FAILED: the check exited with $status on a fixture with faults"
  exit 1
fi
diff -u "$here/fixture.expected" <(printf '%s\n' "$output")
