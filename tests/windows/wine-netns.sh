# Sourced (bash, from the repository's root) inside a private network namespace before
# anything runs under Wine: loopback and one veth adapter (Wine, like Windows, lists no
# loopback adapter), the prefix in build/win64/wineprefix, made on first use with the
# null display driver (windows exist, nothing is drawn). The wineserver started here is
# stopped when the sourcing shell exits, so no Windows socket outlives the namespace.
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
  tests/windows/run-wine.sh wineboot -i >/dev/null 2>&1
  tests/windows/run-wine.sh reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f >/dev/null
  /usr/lib/wine/wineserver -w
  touch "$WINEPREFIX/.zarvon-ready"
fi
