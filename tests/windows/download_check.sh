#!/bin/sh
# The Windows download holds exactly the program just built and its README, and the
# unpacked program runs: its --version names the build's version.
#
#   download_check.sh ZIP ZARVON_CLI_EXE VERSION
set -eu
zip=$1 exe=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd)
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cd "$d"
cmake -E tar xf "$zip"
[ "$(ls | sort | tr '\n' ' ')" = "README.txt zarvon-cli.exe " ] || { echo "zip holds: $(ls)"; exit 1; }
cmp zarvon-cli.exe "$exe"
grep -q 'zarvon-cli search --adapter 1 --json' README.txt
out=$("$here/run-wine.sh" ./zarvon-cli.exe --version | tr -d '\r')
[ "$out" = "zarvon-cli $version" ] || { echo "--version printed: $out"; exit 1; }
echo "download: README.txt and zarvon-cli.exe, which prints \"$out\""
