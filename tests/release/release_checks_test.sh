#!/usr/bin/env bash
# The release's own checks, on throw-away fixtures: preflight refuses a version
# the changelog does not release, [Unreleased] entries and a changed tree, each
# with its reason; seal signs with a key made for this test (gpg verifies every
# signature) and sums every file (sha256sum and friends agree).
#   tests/release/release_checks_test.sh <source folder>
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
# The key's agent ends with the test.
trap '[ -z "${GNUPGHOME:-}" ] || gpgconf --kill gpg-agent 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A project of its own: CMakeLists.txt and CHANGELOG.md, committed.
project() { # <version> <changelog body>
  rm -rf "$work/project" && mkdir "$work/project" && cd "$work/project"
  echo "project(VardelonLink VERSION $1 LANGUAGES CXX)" > CMakeLists.txt
  printf '# Changelog\n\n%b' "$2" > CHANGELOG.md
  git init -q . && git add . && git -c user.name=t -c user.email=t@t commit -qm fixture
  cd - >/dev/null
}
expect() { # <expected exit> <expected output regex>
  local output status=0
  output=$("$source_dir/scripts/release/preflight.sh" "$work/project" 2>&1) || status=$?
  [ "$status" = "$1" ] && [[ "$output" =~ $2 ]] || fail "preflight gave $status, \"$output\"; expected $1, /$2/"
}

released='## [Unreleased]\n\n### Added\n\n## [0.2.0] - 2026-12-20\n\n- one\n\n## [0.1.0] - 2026-12-12\n\n- two\n'
project 0.2.0 "$released"
expect 0 '^0\.2\.0$'
project 0.3.0 "$released"
expect 1 "top released section is 0\.2\.0, the build's version 0\.3\.0"
pending='## [Unreleased]\n\n### Added\n\n- pending\n\n## [0.2.0] - 2026-12-20\n\n- one\n'
project 0.2.0 "$pending"
expect 1 'Unreleased\] holds 1 lines'
project 0.2.0 '## [Unreleased]\n\n- pending\n'
expect 1 'no released section.*\[Unreleased\] holds 1 lines'
project 0.2.0 "$released"
echo change >> "$work/project/CHANGELOG.md"
expect 1 'the working tree has changes'

# Signing and sums, with a throw-away key.
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-generate-key 'Release test <release@test.invalid>' \
  ed25519 sign never 2>/dev/null
dist=$work/dist
mkdir -p "$dist/debug/linux-x86_64"
echo jar > "$dist/a.jar"
echo debug > "$dist/debug/linux-x86_64/lib.so.debug"
printf '<project>\n  <name>x</name>\n</project>\n' > "$dist/a.pom"
if "$source_dir/scripts/release/seal.sh" "$dist" release@test.invalid 2> "$work/refused"; then
  fail "seal signed a pom without url and scm"
fi
grep -q 'names no home or repository' "$work/refused" || fail "no reason given: $(cat "$work/refused")"
printf '<project>\n  <url>https://example.invalid/</url>\n  <scm></scm>\n</project>\n' > "$dist/a.pom"
"$source_dir/scripts/release/seal.sh" "$dist" release@test.invalid
for file in a.jar a.pom debug/linux-x86_64/lib.so.debug; do
  gpg --batch --quiet --verify "$dist/$file.asc" "$dist/$file" 2>/dev/null || fail "$file.asc does not verify"
  for sum in sha256 sha1 md5; do
    [ "$(cat "$dist/$file.$sum")" = "$("${sum}sum" "$dist/$file" | cut -d' ' -f1)" ] || fail "$file.$sum"
  done
done
[ ! -e "$dist/a.jar.asc.sha256" ] && [ ! -e "$dist/a.jar.sha256.sha256" ] || fail "sums of sums or of signatures"
echo tampered >> "$dist/a.jar"
if gpg --batch --quiet --verify "$dist/a.jar.asc" "$dist/a.jar" 2>/dev/null; then
  fail "a changed file still verifies"
fi

[ "$failures" = 0 ] && echo "release checks: all passed"
exit "$failures"
