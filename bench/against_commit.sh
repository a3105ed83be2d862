#!/usr/bin/env bash
# Runs the native per-call pairs of this tree and of another commit in one
# run, the two binaries in turn, so that both meet the same load: whether a
# change moved a row shows in their ratios side by side. Then, unless
# VARDELON_BENCH_CALLGRIND=0, counts the instructions of one `version` export
# in each under callgrind, which no load moves. The other commit's benchmarks
# are built in a worktree of their own, $VARDELON_AGAINST_TREE or
# build/against/<commit>.
#   bench/against_commit.sh 0424a0f                 # the per-call rows, 3 rounds
#   bench/against_commit.sh 0424a0f '^version/' 5   # a filter and a number of rounds
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
commit="$(git -C "$root" rev-parse --short "${1:?usage: bench/against_commit.sh COMMIT [FILTER [ROUNDS]]}")"
filter="${2:-^(version|variableValue/R8 scalar|variableValues/100 numbers|setVariableValue/String|connect\+disconnect)/}"
rounds="${3:-3}"
other="${VARDELON_AGAINST_TREE:-$root/build/against/$commit}"

if [[ ! -d "$other" ]]; then
  git -C "$root" worktree add --detach "$other" "$commit" >/dev/null
fi

# Each tree's benchmark binary, built as bench/run.sh builds it.
build() {
  local tree="$1" build="$1/build/bench"
  if ! { cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARDELON_BUILD_BENCHMARKS=ON &&
    cmake --build "$build" --target vardelon_bench -j2; } >"$build.log" 2>&1; then
    cat "$build.log" >&2
    echo "bench/against_commit.sh: the build of $tree failed" >&2
    exit 1
  fi
  echo "$build/bin/vardelon_bench"
}
mkdir -p "$root/build" "$other/build"
this_bench="$(build "$root")"
other_bench="$(build "$other")"

echo "This tree: $(git -C "$root" rev-parse --short HEAD); against: $commit"
echo "Load average at the start: $(cut -d ' ' -f 1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
  for side in this other; do
    bench="$this_bench"
    [[ "$side" == other ]] && bench="$other_bench"
    echo
    echo "Round $round, $side ($([[ $side == this ]] && git -C "$root" rev-parse --short HEAD || echo "$commit")):"
    "$bench" --benchmark_filter="$filter" --benchmark_repetitions=10 --benchmark_min_time=0.1 \
      --benchmark_enable_random_interleaving=true 2>/dev/null | sed -n '/^| /p'
  done
done
echo "Load average at the end: $(cut -d ' ' -f 1-3 /proc/loadavg)"

[[ "${VARDELON_BENCH_CALLGRIND:-1}" == 0 ]] && exit 0
# Instructions per call of the version export, everything it calls included
# (the server's work and the JVM's string): the collection is on only inside
# the export, and the calls to it are counted from callgrind's own records.
instructions_per_call() {
  local out
  out="$(mktemp)"
  valgrind --tool=callgrind --callgrind-out-file="$out" \
    --toggle-collect=Java_com_mintova_vardelon_VardelonLink_version "$1" \
    --benchmark_filter='^version/library' --benchmark_min_time=0.2 >/dev/null 2>&1
  awk -v target=Java_com_mintova_vardelon_VardelonLink_version '
    /^summary:/ { total = $2 }
    /^c?fn=/ {
      id = $1; sub(/^c?fn=/, "", id)
      if (NF > 1) names[id] = $2
      wanted = /^cfn=/ && names[id] == target
    }
    /^calls=/ && wanted { split($1, c, "="); calls += c[2]; wanted = 0 }
    END { printf "%.0f instructions per call over %d calls\n", total / calls, calls }
  ' "$out"
  rm -f "$out"
}
echo
echo "version, under callgrind:"
echo "  this tree: $(instructions_per_call "$this_bench")"
echo "  $commit: $(instructions_per_call "$other_bench")"
