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
source tests/windows/wine-netns.sh
ctest --preset win64 --timeout 180
'
