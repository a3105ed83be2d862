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
  [simulator]="platform value_text"
)

broken=0
for folder in "${!may_use[@]}"; do
  own=${folder#src/}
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
           sed -E 's/^([^:]+):([0-9]+):#include "([^"]+)".*/\1:\2:\3/' |
           grep -v '^simulator/tests/')
done
if [ "$broken" -ne 0 ]; then
  echo "An include reaches up the layers: move what both need down, or the code up." >&2
  exit 1
fi
echo "Every include keeps to the layers."
