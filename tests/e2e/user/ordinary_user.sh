#!/usr/bin/env bash
# zarvon-cli as an ordinary user (uid and gid 65534, no groups, no capabilities) on the PC
# of the simulated segment: search, an online upgrade, set and One Key Set all work
# without root. The segment and its fleet are set up as root; only the commands drop it.
#
#   ordinary_user.sh <zarvon-cli> <camsim> <segment.sh> <catalogue-host>
# Runs inside the test's private network namespace.
set -euo pipefail
cli=$1
camsim=$2
segment=$3
export CATALOGUE_HOST=$4 CAMSIM_RESTART_MS=1000

seg=$(mktemp -d)
trap '"$segment" down "$seg" >/dev/null 2>&1 || true; rm -rf "$seg"' EXIT
fail() { echo "ordinary_user: $*" >&2; exit 1; }
"$segment" up "$seg" "$camsim" >/dev/null
# An ordinary user cannot reach a build inside root's home: run a copy from a folder anyone
# may enter, as an installed program would be.
chmod 0755 "$seg"
install -m 0755 "$cli" "$seg/zarvon-cli"
cli=$seg/zarvon-cli

# On the PC, the way a user types it: the first adapter, the password from the environment.
as_user() {
  "$segment" exec-pc "$seg" env -i PATH=/usr/bin:/bin ZARVON_PASSWORD=123456 \
    setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all "$cli" "$@"
}
fixed_inside=02:5A:56:00:00:00 # 10.0.0.101
renamed=02:5A:56:00:00:01      # 10.0.0.102
outside=02:5A:56:00:00:64      # 172.20.0.11, outside the PC's 10.0.0.0/24

as_user search --adapter 0 --seconds 3 >"$seg/found" 2>&1 || fail "search: $(cat "$seg/found")"
grep -q "$fixed_inside" "$seg/found" && grep -q "$outside" "$seg/found" ||
  fail "search found: $(cat "$seg/found")"

as_user upgrade "$fixed_inside" --adapter 0 --online --yes >"$seg/upgrade" 2>&1 ||
  fail "upgrade: $(tail -5 "$seg/upgrade")"
as_user set "$renamed" --adapter 0 --name Gate >"$seg/set" 2>&1 || fail "set: $(cat "$seg/set")"
as_user onekey "$outside" --adapter 0 --yes >"$seg/onekey" 2>&1 || fail "onekey: $(cat "$seg/onekey")"

# The fleet took every change: the new name, and the outside camera in the PC's subnet.
as_user search --adapter 0 --seconds 3 --json >"$seg/after" 2>/dev/null || fail "second search"
grep -q '"name" : "Gate"' "$seg/after" || fail "the name did not change: $(cat "$seg/after")"
grep -q '"ip" : "10.0.0.11"' "$seg/after" || fail "onekey did not move it: $(cat "$seg/after")"
echo "ordinary_user: search, upgrade, set and onekey ran as uid 65534 without groups or capabilities"
