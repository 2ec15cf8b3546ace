#!/bin/sh
# The Windows download holds exactly the programs just built and its README, the README
# speaks of the window when the window is packed, and the unpacked zarvon-cli runs: its
# --version names the build's version.
#
#   download_check.sh ZIP VERSION PROGRAM.exe...     (zarvon-cli.exe first)
set -eu
zip=$1 version=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
expected=README.txt
for exe in "$@"; do expected="$expected $(basename "$exe")"; done
expected=$(printf '%s\n' $expected | sort | tr '\n' ' ')
cd "$d"
cmake -E tar xf "$zip"
[ "$(ls | sort | tr '\n' ' ')" = "$expected" ] || { echo "zip holds: $(ls), expected $expected"; exit 1; }
for exe in "$@"; do cmp "$(basename "$exe")" "$exe"; done
grep -q 'zarvon-cli search --adapter 1 --json' README.txt
if [ -f zarvon.exe ]; then
  grep -q '^zarvon.exe beside it' README.txt || { echo "README.txt does not mention the window"; exit 1; }
elif grep -q 'zarvon\.exe' README.txt; then
  echo "README.txt mentions zarvon.exe, which the zip lacks"; exit 1
fi
out=$("$here/run-wine.sh" ./zarvon-cli.exe --version | tr -d '\r')
[ "$out" = "zarvon-cli $version" ] || { echo "--version printed: $out"; exit 1; }
echo "download: $expected; zarvon-cli.exe prints \"$out\""
