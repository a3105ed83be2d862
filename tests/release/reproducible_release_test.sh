#!/usr/bin/env bash
# Two releases of one commit are the same files. In a clone of HEAD whose
# changelog is made to release the project's version (a fixture commit with a
# fixed date), runs scripts/release.sh twice, the second time from empty build
# and dist folders, signing with a throw-away gpg key; then compares dist/
# file by file (signatures aside, which carry their own time) and verifies
# every signature. The release's own test: it takes the time of two releases
# (about half an hour on two cores), so it is not part of scripts/test.sh.
#
#   tests/release/reproducible_release_test.sh [work folder]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# Under the source's parent by default, so that ccache's base folder covers both.
work=${1:-$source_dir/build/reproducible-release}
rm -rf "$work"
mkdir -p "$work"

git clone -q --no-hardlinks "$source_dir" "$work/clone"
cd "$work/clone"
version=$(sed -n 's/^project(VardelonLink VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
# The fixture commit: the changelog releases the version, and the pom names a home and a
# repository (which name nothing real), so that the release signs.
sed -i "s/^## \[Unreleased\]\$/## [Unreleased]\n\n## [$version] - 2026-12-31/" CHANGELOG.md
sed -i 's|^set(VARDELON_HOME_URL ""|set(VARDELON_HOME_URL "https://example.invalid/vardelon-link"|;
        s|^set(VARDELON_SCM_URL ""|set(VARDELON_SCM_URL "https://example.invalid/vardelon-link.git"|' \
  CMakeLists.txt
GIT_AUTHOR_DATE=2026-12-31T12:00:00Z GIT_COMMITTER_DATE=2026-12-31T12:00:00Z \
  git -c user.name=release-test -c user.email=release@test.invalid commit -qam "Release $version"
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
trap 'gpgconf --kill gpg-agent 2>/dev/null' EXIT
gpg --batch --quiet --passphrase '' --quick-generate-key 'Release test <release@test.invalid>' \
  ed25519 sign never 2>/dev/null

for run in 1 2; do
  rm -rf build dist
  scripts/release.sh --no-tests --sign release@test.invalid > "$work/release-$run.log" 2>&1 ||
    { tail -n 40 "$work/release-$run.log"; echo "FAILED: release $run" >&2; exit 1; }
  mv dist "$work/dist-$run"
done

failures=0
while IFS= read -r -d '' file; do
  relative=${file#"$work/dist-1/"}
  if [[ $relative == *.asc ]]; then
    gpg --batch --quiet --verify "$file" "${file%.asc}" 2>/dev/null ||
      { echo "FAILED: $relative does not verify" >&2; failures=$((failures + 1)); }
  elif ! cmp -s "$file" "$work/dist-2/$relative"; then
    echo "FAILED: $relative differs between the two releases" >&2
    failures=$((failures + 1))
  fi
done < <(find "$work/dist-1" -type f -print0)
(cd "$work/dist-1" && find . -type f | sort) > "$work/files-1"
(cd "$work/dist-2" && find . -type f | sort) > "$work/files-2"
diff "$work/files-1" "$work/files-2" || { echo "FAILED: the releases hold other files" >&2; exit 1; }
[ "$failures" = 0 ] || exit 1
echo "Two releases of $(git rev-parse --short HEAD): $(wc -l < "$work/files-1") files, the same bytes"
