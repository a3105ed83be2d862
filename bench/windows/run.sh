#!/usr/bin/env bash
# The library's cost where the application runs: in a process of its own,
# every call crossing COM's marshalling. For each Windows architecture that
# runs here (x64 under wine64; x86 under wine32 where the kernel runs 32-bit
# programs and VARDELON_NO_32BIT is not 1), cross-builds VardelonLink.dll,
# the simulator's program and cross_process_bench.exe into
# build/bench-windows-<arch>, registers the simulator as a local server in a
# fresh Wine prefix there, and runs the benchmark, which prints a table of
# the library's time against a bare Invoke of the same member per row.
#   bench/windows/run.sh [SECONDS_PER_ROW]     (about 10 s a row by default)
# A benchmark, not a test: nothing here is part of ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds="${1:-10}"

# wine_in <prefix> <loader> <arguments>...: one Wine command, then waits
# until its Wine server has ended, so that the next starts from a settled
# prefix.
wine_in() {
  local prefix=$1 loader=$2
  shift 2
  WINEPREFIX="$prefix" WINEDEBUG=-all LC_ALL=C.UTF-8 "$loader" "$@"
  WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w
}

run_arch() {
  local arch=$1 triple=$2 loader=$3
  local build="$root/build/bench-windows-$arch"
  echo "== Windows $arch under $(basename "$loader")"
  mkdir -p "$build"
  if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-$triple.cmake" &&
    cmake --build "$build" --target VardelonLink vardelon_simulator_server cross_process_bench \
      -j2; } >"$build/bench-build.log" 2>&1; then
    cat "$build/bench-build.log" >&2
    echo "bench/windows/run.sh: the $arch cross build failed" >&2
    return 1
  fi

  # The local server's registration, with the program's path as Wine sees
  # it: a fresh prefix maps drive Z: to the root.
  local server="$build/bin/vardelon_simulator.exe"
  local in_wine="Z:${server//\//\\\\}"
  local registration
  registration=$(<"$build/vardelon-simulator-server.reg")
  printf '%s\n' "${registration//"@=\"$server\""/"@=\"$in_wine\""}" >"$build/bench-server.reg"

  local prefix="$build/wine-prefix"
  rm -rf "$prefix"
  wine_in "$prefix" "$loader" wineboot -i
  wine_in "$prefix" "$loader" regedit "$build/bench-server.reg"
  local status=0
  WINEPREFIX="$prefix" WINEDEBUG=-all LC_ALL=C.UTF-8 "$loader" "$build/bin/cross_process_bench.exe" \
    "$build/bin/VardelonLink.dll" "$seconds" | tr -d '\r' || status=$?
  WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w
  echo
  return "$status"
}

echo "Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
echo "Load average at the start: $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "Wine: $(/usr/lib/wine/wine64 --version)"
echo
run_arch x64 x86_64 /usr/lib/wine/wine64
if [ "${VARDELON_NO_32BIT:-}" = 1 ]; then
  echo "== Windows x86: not run, VARDELON_NO_32BIT=1 is set"
elif [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
  run_arch x86 i686 /usr/lib/wine/wine
else
  echo "== Windows x86: not run, wine32 does not run here"
fi
echo "Load average at the end: $(cut -d ' ' -f 1-3 /proc/loadavg)"
