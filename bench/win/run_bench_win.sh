#!/usr/bin/env bash
# The camera-list benchmark of the Windows window under Wine, and the Qt window's from the
# same run beside it. Both run in private network namespaces: Wine's (loopback and one veth
# adapter, headless with the null display driver: tests/windows/wine-netns.sh) and the Qt
# benchmark's own. Needs root (the namespaces) and the two builds:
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
source tests/windows/wine-netns.sh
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
