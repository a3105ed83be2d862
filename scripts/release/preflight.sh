#!/usr/bin/env bash
# Refuses a release whose version, changelog and working tree disagree:
#   - the version in CMakeLists.txt's project() must be the changelog's top
#     released section, "## [<version>] - <date>";
#   - "## [Unreleased]" must hold no entries (they belong in that section);
#   - the working tree must have no changes, so that the tagged commit is what
#     was built.
# Prints the version on success, every reason on failure (exit 1).
#
#   scripts/release/preflight.sh [source folder]
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

version=$(sed -n 's/^project(VardelonLink VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
problems=()
[ -n "$version" ] || problems+=("CMakeLists.txt: no project(VardelonLink VERSION ...)")

top=$(sed -n 's/^## \[\([0-9][^]]*\)\] - [0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}$/\1/p' CHANGELOG.md | head -n 1)
if [ -z "$top" ]; then
  problems+=("CHANGELOG.md has no released section (## [<version>] - <YYYY-MM-DD>)")
elif [ "$top" != "$version" ]; then
  problems+=("CHANGELOG.md's top released section is $top, the build's version $version")
fi

# The lines between "## [Unreleased]" and the next section, headings and blanks aside.
unreleased=$(awk '/^## \[Unreleased\]/ { inside = 1; next } /^## / { inside = 0 }
                  inside && !/^###/ && NF' CHANGELOG.md | wc -l)
if [ "$unreleased" -gt 0 ]; then
  problems+=("CHANGELOG.md's [Unreleased] holds $unreleased lines: move them into [$version]")
fi

if ! changes=$(git status --porcelain 2>&1); then
  problems+=("not a git working tree: $changes")
elif [ -n "$changes" ]; then
  problems+=("the working tree has changes: commit them first ($(echo "$changes" | wc -l) paths)")
fi

if [ ${#problems[@]} -gt 0 ]; then
  printf 'release refused: %s\n' "${problems[@]}" >&2
  exit 1
fi
echo "$version"
