#!/usr/bin/env bash
# Starts Zarvon on the PC side of a simulated Ethernet segment (tests/segment/segment.sh),
# built inside a private network namespace so no datagram leaves the machine: the PC in a
# namespace of its own (10.0.0.5/24), the camera fleet in others behind a bridge, inside
# the PC's subnet and outside it (a box of new cameras at 192.168.1.10), all answering by
# broadcast, and a firmware catalogue on the gateway 10.0.0.1. With a display the window
# opens; without one (or when the window cannot open) the command-line search prints the
# fleet it found.
#
#   bash scripts/run-gui.sh [build-dir]      (default build/dev)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
camsim=$build/tools/camsim/camsim
gui=$build/src/gui/zarvon
cli=$build/src/cli/zarvon-cli

if [[ ! -x $camsim || ! ( -x $gui || -x $cli ) ]]; then
  bash scripts/setup.sh
  bash scripts/build.sh
fi

mode=cli
if [[ -x $gui && -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then mode=gui; fi

# The PC's private /etc/hosts maps the program's catalogue host name to the gateway.
host=$(sed -n 's/^ZARVON_CATALOGUE_HOST:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null)
seg=$(mktemp -d)
trap 'rm -rf "$seg"' EXIT

unshare -n env SEG="$seg" CATALOGUE_HOST="${host:-fw.zarvon.invalid}" CAMSIM="$camsim" \
  GUI="$gui" CLI="$cli" MODE="$mode" bash -c '
  set -e
  ip link set lo up
  trap "tests/segment/segment.sh down \"\$SEG\"" EXIT
  tests/segment/segment.sh up "$SEG" "$CAMSIM" >/dev/null
  . "$SEG/segment.env"
  echo "run-gui: the PC is $SEG_PC_IP on a segment with cameras at $SEG_INSIDE, $SEG_OUTSIDE and three at $SEG_BOX_IP" >&2
  if [ "$MODE" = gui ]; then
    tests/segment/segment.sh exec-pc "$SEG" "$GUI" && exit 0
    echo "run-gui: the window could not run here; searching on the command line instead" >&2
  fi
  tests/segment/segment.sh exec-pc "$SEG" "$CLI" search --bind "$SEG_PC_IP" --seconds 5
'
