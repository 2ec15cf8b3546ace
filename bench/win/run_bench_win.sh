#!/usr/bin/env bash
# The camera-list benchmark of the Windows window under Wine, and the Qt window's from the
# same run beside it. Both run in private network namespaces: Wine's (loopback and one veth
# adapter, as scripts/test-windows.sh sets it up, headless with the null display driver)
# and the Qt benchmark's own. Needs root (the namespaces) and the two builds:
#   build/win64: bench_win_camera_list      build/dev: bench_gui_camera_list
#
#   bench/win/run_bench_win.sh [cameras=10000] [time-scale=1] [probe-ms=2 (0: none; Win32 only)]
#                              [spread-ms=0 (Win32 only: each pass's replies spread over it)]
set -euo pipefail
cd "$(dirname "$0")/../.."
CAMERAS=${1:-10000}
SCALE=${2:-1}
PROBE_MS=${3:-2}
SPREAD_MS=${4:-0}
WIN_BENCH=build/win64/bench/win/bench_win_camera_list.exe
QT_BENCH=build/dev/bench/gui/bench_gui_camera_list
[[ -f $WIN_BENCH ]] || { echo "build $WIN_BENCH first (preset win64)" >&2; exit 1; }

echo "== Win32 window (zarvon.exe's main dialog) under Wine"
export CAMERAS SCALE PROBE_MS SPREAD_MS WIN_BENCH
unshare -n bash -c '
set -euo pipefail
ip link set lo up
ip link add zwin0 type veth peer name zwin0peer
ip link set zwin0 address 02:5a:56:77:00:01
ip addr add 10.77.0.1/24 dev zwin0
ip link set zwin0peer up
ip link set zwin0 up
export ZARVON_WINEPREFIX=$PWD/build/win64/wineprefix
export ZARVON_TEST_ADAPTER_IP=10.77.0.1
export WINEPREFIX=$ZARVON_WINEPREFIX WINEDEBUG=-all
trap "/usr/lib/wine/wineserver -k 2>/dev/null || true" EXIT
if [[ ! -f $WINEPREFIX/.zarvon-ready ]]; then
  # A new prefix: no display driver (windows exist, nothing is drawn).
  tests/windows/run-wine.sh wineboot -i >/dev/null 2>&1
  tests/windows/run-wine.sh reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f >/dev/null
  /usr/lib/wine/wineserver -w
  touch "$WINEPREFIX/.zarvon-ready"
fi
tests/windows/run-wine.sh "$WIN_BENCH" "$CAMERAS" "$SCALE" "$PROBE_MS" "$SPREAD_MS" | tr -d "\r"
' || echo "(the Win32 benchmark ended with status $?)"

echo
echo "== Qt window (src/gui), same cameras"
if [[ -x $QT_BENCH ]]; then
  unshare -n sh -c "ip link set lo up; $QT_BENCH $CAMERAS" ||
    echo "(the Qt benchmark ended with status $?)"
else
  echo "(not built: $QT_BENCH; build it with the dev preset to see it here)"
fi
