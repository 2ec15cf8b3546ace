#!/usr/bin/env bash
# The MSI in the build's Wine prefix: a quiet install puts exactly the programs and
# README.txt under Program Files\Zarvon and a Start-menu shortcut (to the window, or to the
# folder when the window is not built); the installed zarvon-cli.exe runs; a newer MSI made
# from the same sources replaces it (one product left, the older refused afterwards); a
# quiet uninstall leaves no file, shortcut or product entry behind.
#
#   msi_check.sh MSI MAKE_MSI VERSION PROGRAM.exe...     (MAKE_MSI: packaging/windows' make_msi.sh)
#
# Runs alone (RUN_SERIAL): it installs into the prefix scripts/test-windows.sh prepared.
set -uo pipefail
msi=$1 make_msi=$2 version=$3
shift 3
programs=("$@")
here=$(cd "$(dirname "$0")" && pwd)
: "${ZARVON_WINEPREFIX:?set by scripts/test-windows.sh}"
dir="$ZARVON_WINEPREFIX/drive_c/Program Files/Zarvon"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
work=$(mktemp -d /tmp/zarvon-msi.XXXXXX)
newer=$work/newer.msi
failures=0

wine() { "$here/run-wine.sh" "$@"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
property() { msiinfo export "$1" Property | tr -d '\r' | awk -v p="$2" '$1 == p { print $2 }'; }
products() { wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r' | grep -o '{[^}]*}' | sort; }
shortcuts() { find "$ZARVON_WINEPREFIX/drive_c" -path '*/Start Menu/Programs/Zarvon*' 2>/dev/null; }

cleanup() {
  wine msiexec /x "$newer" /qn >/dev/null 2>&1
  wine msiexec /x "$msi" /qn >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

[[ -f $msi ]] || { echo "FAIL: no $msi (is wixl installed? bash scripts/setup.sh windows)"; exit 1; }
[[ -e $dir ]] && { echo "FAIL: $dir exists before the install"; exit 1; }
# Shortcuts would otherwise also become desktop menu entries in the user's home.
wine reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /d "" /f >/dev/null

# The project's a.b.c.d is the MSI's a.b.(c * 1000 + d).
IFS=. read -r a b c d <<<"$version"
msi_version=$a.$b.$((c * 1000 + ${d:-0}))
[[ $(property "$msi" ProductVersion) == "$msi_version" ]] ||
  fail "ProductVersion $(property "$msi" ProductVersion), expected $msi_version"
old_code=$(property "$msi" ProductCode)

# Install.
wine msiexec /i "$msi" /qn || fail "msiexec /i exited with $?"
expected=$( (echo README.txt; for p in "${programs[@]}"; do basename "$p"; done) | sort | tr '\n' ' ')
[[ $(ls "$dir" 2>/dev/null | sort | tr '\n' ' ') == "$expected" ]] ||
  fail "Program Files\\Zarvon holds: $(ls "$dir" 2>&1 | tr '\n' ' '), expected $expected"
for p in "${programs[@]}"; do cmp -s "$dir/$(basename "$p")" "$p" || fail "installed $(basename "$p") differs"; done
out=$(wine "$dir/zarvon-cli.exe" --version | tr -d '\r')
[[ $out == "zarvon-cli $version" ]] || fail "installed zarvon-cli.exe --version printed: $out"

lnk=$(shortcuts | grep '/Zarvon\.lnk$' | head -n1)
if [[ -z $lnk ]]; then
  fail "no Start-menu shortcut Zarvon\\Zarvon.lnk"
else
  target='Program Files\Zarvon\'
  [[ " ${programs[*]} " == *"/zarvon.exe "* ]] && target+=zarvon.exe
  tr -d '\0' <"$lnk" | grep -aqF "$target" || fail "the shortcut does not point at ${target}"
fi
[[ $(products) == "$old_code" ]] || fail "products after the install: $(products | tr '\n' ' ')"

# A newer MSI of the same programs replaces this one.
IFS=. read -r a b n <<<"$msi_version"
sh "$make_msi" "$a.$b.$((n + 1))" "$newer" || fail "make_msi.sh failed"
new_code=$(property "$newer" ProductCode)
[[ -n $new_code && $new_code != "$old_code" ]] || fail "the newer MSI has product code '$new_code'"
wine msiexec /i "$newer" /qn || fail "msiexec /i of the newer MSI exited with $?"
[[ $(products) == "$new_code" ]] || fail "products after the upgrade: $(products | tr '\n' ' '), expected $new_code"
out=$(wine "$dir/zarvon-cli.exe" --version | tr -d '\r')
[[ $out == "zarvon-cli $version" ]] || fail "zarvon-cli.exe after the upgrade printed: $out"
# and the older one does not go back over it.
wine msiexec /i "$msi" /qn >/dev/null 2>&1 && fail "the older MSI installed over the newer"
[[ $(products) == "$new_code" ]] || fail "products after the refused downgrade: $(products | tr '\n' ' ')"

# Uninstall.
wine msiexec /x "$newer" /qn || fail "msiexec /x exited with $?"
[[ -e $dir ]] && fail "left behind: $(find "$dir" | tr '\n' ' ')"
[[ -n $(shortcuts) ]] && fail "shortcut left behind: $(shortcuts | tr '\n' ' ')"
[[ -z $(products) ]] || fail "products after the uninstall: $(products | tr '\n' ' ')"

if ((failures)); then exit 1; fi
echo "msi: installed $expected(MSI $msi_version), shortcut $(basename "$lnk"), upgraded by $a.$b.$((n + 1)), older refused, uninstalled clean"
