#!/usr/bin/env bash
# Fleet jobs of zarvon-cli on the simulated segment (tests/segment/segment.sh): the PC in a
# namespace of its own, the cameras answering by broadcast from theirs, over a bridge.
#  1. online upgrade of N cameras (default 100) with --parallel 1, then --parallel 32: the
#     job's waits run S times faster (--time-scale, default 50), and each camera restarts
#     for the job's 45 s restart wait divided by S;
#  2. onekey --all --yes on M new cameras (default 50) that all sit at 192.168.1.10.
# Prints wall times and counts. Run as root inside a private network namespace:
#
#   unshare -n sh -c 'ip link set lo up; bench/fleet/fleet_segment.sh build/dev [N] [S] [M]'
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-build/dev}" && pwd)
n=${2:-100}
scale=${3:-50}
m=${4:-50}
camsim=$build/tools/camsim/camsim
cli=$build/src/cli/zarvon-cli
segment=$root/tests/segment/segment.sh
host=$(sed -n 's/^ZARVON_CATALOGUE_HOST:STRING=//p' "$build/CMakeCache.txt")

seg=$(mktemp -d /tmp/zarvon-fleet.XXXXXX)
trap 'bash "$segment" down "$seg" >/dev/null 2>&1 || true; rm -rf "$seg"' EXIT
CATALOGUE_HOST=$host bash "$segment" up "$seg" >/dev/null
. "$seg/segment.env"

# camsim in namespace NS writing LOG; returns once its cameras answer.
fleet() {
  local ns=$1 log=$2
  shift 2
  bash "$segment" exec "$seg" "$ns" "$camsim" --iface eth0 --mask 255.255.255.0 "$@" \
    >"$log" 2>&1 &
  echo $! >"$log.pid"
  for _ in $(seq 400); do
    grep -qs "cameras answering" "$log" && return 0
    sleep 0.05
  done
  echo "camsim did not start: $(cat "$log")" >&2
  exit 1
}

stop() {
  local pid
  pid=$(cat "$1.pid")
  kill "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  rm -f "$1.pid" "$1"
}

# Runs the CLI on the PC with its arguments; sets out, code and secs.
cli() {
  local t0 t1
  t0=$(date +%s.%N)
  code=0
  out=$(bash "$segment" exec-pc "$seg" env -i LC_ALL=C.UTF-8 ZARVON_PASSWORD=123456 \
    "$cli" "$@" 2>"$seg/cli.err") || code=$?
  t1=$(date +%s.%N)
  secs=$(echo "$t1 - $t0" | bc)
}

echo "online upgrade of $n cameras on the segment, the job's waits $scale times faster"
for p in 1 32; do
  # A fresh fleet each time: an upgraded camera has a version the catalogue does not list.
  fleet cams "$seg/upgrade.log" --quiet --count "$n" --first 1000 --base 10.0.0.10 \
    --mode fixed --gateway 10.0.0.1 --dns 10.0.0.1 --catalogue "$SEG_CATALOGUE" \
    --restart-ms $((45000 / scale))
  cli upgrade --all --online --yes --parallel "$p" --seconds 3 --bind "$SEG_PC_IP" \
    --time-scale "$scale"
  done_count=$(grep -cE '^([0-9A-F]{2}:){5}[0-9A-F]{2} [0-9.]+ .*completed' <<<"$out" || true)
  printf '  --parallel %-3s %8.2f s wall, %d/%d completed, exit %d\n' "$p" "$secs" \
    "$done_count" "$n" "$code"
  eval "wall_$p=$secs"
  [[ $code == 0 ]] || { echo "$out"; cat "$seg/cli.err"; } >&2
  stop "$seg/upgrade.log"
done
echo "  speed-up $(echo "scale=1; $wall_1 / $wall_32" | bc)x"

fleet box "$seg/box.log" --quiet --count "$m" --first 2000 --base "$SEG_BOX_IP" --same-address \
  --mode fixed --gateway 192.168.1.1 --dns 192.168.1.1
cli onekey --all --yes --seconds 3 --bind "$SEG_PC_IP"
verified=$(grep -c ' verified$' <<<"$out" || true)
distinct=$(grep ' verified$' <<<"$out" | awk '{print $4}' | sort -u | wc -l)
printf 'onekey --all on %d cameras at %s, PC %s/24\n' "$m" "$SEG_BOX_IP" "$SEG_PC_IP"
printf '  %8.2f s wall (3 s of it the first search), %d/%d verified, %d distinct addresses, exit %d\n' \
  "$secs" "$verified" "$m" "$distinct" "$code"
