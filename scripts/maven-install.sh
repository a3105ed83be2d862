#!/usr/bin/env bash
# Installs a VardelonLink release into a Maven repository (by default the
# user's, ~/.m2/repository): the jar with its pom, sources and Javadoc, as
# com.mintova:vardelon-link:<version>.
#
#   scripts/maven-install.sh [folder] [mvn options]...
#
# folder holds vardelon-link-<version>.pom and its three jars: dist/ after
# scripts/release.sh (the default), or build/default/maven after a build
# (Linux natives only). Options go to mvn, for example
# -Dmaven.repo.local=<repository>.
set -euo pipefail

folder=${1:-dist}
[ $# -gt 0 ] && shift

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
