#!/usr/bin/env bash
# zarvon-cli.exe under Wine against camsim (Linux), on loopback, beside the Linux
# zarvon-cli as the reference: the same search must print the same cameras, the same
# export must write the same bytes, and an online upgrade must run to its end.
#
#   e2e_cli.sh ZARVON_CLI_EXE LINUX_BUILD_DIR CATALOGUE_HOST
#
# Runs inside the private network namespace of scripts/test-windows.sh.
set -uo pipefail
exe=$1 linux=$2 catalogue_host=$3
here=$(cd "$(dirname "$0")" && pwd)
wine=("$here/run-wine.sh" "$exe")
camsim=$linux/tools/camsim/camsim
native=$linux/src/cli/zarvon-cli
work=$(mktemp -d /tmp/zarvon-win-e2e.XXXXXX)
failures=0 passes=0
camsim_pid=

cleanup() {
  [[ -n "$camsim_pid" ]] && kill "$camsim_pid" 2>/dev/null && wait "$camsim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

for f in "$camsim" "$native" "$exe"; do
  [[ -x "$f" || -f "$f" ]] || { echo "e2e: missing $f (build the dev preset first)"; exit 1; }
done

check() {  # check NAME CONDITION-EXIT-CODE [DETAIL]
  if [[ $2 -eq 0 ]]; then
    passes=$((passes + 1)); echo "[  OK  ] $1"
  else
    failures=$((failures + 1)); echo "[FAILED] $1${3:+: $3}"
  fi
}

# The cameras answer by unicast here: Wine's socket bound to 127.0.0.1 does not hear
# broadcasts on loopback (a Windows socket bound to an adapter's address does).
start_camsim() {  # start_camsim ARGS...
  "$camsim" --quiet --unicast "$@" >"$work/camsim.out" 2>&1 &
  camsim_pid=$!
  for _ in $(seq 50); do grep -q answering "$work/camsim.out" && return 0; sleep 0.1; done
  echo "e2e: camsim did not start"; cat "$work/camsim.out"; return 1
}

stop_camsim() {
  kill "$camsim_pid" 2>/dev/null; wait "$camsim_pid" 2>/dev/null; camsim_pid=
}

# The Windows program writes text with CR LF line ends; the comparison is of the content.
unix_text() { tr -d '\r' <"$1"; }

# --- search --json and export: the same cameras, the same bytes --------------------------
start_camsim --count 4 --no-web || exit 1
LANG=C "$native" search --bind 127.0.0.1 --seconds 2.5 --json >"$work/linux.json" 2>/dev/null
"${wine[@]}" search --bind 127.0.0.1 --seconds 2.5 --json >"$work/win.json" 2>"$work/win.err"
rc=$?
check "search --json exits 0" $rc "$(cat "$work/win.err")"
macs=$(grep -c '"mac"' "$work/win.json")
check "search --json finds the 4 cameras" $([[ $macs -eq 4 ]]; echo $?) "found $macs"
grep -q '"name" : "前门摄像机 3"' "$work/win.json"
check "camera names arrive as UTF-8" $?
diff <(unix_text "$work/win.json" | sort) <(sort "$work/linux.json") >"$work/diff"
check "search --json prints what the Linux build prints" $? "$(head -20 "$work/diff")"

LANG=C "$native" export "$work/linux.txt" --bind 127.0.0.1 --seconds 2.5 >/dev/null 2>&1
(cd "$work" && "${wine[@]}" export win.txt --bind 127.0.0.1 --seconds 2.5 >/dev/null 2>&1)
check "export exits 0" $?
# Rows come in arrival order and carry their row number; compare the rows without it.
rows() { cut -c5- "$1" | sort; }
[[ -s "$work/win.txt" ]] && cmp -s <(rows "$work/win.txt") <(rows "$work/linux.txt")
check "export writes the bytes the Linux build writes (CR LF rows)" $? \
  "$(diff <(rows "$work/win.txt" | od -c | head) <(rows "$work/linux.txt" | od -c | head))"
stop_camsim

# --- online upgrade against camsim's catalogue -----------------------------------------
printf '127.0.0.1 localhost\n127.0.0.9 %s\n' "$catalogue_host" >"$work/hosts"
start_camsim --count 2 --catalogue 127.0.0.9 || exit 1
mac=02:5A:56:00:00:00  # the fleet's first camera
unshare -m sh -c 'mount --bind "$0" /etc/hosts && exec "$@"' "$work/hosts" \
  env ZARVON_PASSWORD=123456 "${wine[@]}" upgrade "$mac" --online --yes --bind 127.0.0.1 \
  --time-scale 20 >"$work/upgrade.out" 2>&1
rc=$?
check "upgrade --online exits 0" $rc "$(tail -5 "$work/upgrade.out")"
grep -q 'This upgrade is completed' "$work/upgrade.out"
check "upgrade --online reaches \"This upgrade is completed\"" $? "$(tail -5 "$work/upgrade.out")"
stop_camsim

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
