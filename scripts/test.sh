#!/usr/bin/env bash
# The one test command: installs what the build needs (as root; otherwise it
# says what to install), configures the default preset, builds everything and
# runs every suite, showing the output of any test that fails; then the native
# suites under AddressSanitizer/UBSan and ThreadSanitizer, and a short run of
# every fuzz target. `--quick` stops after the default preset's suites.
# Exits non-zero on the first failure of any step, and ends with the names of
# the tests that failed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Whatever step fails, the last lines name the tests that failed, preset by
# preset, from the lists that ctest keeps of this run's failures.
failed_logs() { ls build/*/Testing/Temporary/LastTestsFailed.log 2>/dev/null || true; }
rm -f $(failed_logs)
name_failed_tests() {
  local status=$? log
  for log in $(failed_logs); do
    echo "Failed tests ($(echo "$log" | cut -d/ -f2) preset): $(cut -d: -f2- "$log" | paste -sd' ')"
  done
  exit $status
}
trap name_failed_tests EXIT

scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
# Which of the two paths this machine takes, as configure found it.
sed -n 's/^VARDELON_32BIT_PATH:INTERNAL=/Test command: /p' build/default/CMakeCache.txt
ctest --preset default

if [ "${1:-}" = --quick ]; then
  exit 0
fi
scripts/sanitizers.sh
scripts/fuzz.sh
