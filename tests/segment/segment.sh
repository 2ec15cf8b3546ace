#!/usr/bin/env bash
# A simulated Ethernet segment with a PC and a camera fleet, built inside the caller's own
# private network namespace (it refuses to run in the machine's namespace):
#
#   unshare -n sh -c 'ip link set lo up; tests/segment/segment.sh up /tmp/seg build/dev/tools/camsim/camsim; ...'
#
#   segment.sh up DIR [CAMSIM]      build the segment; with camsim's path, start the fleet.
#                                   Writes DIR/segment.env (shell assignments, also printed)
#   segment.sh exec-pc DIR CMD...   run CMD on the PC: its namespace, its resolv.conf (and
#                                   DIR/hosts over /etc/hosts when that file exists)
#   segment.sh exec DIR NS CMD...   run CMD in one namespace (pc, cams, box, far or a host)
#   segment.sh add-host DIR NAME IP [CMD...]
#                                   one more host on zvlan0: namespace of its own, eth0 at
#                                   IP/24, running CMD in the background when given (else it
#                                   answers nothing but ARP: a printer). Appends SEG_HOST_NAME,
#                                   SEG_HOST_NAME_IP and SEG_HOST_NAME_MAC to segment.env and
#                                   prints them; NAME is letters, digits and _
#   segment.sh down DIR             stop the fleet, remove namespaces and bridges
#
# Environment for `up`: CATALOGUE_HOST=name (the PC's /etc/hosts maps it to the catalogue
# on SEG_GATEWAY), CAMSIM_RESTART_MS (how long a camera restarts after an upgrade; default
# camsim's), SEG_PREFIX (namespace names; default unique per call).
#
# What it builds (bridge zvlan0 is the segment, zvlan1 a second one):
#
#   PC   (SEG_PC)    eth0 10.0.0.5/24 on zvlan0, default gateway 10.0.0.1, DNS 10.0.0.1 and
#                    10.0.0.2 (resolv.conf); eth1 10.1.0.5/24 on zvlan1
#   cams (SEG_CAMS)  eth0 on zvlan0: 10.0.0.1 (gateway, firmware catalogue on port 808),
#                    6 cameras 10.0.0.101-106 inside the PC's subnet (every 4th DHCP:
#                    10.0.0.104, back from a restart at 10.0.0.154),
#                    2 fixed cameras 172.20.0.11-12 outside it
#   box  (SEG_BOX)   eth0 on zvlan0: 3 new cameras, all at the factory address 192.168.1.10
#   far  (SEG_FAR)   eth0 on zvlan1: 2 cameras 10.1.0.101-102 (the PC's other adapter)
#
# Every camera answers by broadcast. Camera i of the whole segment has MAC 02:5A:56:00:00:i
# with i = 0-5 (cams inside), 100-101 (cams outside), 200-202 (box), 300-301 (far), and
# UID ZVSIM%06dABCDE of the same i.
set -euo pipefail

die() {
  echo "segment: $*" >&2
  exit 1
}

# Only inside a private network namespace: never touch the machine's own network.
in_private_netns() {
  [[ "$(readlink /proc/self/ns/net)" != "$(readlink /proc/1/ns/net)" ]]
}

load() {
  [[ -f $1/segment.env ]] || die "no segment in $1"
  # shellcheck disable=SC1091
  . "$1/segment.env"
}

ns_of() {
  case $1 in
    pc) echo "$SEG_PC" ;;
    cams) echo "$SEG_CAMS" ;;
    box) echo "$SEG_BOX" ;;
    far) echo "$SEG_FAR" ;;
    *)
      local var="SEG_HOST_$1"
      [[ $1 =~ ^[A-Za-z0-9_]+$ && -n ${!var:-} ]] || die "no namespace $1"
      echo "${!var}"
      ;;
  esac
}

# One host: a namespace with lo up and eth<n> plugged into a bridge.
host() {
  local ns=$1
  ip netns add "$ns"
  ip -n "$ns" link set lo up
  ip netns exec "$ns" sysctl -qw net.ipv6.conf.all.disable_ipv6=1 2>/dev/null || true
}

plug() {
  local ns=$1 dev=$2 bridge=$3 tag=$4
  ip link add "zv$tag" type veth peer name "$dev" netns "$ns"
  ip link set "zv$tag" master "$bridge" up
  ip -n "$ns" link set "$dev" up
}

