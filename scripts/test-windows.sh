#!/usr/bin/env bash
# Builds the Windows targets with mingw-w64 (build/win64, and the download
# zarvon-cli-<version>-win64.zip) and runs their tests under Wine.
#
# Everything Wine does happens inside one private network namespace with loopback and one
# veth adapter (Wine, like Windows, lists no loopback adapter): the prefix's wineserver is
# started there and stopped before the namespace goes, so no Windows socket can exist
# anywhere else. The end-to-end cases use camsim and zarvon-cli of the Linux build
# (build/dev), so scripts/build.sh runs first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-windows.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$(nproc)"

exec unshare -n bash -c '
set -euo pipefail
ip link set lo up
ip link add zwin0 type veth peer name zwin0peer
ip link set zwin0 address 02:5a:56:77:00:01
ip addr add 10.77.0.1/24 dev zwin0
ip link set zwin0peer up
ip link set zwin0 up
export ZARVON_WINEPREFIX=$PWD/build/win64/wineprefix
export ZARVON_TEST_ADAPTER_IP=10.77.0.1 ZARVON_TEST_ADAPTER_MAC=025A56770001
export WINEPREFIX=$ZARVON_WINEPREFIX WINEDEBUG=-all
trap "/usr/lib/wine/wineserver -k 2>/dev/null || true" EXIT
if [[ ! -f $WINEPREFIX/.zarvon-ready ]]; then
  # A new prefix: no display driver (windows exist, nothing is drawn).
  tests/windows/run-wine.sh wineboot -i >/dev/null 2>&1
  tests/windows/run-wine.sh reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f >/dev/null
  /usr/lib/wine/wineserver -w
  touch "$WINEPREFIX/.zarvon-ready"
fi
ctest --preset win64 --timeout 180
'
