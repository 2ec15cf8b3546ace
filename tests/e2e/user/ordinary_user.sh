#!/usr/bin/env bash
# zarvon-cli as an ordinary user (uid and gid 65534, no groups, no capabilities) against
# the simulated fleet: search, an online upgrade, set and One Key Set all work without
# root. The fleet and the network set-up run as root; only the commands drop it.
#
#   ordinary_user.sh <zarvon-cli> <camsim> <catalogue-host>
# Runs inside the test's private network namespace; takes a mount namespace of its own
# for a private /etc/hosts that names the catalogue.
set -euo pipefail
cli=$1
camsim=$2
host=$3
if [[ -z ${ZV_OWN_MOUNTS:-} ]]; then exec env ZV_OWN_MOUNTS=1 unshare -m "$0" "$@"; fi

work=$(mktemp -d)
fleet=
trap '[[ -n $fleet ]] && kill "$fleet"; rm -rf "$work"' EXIT
fail() { echo "ordinary_user: $*" >&2; exit 1; }

# An adapter of the PC on the cameras' network, as the commands pick it (--adapter 0).
ip link set lo up
ip link add zvuser0 type veth peer name zvuser1
ip addr add 10.77.0.1/24 dev zvuser0
ip link set zvuser1 up && ip link set zvuser0 up
{ cat /etc/hosts; echo "127.0.0.80 $host"; } >"$work/hosts"
mount --bind "$work/hosts" /etc/hosts

"$camsim" --count 3 --quiet --catalogue 127.0.0.80 >"$work/fleet.log" 2>&1 &
fleet=$!
sleep 0.5

as_user() {
  env -i PATH=/usr/bin:/bin ZARVON_PASSWORD=123456 \
    setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all "$cli" "$@"
}
mac() { printf '02:5A:56:00:00:%02X' "$1"; }

as_user search --adapter 0 --seconds 2 >"$work/found" || fail "search failed"
[[ $(grep -c "02:5A:56:00:00:0" "$work/found") == 3 ]] || fail "search found: $(cat "$work/found")"

as_user upgrade "$(mac 0)" --adapter 0 --online --yes >"$work/upgrade" 2>&1 ||
  fail "upgrade failed: $(tail -5 "$work/upgrade")"

as_user set "$(mac 1)" --adapter 0 --name Gate >"$work/set" 2>&1 || fail "set failed: $(cat "$work/set")"

as_user onekey "$(mac 2)" --adapter 0 --yes >"$work/onekey" 2>&1 ||
  fail "onekey failed: $(cat "$work/onekey")"

# The fleet took every change: the new name, and the third camera in the adapter's network.
as_user search --adapter 0 --seconds 2 --json >"$work/after" || fail "second search failed"
grep -q '"name" : "Gate"' "$work/after" || fail "the name did not change: $(cat "$work/after")"
grep -q '"ip" : "10.77.0.3"' "$work/after" || fail "onekey did not move it: $(cat "$work/after")"
echo "ordinary_user: search, upgrade, set and onekey ran as uid 65534 without groups or capabilities"