start_camsim() {
  local dir=$1 name=$2 ns=$3 camsim=$4
  shift 4
  local restart=()
  if [[ -n ${CAMSIM_RESTART_MS:-} ]]; then restart=(--restart-ms "$CAMSIM_RESTART_MS"); fi
  ip netns exec "$ns" "$camsim" --quiet --iface eth0 "${restart[@]}" "$@" >"$dir/$name.log" 2>&1 &
  echo $! >"$dir/$name.pid"
}

wait_fleet() {
  local dir=$1 name
  for name in cams outside box far; do
    for _ in $(seq 100); do
      grep -q "cameras answering" "$dir/$name.log" 2>/dev/null && continue 2
      kill -0 "$(cat "$dir/$name.pid")" 2>/dev/null || die "camsim $name ended: $(cat "$dir/$name.log")"
      sleep 0.05
    done
    die "camsim $name did not start"
  done
}

up() {
  local dir=$1 camsim=${2:-}
  in_private_netns || die "run me inside a private network namespace (unshare -n)"
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  local p=${SEG_PREFIX:-zv$$x$RANDOM}
  cat >"$dir/segment.env" <<EOF
SEG_DIR=$dir
SEG_PC=$p-pc
SEG_CAMS=$p-cams
SEG_BOX=$p-box
SEG_FAR=$p-far
SEG_PC_IF=eth0
SEG_PC_IP=10.0.0.5
SEG_PC_MASK=255.255.255.0
SEG_PC_IP2=10.1.0.5
SEG_GATEWAY=10.0.0.1
SEG_DNS1=10.0.0.1
SEG_DNS2=10.0.0.2
SEG_CATALOGUE=10.0.0.1
SEG_INSIDE="10.0.0.101 10.0.0.102 10.0.0.103 10.0.0.104 10.0.0.105 10.0.0.106"
SEG_OUTSIDE="172.20.0.11 172.20.0.12"
SEG_BOX_IP=192.168.1.10
SEG_BOX_COUNT=3
SEG_FAR_IPS="10.1.0.101 10.1.0.102"
EOF
  load "$dir"
  # A segment half built is taken down again: no namespace or camsim outlives a failure.
  SEG_BUILT=
  trap '[[ -n ${SEG_BUILT:-} ]] || down "$SEG_DIR" >/dev/null 2>&1' EXIT
  trap 'exit 1' INT TERM

  ip link add zvlan0 type bridge
  ip link add zvlan1 type bridge
  ip link set zvlan0 up
  ip link set zvlan1 up
  host "$SEG_PC"
  host "$SEG_CAMS"
  host "$SEG_BOX"
  host "$SEG_FAR"
  plug "$SEG_PC" eth0 zvlan0 pc0
  plug "$SEG_PC" eth1 zvlan1 pc1
  plug "$SEG_CAMS" eth0 zvlan0 cams
  plug "$SEG_BOX" eth0 zvlan0 box
  plug "$SEG_FAR" eth0 zvlan1 far
  ip -n "$SEG_PC" addr add "$SEG_PC_IP/24" dev eth0
  ip -n "$SEG_PC" addr add "$SEG_PC_IP2/24" dev eth1
  ip -n "$SEG_PC" route add default via "$SEG_GATEWAY"
  ip -n "$SEG_CAMS" addr add "$SEG_GATEWAY/24" dev eth0
  printf 'nameserver %s\nnameserver %s\n' "$SEG_DNS1" "$SEG_DNS2" >"$dir/resolv.conf"
  if [[ -n ${CATALOGUE_HOST:-} ]]; then
    { cat /etc/hosts; echo "$SEG_CATALOGUE $CATALOGUE_HOST"; } >"$dir/hosts"
  fi

  if [[ -n $camsim ]]; then
    local net=(--mask 255.255.255.0)
    start_camsim "$dir" cams "$SEG_CAMS" "$camsim" --count 6 --first 0 --base 10.0.0.101 \
      "${net[@]}" --gateway 10.0.0.1 --dns 10.0.0.1 --catalogue "$SEG_CATALOGUE" \
      --dhcp-next 10.0.0.151
    start_camsim "$dir" outside "$SEG_CAMS" "$camsim" --count 2 --first 100 --base 172.20.0.11 \
      "${net[@]}" --gateway 172.20.0.1 --dns 172.20.0.1 --mode fixed
    start_camsim "$dir" box "$SEG_BOX" "$camsim" --count 3 --first 200 --base "$SEG_BOX_IP" \
      --same-address "${net[@]}" --gateway 192.168.1.1 --dns 192.168.1.1 --mode fixed
    start_camsim "$dir" far "$SEG_FAR" "$camsim" --count 2 --first 300 --base 10.1.0.101 \
      "${net[@]}" --gateway 10.1.0.1 --dns 10.1.0.1
    wait_fleet "$dir"
  fi
  SEG_BUILT=1
  cat "$dir/segment.env"
}

