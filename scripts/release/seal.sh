#!/usr/bin/env bash
# Signs and sums a release folder as Maven repositories expect: with a key
# named, an ASCII-armoured detached signature <file>.asc of every file; then
# <file>.sha256, <file>.sha1 and <file>.md5 of every file but signatures and
# sums, each holding the bare digest.
#
#   scripts/release/seal.sh <dist folder> [gpg key]
#
# Signing needs the pom to name the project's home and repository (url, scm):
# a public repository refuses a pom without them, and they are not made up here.
set -euo pipefail
dist=$1
key=${2:-}

if [ -n "$key" ]; then
  poms=("$dist"/*.pom)
  if ! grep -q '<scm>' "${poms[0]}" || ! grep -q '^  <url>' "${poms[0]}"; then
    echo "not signing: ${poms[0]} names no home or repository; set VARDELON_HOME_URL and" \
      "VARDELON_SCM_URL in CMakeLists.txt (or -D... when configuring the release preset)" >&2
    exit 1
  fi
  find "$dist" -type f ! -name '*.asc' ! -name '*.sha256' ! -name '*.sha1' ! -name '*.md5' \
    -print0 | sort -z | while IFS= read -r -d '' file; do
    gpg --batch --yes --local-user "$key" --armor --detach-sign --output "$file.asc" "$file"
  done
fi

find "$dist" -type f ! -name '*.asc' ! -name '*.sha256' ! -name '*.sha1' ! -name '*.md5' \
  -print0 | sort -z | while IFS= read -r -d '' file; do
  for sum in sha256 sha1 md5; do
    "${sum}sum" "$file" | cut -d' ' -f1 > "$file.$sum"
  done
done
