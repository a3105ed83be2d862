#!/usr/bin/env bash
# Runs the README's Java programs as the README shows them: each ```java block
# that declares a public class, by Java's source launcher with the jar, must
# exit with 0 and print what the plain ``` block after it shows, if one
# follows before the next program.
#   tests/docs/readme_examples.sh <README.md> <vardelon-link.jar>
# The simulator's registration comes from AUTOMATION_REGISTRY.
set -euo pipefail
readme=$1
jar="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Splits the README into program_<n>.java and, where shown, expected_<n>.txt.
awk -v out="$work" '
  /^```java[[:space:]]*$/ { n++; file = out "/program_" n ".java"; inside = 1; next }
  /^```[[:space:]]*$/ && !inside && n && !shown[n] { file = out "/expected_" n ".txt"; inside = 1; shown[n] = 1; next }
  /^```/ { if (inside) { inside = 0; file = "" } else { inside = 2 } ; next }
  inside == 1 && file != "" { print > file }
' "$readme"

failed=0
ran=0
for program in "$work"/program_*.java; do
  [ -e "$program" ] || break
  class=$(sed -n 's/^public \(final \)\{0,1\}class \([A-Za-z0-9_]*\).*/\2/p' "$program" | head -n 1)
  [ -n "$class" ] || continue
  number=${program##*_}
  number=${number%.java}
  ran=$((ran + 1))
  mkdir -p "$work/run_$number"
  cp "$program" "$work/run_$number/$class.java"
  echo "== $class"
  if ! (cd "$work/run_$number" && java -Xcheck:jni -cp "$jar" "$class.java") \
      > "$work/output_$number.txt" 2> "$work/errors_$number.txt"; then
    echo "FAILED: $class exited with an error"
    cat "$work/output_$number.txt" "$work/errors_$number.txt"
    failed=1
    continue
  fi
  cat "$work/output_$number.txt"
  if grep -E 'WARNING in native method|WARNING: JNI|FATAL ERROR in native method' \
      "$work/errors_$number.txt"; then
    echo "FAILED: $class drew a JNI warning"
    failed=1
  fi
  if [ -e "$work/expected_$number.txt" ] &&
      ! diff -u "$work/expected_$number.txt" "$work/output_$number.txt"; then
    echo "FAILED: $class printed otherwise than the README shows"
    failed=1
  fi
done

if [ $ran -eq 0 ]; then
  echo "FAILED: the README holds no Java program"
  exit 1
fi
exit $failed