# A host of its own on the segment's bridge, inside the PC's subnet.
add_host() {
  local dir=$1 name=$2 ip=$3
  shift 3
  in_private_netns || die "run me inside a private network namespace (unshare -n)"
  load "$dir"
  [[ $name =~ ^[A-Za-z0-9_]+$ ]] || die "host name $name: letters, digits and _ only"
  local var="SEG_HOST_$name"
  [[ -z ${!var:-} ]] || die "host $name exists"
  local n=0
  for _ in ${SEG_HOSTS:-}; do n=$((n + 1)); done
  local ns="${SEG_PC%-pc}-h$n"
  # Listed before it is built: `down` removes a host half built too.
  echo "SEG_HOSTS=\"${SEG_HOSTS:-}${SEG_HOSTS:+ }$ns\"" >>"$dir/segment.env"
  host "$ns"
  plug "$ns" eth0 zvlan0 "h$n"
  ip -n "$ns" addr add "$ip/24" dev eth0
  local mac
  mac=$(ip netns exec "$ns" cat /sys/class/net/eth0/address | tr a-f A-F)
  {
    echo "SEG_HOST_$name=$ns"
    echo "SEG_HOST_${name}_IP=$ip"
    echo "SEG_HOST_${name}_MAC=$mac"
  } | tee -a "$dir/segment.env"
  if [[ $# -gt 0 ]]; then
    ip netns exec "$ns" "$@" >"$dir/$name.log" 2>&1 &
    echo $! >"$dir/$name.pid"
  fi
}

exec_pc() {
  local dir=$1
  shift
  load "$dir"
  # ip netns exec gives the command a mount namespace of its own: these mounts stay there.
  exec ip netns exec "$SEG_PC" sh -c '
    mount --bind "$0/resolv.conf" /etc/resolv.conf || exit 125
    if [ -f "$0/hosts" ]; then mount --bind "$0/hosts" /etc/hosts || exit 125; fi
    if [ -d /run/systemd/resolve ]; then mount -t tmpfs none /run/systemd/resolve; fi
    exec "$@"' "$dir" "$@"
}

down() {
  local dir=$1 f
  load "$dir"
  for f in "$dir"/*.pid; do
    [[ -f $f ]] || continue
    kill "$(cat "$f")" 2>/dev/null || true
  done
  for f in "$dir"/*.pid; do
    [[ -f $f ]] || continue
    for _ in $(seq 100); do kill -0 "$(cat "$f")" 2>/dev/null || break; sleep 0.05; done
    rm -f "$f"
  done
  # The bridge ends of the cables first: a namespace goes away in the background, and its
  # cables with it, so a segment built right after would find their names still in use.
  local link
  for link in $(ip -o link show type veth | sed -n 's/^[0-9]*: \(zv[^@:]*\).*/\1/p'); do
    ip link del "$link" 2>/dev/null || true
  done
  for ns in "$SEG_PC" "$SEG_CAMS" "$SEG_BOX" "$SEG_FAR" ${SEG_HOSTS:-}; do ip netns del "$ns" 2>/dev/null || true; done
  ip link del zvlan0 2>/dev/null || true
  ip link del zvlan1 2>/dev/null || true
}

cmd=${1:-}
[[ $# -ge 2 ]] || die "usage: segment.sh up|exec-pc|exec|add-host|down DIR ..."
shift
case $cmd in
  up) up "$@" ;;
  add-host)
    [[ $# -ge 3 ]] || die "usage: segment.sh add-host DIR NAME IP [CMD...]"
    add_host "$@"
    ;;
  exec-pc) exec_pc "$@" ;;
  exec)
    load "$1"
    ns=$(ns_of "$2")
    shift 2
    exec ip netns exec "$ns" "$@"
    ;;
  down) down "$@" ;;
  *) die "unknown command $cmd" ;;
esac
