#!/usr/bin/env bash
# Fails unless every stripped native a release folder ships (in the jar, the
# Windows zip and the Linux simulator's tarball) names in its .gnu_debuglink a
# file under <dist>/debug/ with that name and CRC-32, as a debugger checks it.
#
#   scripts/release/check-debug-links.sh <dist folder>
set -euo pipefail
dist=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for archive in "$dist"/vardelon-link-*[0-9].jar "$dist"/*-windows.zip; do
  mkdir -p "$work/$(basename "$archive")" && (cd "$work/$(basename "$archive")" && jar xf "$(realpath "$OLDPWD/$archive")")
done
for archive in "$dist"/*.tar.gz; do
  tar -xzf "$archive" -C "$work"
done

# The CRC-32 of a file, little-endian in hex, as gzip's trailer holds it.
crc() { gzip -c < "$1" | tail -c 8 | head -c 4 | od -An -tx1 | tr -d ' \n'; }

checked=0
failures=0
while IFS= read -r -d '' native; do
  if ! objcopy --dump-section .gnu_debuglink="$work/link" "$native" 2>/dev/null; then
    echo "$native: no debug link" >&2
    failures=$((failures + 1))
    continue
  fi
  name=$(tr '\0' '\n' < "$work/link" | head -n 1)
  size=$(stat -c %s "$work/link")
  wanted=$(tail -c 4 "$work/link" | od -An -tx1 | tr -d ' \n')
  found=no
  for debug in "$dist"/debug/*/"$name"; do
    if [ -f "$debug" ] && [ "$(crc "$debug")" = "$wanted" ]; then
      found=yes
    fi
  done
  if [ "$found" = no ]; then
    echo "${native#"$work"/}: its debug link names $name (CRC-32 $wanted, $size bytes), which dist/debug/ lacks" >&2
    failures=$((failures + 1))
  fi
  checked=$((checked + 1))
done < <(find "$work" -type f \( -name '*.so' -o -name '*.dll' -o -name '*.exe' \) -print0)

if [ "$failures" -gt 0 ] || [ "$checked" = 0 ]; then
  echo "debug links: $failures of $checked natives fail" >&2
  exit 1
fi
echo "$checked natives: every debug link names a file in $dist/debug/"
