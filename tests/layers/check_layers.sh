#!/usr/bin/env bash
# The dependency rules between the folders, checked on every include: a file
# may include from its own folder and from the folders its layer may use,
# nothing above it. Prints each include that breaks a rule and fails if any.
set -euo pipefail
cd "${1:-$(dirname "${BASH_SOURCE[0]}")/../..}"

# folder: the folders its files may include from (besides its own).
declare -A may_use=(
  [src/platform]="platform"
  [src/value_text]="platform"
  [src/link]="platform value_text"
  [src/convert]="platform value_text link"
  [src/commands]="platform value_text link convert"
  [src/variables]="platform value_text link convert"
  [simulator/value]="platform value_text"
  [simulator/language]="platform value_text value"
  [simulator/application]="platform value_text value language"
  [simulator/replay]="platform value_text value language"
  [simulator/server]="platform value_text value language application replay"
)

broken=0
for folder in "${!may_use[@]}"; do
  own=${folder##*/}
  allowed=" $own ${may_use[$folder]} "
  while IFS=: read -r file line include; do
    top=${include%%/*}
    # A name without a folder is the generated JNI header's; one found beside
    # the including file belongs to its own folder.
    [ "$top" = "$include" ] && continue
    [ -e "$(dirname "$file")/$include" ] && continue
    case "$allowed" in *" $top "*) continue ;; esac
    echo "$file:$line: includes \"$include\": $folder may use only ${may_use[$folder]}"
    broken=1
  done < <(grep -rn --include='*.h' --include='*.cpp' -E '^#include "[^"]+"' "$folder" |
           sed -E 's/^([^:]+):([0-9]+):#include "([^"]+)".*/\1:\2:\3/')
done
# A source file outside every folder above would escape the rules.
while read -r file; do
  for folder in "${!may_use[@]}"; do
    case "$file" in "$folder"/*) continue 2 ;; esac
  done
  echo "$file: in no folder of the layers: put it in one, or give its folder a rule here"
  broken=1
done < <(find src simulator -path simulator/tests -prune -o \( -name '*.h' -o -name '*.cpp' \) -print)
if [ "$broken" -ne 0 ]; then
  echo "An include reaches up the layers: move what both need down, or the code up." >&2
  exit 1
fi
echo "Every include keeps to the layers."
