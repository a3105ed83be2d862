#!/usr/bin/env bash
# The native suites under the sanitizers, one preset after the other:
#   asan  AddressSanitizer and UBSan over the automation layer, the library,
#         the simulator and the native suites with the JVM embedded;
#   tsan  ThreadSanitizer over the automation layer and the simulator, with
#         their suites and the threads that call one server object at once.
# Each preset configures, builds, lists its tests (failing when it lists one
# whose program it did not build) and runs them; the script stops at the first
# failure. `--list` stops each preset after its listing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

for preset in asan tsan; do
  echo "== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  listing="build/$preset/listed-tests.json"
  ctest --preset "$preset" --show-only=json-v1 > "$listing"
  cmake -DLISTING="$listing" -P cmake/CheckListedTestsBuilt.cmake
  if [ "${1:-}" != --list ]; then
    ctest --preset "$preset"
  fi
done
