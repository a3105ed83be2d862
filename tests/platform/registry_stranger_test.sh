#!/bin/sh
# Registrations and servers that another local user planted or can change are
# neither read nor loaded. Two real users: the victim runs registry_probe, the
# planter writes files where the victim looks. Needs root (useradd, runuser);
# skipped (77) elsewhere.
#
#   registry_stranger_test.sh <registry_probe> <test server .so> <library without DllGetClassObject>
set -eu
probe=$1 server=$2 no_entry=$3
victim=vardelon-victim planter=vardelon-planter
clsid='{5C0F6A3E-2B1D-4E7A-9C48-0D3F1A6B7E21}'

if [ "$(id -u)" != 0 ] || ! command -v useradd >/dev/null || ! command -v runuser >/dev/null; then
  echo "skipped: needs root, useradd and runuser"
  exit 77
fi
for user in $victim $planter; do
  id -u $user >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin $user
done

work=$(mktemp -d /tmp/registry_stranger.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 1777 "$work"  # shared, as /tmp is
failures=0

as() { user=$1; shift; runuser -u "$user" -- "$@"; }

# registration <file> <server>: Test.Server served by <server>, written by whoever runs it.
registration() {
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\Test.Server\\CLSID]\n@="%s"\n\n[HKEY_CLASSES_ROOT\\CLSID\\%s\\InprocServer32]\n@="%s"\n' \
    "$clsid" "$clsid" "$2" >"$1"
}

# expect <what> <registry list> <printed> <written to standard error>
expect() {
  printed=$(as $victim env AUTOMATION_REGISTRY="$2" "$probe" 2>"$work/stderr")
  written=$(cat "$work/stderr")
  if [ "$printed" = "$3" ] && [ "$written" = "$4" ]; then
    echo "ok: $1"
  else
    echo "FAIL: $1"
    echo "  printed: $printed (expected $3)"
    echo "  written: $written"
    echo "  expected: $4"
    failures=$((failures + 1))
  fi
}

# The victim's own registration, in a folder of their own.
as $victim mkdir -m 755 "$work/victim"
registration "$work/victim.reg.tmp" "$server"
as $victim cp "$work/victim.reg.tmp" "$work/victim/mine.reg"
expect "the victim's own registration" "$work/victim" "0x00000000 0x00000000" ""

# The planter adds zz.reg to a folder the victim reads, naming a library of
# theirs; read after the victim's, it would win.
as $planter mkdir -m 755 "$work/planter"
as $planter cp "$no_entry" "$work/planter/evil.so"
registration "$work/zz.reg.tmp" "$work/planter/evil.so"
as $planter cp "$work/zz.reg.tmp" "$work/planter/zz.reg"
expect "a planted registration is ignored" "$work/victim:$work/planter/zz.reg" \
  "0x00000000 0x00000000" \
  "AUTOMATION_REGISTRY: ignoring $work/planter/zz.reg, which belongs to another user"
as $planter cp "$work/zz.reg.tmp" "$work/zz.reg"
expect "a registration planted in a shared sticky folder is ignored" "$work/victim:$work" \
  "0x00000000 0x00000000" \
  "AUTOMATION_REGISTRY: ignoring $work/zz.reg, which belongs to another user"

# The victim's registration in a folder the planter owns: they could swap it.
as $planter mkdir -m 755 "$work/lent"
as $planter chmod 777 "$work/lent"
as $victim cp "$work/victim.reg.tmp" "$work/lent/mine.reg"
as $planter chmod 755 "$work/lent"
expect "a registration in another user's folder is ignored" "$work/lent/mine.reg" \
  "0x800401f3 0x800401f3" \
  "AUTOMATION_REGISTRY: ignoring $work/lent/mine.reg, which belongs to another user (through $work/lent)"

# The victim's registration names a library that the planter owns.
as $planter cp "$server" "$work/planter/server.so"
registration "$work/victim.reg.tmp" "$work/planter/server.so"
as $victim cp "$work/victim.reg.tmp" "$work/victim/theirs.reg"
as $victim rm "$work/victim/mine.reg"
expect "another user's library is not loaded" "$work/victim" "0x00000000 0x80070005" \
  "AUTOMATION_REGISTRY: not loading $work/planter/server.so, the in-process server of $clsid, which belongs to another user"

[ $failures = 0 ]
