#!/usr/bin/env bash
# Makes a release in dist/, from the version that CMakeLists.txt's project()
# gives:
#   vardelon-link-<version>.jar          classes and the stripped natives of linux-x86_64,
#                                        windows-x86 and windows-x86_64
#   vardelon-link-<version>.pom          com.mintova:vardelon-link:<version>
#   vardelon-link-<version>-sources.jar, vardelon-link-<version>-javadoc.jar
#   vardelon-link-<version>-windows.zip  both DLLs, the simulator, its per-user set-up, the
#                                        console, a README
#   vardelon-link-<version>-linux-simulator.tar.gz
#                                        the simulator for Linux x86-64, its registration, the
#                                        console, a README
#   debug/<os>-<arch>/<file>.debug       the debug information of every stripped native
#
#   <file>.sha256, .sha1, .md5                 the sums of every file above
#   <file>.asc                                 its signature, with --sign
#
#   scripts/release.sh [--sign <gpg key>] [--no-tests]
#
# It refuses to start unless the version in CMakeLists.txt is CHANGELOG.md's
# top released section, [Unreleased] is empty and the working tree is clean
# (scripts/release/preflight.sh); then runs the quick test suite of the
# default build (scripts/test.sh --quick; --no-tests skips it for a commit
# whose suite has run), builds the windows-x86 and
# windows-x64 presets, then the release preset (build/release). A release is
# the commit tagged v<version>: the script prints the tag command and pushes
# nothing. scripts/maven-install.sh installs dist/ into a Maven repository.
set -euo pipefail
cd "$(dirname "$0")/.."

key=
tests=yes
while [ $# -gt 0 ]; do
  case $1 in
    --sign) key=${2:?"--sign needs the gpg key to sign with"}; shift 2 ;;
    --no-tests) tests=no; shift ;;
    *) echo "usage: scripts/release.sh [--sign <gpg key>] [--no-tests]" >&2; exit 2 ;;
  esac
done

scripts/install-deps.sh
expected=$(scripts/release/preflight.sh)
# Every time stamp a release writes is the commit's, so that two releases of one
# commit are the same bytes (tests/release/reproducible_release_test.sh).
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC
if [ "$tests" = yes ]; then
  scripts/test.sh --quick
fi

for preset in windows-x86 windows-x64; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" --target VardelonLink vardelon_simulator vardelon_simulator_server
done
cmake --preset release
cmake --build --preset release

build=build/release
version=$(cat "$build/version.txt")
name=vardelon-link-$version
[ "$version" = "$expected" ] || { echo "built $version, expected $expected" >&2; exit 1; }

rm -rf dist
mkdir -p dist/debug
cp "$build/maven/$name.jar" "$build/maven/$name.pom" "$build/maven/$name-sources.jar" \
   "$build/maven/$name-javadoc.jar" "$build/maven/maven-install.sh" \
   "$build/maven/maven-settings-debian.xml" dist/
cp -r "$build/natives-debug/." dist/debug/
# The jars with one time and their entries in order, before the archives take copies.
console=$build/vardelon-console.jar
cp "$build/lib/vardelon-console.jar" "$console"
java scripts/release/ReproducibleZip.java "$SOURCE_DATE_EPOCH" dist/*.jar "$console"

# The Windows zip: x86/ and x64/ each hold the DLL for a JVM of that width
# (the jar's own, byte for byte, whose debug file dist/debug/ has already) and
# the simulator; the set-up scripts beside them register the simulator's
# program of the machine's width.
stage=$build/windows-zip
rm -rf "$stage"
natives=()
for arch in x86:windows-x86:windows-x86 x64:windows-x64:windows-x86_64; do
  IFS=: read -r folder preset packed <<<"$arch"
  mkdir -p "$stage/$name-windows/$folder"
  cp "$build/natives-stripped/$packed/VardelonLink.dll" "$stage/$name-windows/$folder/"
  for file in vardelon_simulator.dll vardelon_simulator.exe; do
    natives+=("$packed=build/$preset/bin/$file")
  done
done
cmake -DOBJCOPY=objcopy -DJAVA=java -DSTRIPPED_DIR="$stage/stripped" -DDEBUG_DIR=dist/debug \
  "-DNATIVES=$(IFS=';'; echo "${natives[*]}")" -P cmake/StripNatives.cmake
cp "$stage"/stripped/windows-x86/* "$stage/$name-windows/x86/"
cp "$stage"/stripped/windows-x86_64/* "$stage/$name-windows/x64/"
cp build/windows-x64/register-simulator.cmd build/windows-x64/unregister-simulator.cmd \
   "$stage/$name-windows/"
cp "$console" "dist/$name.jar" "$stage/$name-windows/"
# Text files with Windows line ends, for Notepad.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' scripts/release/README-Windows.txt \
  > "$stage/$name-windows/README.txt"
sed 's/$/\r/' LICENSE > "$stage/$name-windows/LICENSE.txt"
sed 's/$/\r/' CHANGELOG.md > "$stage/$name-windows/CHANGELOG.md"
sed 's/$/\r/' README.md > "$stage/$name-windows/README.md"
mkdir "$stage/$name-windows/docs"
for doc in docs/*.md; do
  sed 's/$/\r/' "$doc" > "$stage/$name-windows/$doc"
done
(cd "$stage" && cmake -E tar cf "$OLDPWD/dist/$name-windows.zip" --format=zip "$name-windows")
java scripts/release/ReproducibleZip.java "$SOURCE_DATE_EPOCH" "dist/$name-windows.zip"

# The Linux simulator: the build's folder of it, with the server stripped.
linux=$build/linux-simulator
rm -rf "$linux"
cmake -DOBJCOPY=objcopy -DJAVA=java -DSTRIPPED_DIR="$linux/stripped" -DDEBUG_DIR=dist/debug \
  "-DNATIVES=linux-x86_64=$build/simulator-linux/libvardelon_simulator.so" \
  -P cmake/StripNatives.cmake
mkdir -p "$linux/$name-linux-simulator"
cp "$linux/stripped/linux-x86_64/libvardelon_simulator.so" "$linux/$name-linux-simulator/"
cp "$build/simulator-linux/vardelon-simulator.reg" "$build/simulator-linux/README.txt" LICENSE \
  "$console" "$linux/$name-linux-simulator/"
# Entries by name, with one time and owner, and a gzip header without a time.
(cd "$linux" && tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
  --format=gnu -cf - "$name-linux-simulator" | gzip -9n > "$OLDPWD/dist/$name-linux-simulator.tar.gz")

scripts/release/check-debug-links.sh dist
scripts/release/seal.sh dist ${key:+"$key"}

echo
echo "Release $version in dist/:"
(cd dist && find . -type f -printf '%P\t%s bytes\n' | sort)
tag=v$version
if git tag --points-at HEAD 2>/dev/null | grep -qx "$tag"; then
  echo "HEAD is tagged $tag."
else
  echo "Mark the release: git tag -a $tag -m \"VardelonLink $version\" && git push origin $tag"
fi
[ -n "$key" ] || echo "Not signed: scripts/release.sh --sign <gpg key> signs each file (.asc)."
