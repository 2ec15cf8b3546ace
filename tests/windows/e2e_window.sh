#!/usr/bin/env bash
# The window's flows (test_win_flows.exe) under Wine on the simulated segment
# (tests/segment/segment.sh): the test program runs on the segment's PC beside camsim's
# fleet, so its searches, settings requests and upgrades go over the segment.
#
#   e2e_window.sh TEST_EXE LINUX_BUILD_DIR CATALOGUE_HOST
#
# Runs inside the private network namespace of scripts/test-windows.sh, alone: Wine's
# sockets are made by the prefix's wineserver, which must live in the PC's namespace.
set -uo pipefail
exe=$(realpath "$1") linux=$(realpath "$2") catalogue_host=$3
here=$(cd "$(dirname "$0")" && pwd)
segment=$here/../segment/segment.sh
camsim=$linux/tools/camsim/camsim
wineserver=/usr/lib/wine/wineserver
seg=$(mktemp -d /tmp/zarvon-win-flows.XXXXXX)
: "${ZARVON_WINEPREFIX:?set by scripts/test-windows.sh}"
export WINEPREFIX=$ZARVON_WINEPREFIX

for f in "$camsim" "$exe"; do
  [[ -f "$f" ]] || { echo "e2e_window: missing $f (build the dev preset first)"; exit 1; }
done

stop_wineserver() {
  "$wineserver" -k 2>/dev/null
  "$wineserver" -w 2>/dev/null
  return 0
}
cleanup() {
  stop_wineserver
  [[ -f $seg/slow.pid ]] && kill "$(cat "$seg/slow.pid")" 2>/dev/null
  [[ -f $seg/segment.env ]] && "$segment" down "$seg" >/dev/null 2>&1
  rm -rf "$seg"
}
trap cleanup EXIT

CAMSIM_RESTART_MS=300 CATALOGUE_HOST=$catalogue_host "$segment" up "$seg" "$camsim" >"$seg/up.out" 2>&1 ||
  { echo "e2e_window: the segment did not come up"; cat "$seg/up.out"; exit 1; }
# One more camera inside the PC's subnet that reads uploads slowly, so that a manual
# upgrade's progress has steps to show: camera 50, 10.0.0.120.
"$segment" exec "$seg" cams "$camsim" --quiet --iface eth0 --count 1 --first 50 \
  --base 10.0.0.120 --mask 255.255.255.0 --gateway 10.0.0.1 --dns 10.0.0.1 \
  --restart-ms 300 --read-rate 8000000 >"$seg/slow.log" 2>&1 &
echo $! >"$seg/slow.pid"
for _ in $(seq 100); do
  grep -q "cameras answering" "$seg/slow.log" && break
  sleep 0.05
done
grep -q "cameras answering" "$seg/slow.log" || { echo "e2e_window: camsim did not start"; cat "$seg/slow.log"; exit 1; }
# A wineserver started outside the PC would make the sockets there.
stop_wineserver
"$segment" exec-pc "$seg" env ZARVON_TEST_SEGMENT=1 ZARVON_TEST_ADAPTER_IP=10.0.0.5 \
  "$here/run-wine.sh" "$exe" "${@:4}"
