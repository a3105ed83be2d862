#!/usr/bin/env bash
# Installs a VardelonLink release into a Maven repository (by default the
# user's, ~/.m2/repository): the jar with its pom, sources and Javadoc, as
# com.mintova:vardelon-link:<version>.
#
#   scripts/maven-install.sh [folder] [mvn options]...
#
# folder holds vardelon-link-<version>.pom and its three jars: the folder of
# this script when it lies beside them (in a release's dist/), else dist/ after
# scripts/release.sh; or build/default/maven after a build (Linux natives
# only). Options go to mvn, for example -Dmaven.repo.local=<repository>, or,
# offline with Debian's packaged plugins (libmaven-install-plugin-java):
#   -o -Daether.offline.protocols=file -s maven-settings-debian.xml
set -euo pipefail

here=$(dirname "$0")
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  folder=$1
  shift
elif compgen -G "$here/vardelon-link-*.pom" >/dev/null; then
  folder=$here
else
  folder=dist
fi

poms=("$folder"/vardelon-link-*.pom)
if [ ${#poms[@]} -ne 1 ] || [ ! -f "${poms[0]}" ]; then
  echo "maven-install.sh: expected one vardelon-link-<version>.pom in $folder" >&2
  exit 1
fi
base=${poms[0]%.pom}
for file in "$base.jar" "$base-sources.jar" "$base-javadoc.jar"; do
  if [ ! -f "$file" ]; then
    echo "maven-install.sh: $file is missing" >&2
    exit 1
  fi
done

exec mvn -B "$@" install:install-file -DpomFile="$base.pom" -Dfile="$base.jar" \
  -Dsources="$base-sources.jar" -Djavadoc="$base-javadoc.jar"
