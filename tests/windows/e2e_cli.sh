#!/usr/bin/env bash
# zarvon-cli.exe under Wine on the simulated segment (tests/segment/segment.sh), beside the
# Linux zarvon-cli as the reference, both run on the segment's PC: the adapter list, the
# search and the export must say what the Linux build says, and an online upgrade must
# take a camera to the catalogue's version.
#
#   e2e_cli.sh ZARVON_CLI_EXE LINUX_BUILD_DIR CATALOGUE_HOST
#
# ZARVON_E2E_KEEP=1 keeps the working folder (outputs of both builds) for a look after.
#
# Runs as root inside the private network namespace of scripts/test-windows.sh, alone (no
# other Wine program may run meanwhile): Wine's sockets are made by the prefix's
# wineserver, so the wineserver must live in the PC's namespace while these cases run.
set -uo pipefail
exe=$(realpath "$1") linux=$(realpath "$2") catalogue_host=$3
here=$(cd "$(dirname "$0")" && pwd)
segment=$here/../segment/segment.sh
camsim=$linux/tools/camsim/camsim
native=$linux/src/cli/zarvon-cli
wineserver=/usr/lib/wine/wineserver
work=$(mktemp -d /tmp/zarvon-win-e2e.XXXXXX)
seg=$work/segment
failures=0 passes=0
: "${ZARVON_WINEPREFIX:?set by scripts/test-windows.sh}"
export WINEPREFIX=$ZARVON_WINEPREFIX

for f in "$camsim" "$native" "$exe"; do
  [[ -f "$f" ]] || { echo "e2e: missing $f (build the dev preset first)"; exit 1; }
done

pc() { "$segment" exec-pc "$seg" "$@"; }
win() { pc "$here/run-wine.sh" "$exe" "$@"; }
linux() { pc env -i LANG=C "$native" "$@"; }

# Ends the prefix's wineserver wherever it runs and waits until it has gone.
stop_wineserver() {
  "$wineserver" -k 2>/dev/null
  "$wineserver" -w 2>/dev/null
  return 0
}

cleanup() {
  stop_wineserver
  [[ -f $seg/segment.env ]] && "$segment" down "$seg" >/dev/null 2>&1
  [[ -n ${ZARVON_E2E_KEEP:-} ]] || rm -rf "$work"
}
trap cleanup EXIT

check() {  # check NAME CONDITION-EXIT-CODE [DETAIL]
  if [[ $2 -eq 0 ]]; then
    passes=$((passes + 1)); echo "[  OK  ] $1"
  else
    failures=$((failures + 1)); echo "[FAILED] $1${3:+: $3}"
  fi
}

# The Windows program writes text with CR LF line ends; the comparison is of the content.
unix_text() { tr -d '\r' <"$1"; }

CAMSIM_RESTART_MS=300 CATALOGUE_HOST=$catalogue_host "$segment" up "$seg" "$camsim" >"$work/up.out" 2>&1 ||
  { echo "e2e: the segment did not come up"; cat "$work/up.out"; exit 1; }
# A wineserver started by an earlier case would make the sockets outside the PC.
stop_wineserver

# --- the adapter list: IP Helper under Wine against the kernel's own view --------------
win adapters --json >"$work/win-adapters.json" 2>"$work/win.err"
check "adapters --json exits 0" $? "$(cat "$work/win.err")"
linux adapters --json >"$work/linux-adapters.json" 2>/dev/null
# Two differences are the platforms' own: IP Helper describes an adapter by its name
# alone, and reports "no gateway" as a gateway list holding 0.0.0.0.
same_adapters() {
  sed -e 's/"description" : "\([^" ]*\)[^"]*"/"description" : "\1"/' \
      -e 's/"gateway" : "0.0.0.0"/"gateway" : ""/' "$@" | tr -d '\r'
}
diff <(same_adapters "$work/win-adapters.json") <(same_adapters "$work/linux-adapters.json") \
  >"$work/diff"
check "adapters --json lists what the Linux build lists" $? "$(cat "$work/diff")"
grep -q '"ip" : "10.0.0.5"' "$work/win-adapters.json" &&
  grep -q '"ip" : "10.1.0.5"' "$work/win-adapters.json"
check "adapters --json lists the PC's two adapters" $? "$(cat "$work/win-adapters.json")"

# --- search --json: the same cameras, nothing but JSON on standard output -------------
win search --adapter 0 --seconds 3 --json >"$work/win.json" 2>"$work/win.err"
check "search --json exits 0" $? "$(cat "$work/win.err")"
[[ $(head -c1 "$work/win.json") == "[" ]]
check "standard output starts with the JSON" $? "$(head -c 80 "$work/win.json")"
linux search --adapter 0 --seconds 3 --json >"$work/linux.json" 2>/dev/null
macs=$(grep -c '"mac"' "$work/win.json")
check "search --json finds the segment's 11 cameras" $([[ $macs -eq 11 ]]; echo $?) "found $macs"
grep -q '"name" : "前门摄像机 3"' "$work/win.json"
check "camera names arrive as UTF-8" $?
diff <(unix_text "$work/win.json" | sort) <(sort "$work/linux.json") >"$work/diff"
check "search --json prints what the Linux build prints" $? "$(head -20 "$work/diff")"

# --- export: the same rows, byte for byte ------------------------------------------------
(cd "$work" && win export win.txt --adapter 0 --seconds 3 >"$work/export.out" 2>&1)
check "export exits 0" $? "$(cat "$work/export.out")"
(cd "$work" && linux export linux.txt --adapter 0 --seconds 3 >/dev/null 2>&1)
# Rows come in arrival order and carry their row number; compare the rows without it.
# The file is in the OEM code page: under Wine without LANG that is 437, which has no
# letter of the Chinese, Japanese and Polish names, so each of those letters reads "?".
rows() { cut -c5- "$1" | sort; }
oem437() { LC_ALL=C.UTF-8 sed 's/[^[:cntrl:] -~]/?/g' "$1"; }
[[ -s "$work/win.txt" ]] && cmp -s <(rows "$work/win.txt") <(oem437 "$work/linux.txt" | rows /dev/stdin)
check "export writes the bytes the Linux build writes (CR LF rows, OEM code page)" $? \
  "$(diff <(rows "$work/win.txt") <(oem437 "$work/linux.txt" | rows /dev/stdin) | head)"

# --- online upgrade against the catalogue on the segment's gateway -------------------------
# The DHCP camera: it comes back from its restart at another address, found by its MAC.
mac=02:5A:56:00:00:03
win_upgrade() { pc env ZARVON_PASSWORD=123456 "$here/run-wine.sh" "$exe" "$@"; }
win_upgrade upgrade "$mac" --online --yes --adapter 0 --time-scale 20 >"$work/upgrade.out" 2>&1
check "upgrade --online exits 0" $? "$(tail -5 "$work/upgrade.out")"
grep -q 'This upgrade is completed' "$work/upgrade.out"
check "upgrade --online reaches \"This upgrade is completed\"" $? "$(tail -5 "$work/upgrade.out")"
linux search --adapter 0 --seconds 3 --json >"$work/after.json" 2>/dev/null
# The camera's object in the JSON array, one line per field.
camera() { awk -v RS='}' -v m="\"mac\" : \"$2\"" 'index($0, m)' "$1"; }
camera "$work/after.json" "$mac" | grep -q '"version" : "1.7.20.5"' &&
  camera "$work/after.json" "$mac" | grep -q '"ip" : "10.0.0.154"'
check "the camera runs the catalogue's version afterwards, at its new address" $? \
  "$(camera "$work/after.json" "$mac")"

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
