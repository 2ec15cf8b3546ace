#!/usr/bin/env bash
# Installs, from Debian's packages, what this machine lacks for running the program
# (`setup.sh run`: build the window, the command line and the simulator, run them in a
# private network namespace), for the tests as well (`setup.sh`, the default), or for the
# Windows build (`setup.sh windows`; `setup.sh windows-pictures` adds what its screenshots
# need). Idempotent:
# with everything present it installs nothing.
set -euo pipefail

# netbase: /etc/hosts, which a minimal Debian lacks and the catalogue's name is added to.
# fonts-noto-cjk: without it Chinese and Japanese names show as boxes in the window.
run_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-translations-l10n libcli11-dev libjsoncpp-dev libssl-dev libutf8proc-dev
  libexpat1-dev
  iproute2 util-linux netbase fonts-noto-cjk
)
# Fuzzers (clang), GoogleTest, benchmarks, the window under Xvfb, the upload benchmark's
# reference client, the Debian package check (dpkg-shlibdeps, file, lintian, appstreamcli,
# desktop-file-validate), and
# lighttpd, a strict HTTP/1.1 server the upgrade's end-to-end test runs camera pages on,
# and wsdd, a WS-Discovery responder written by others that the segment's tests list.
test_packages=(
  clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth curl
  dpkg-dev file lintian appstream desktop-file-utils lighttpd wsdd
)

# The Windows build and its tests under Wine (scripts/setup-windows.sh adds jsoncpp's
# source): the mingw-w64 cross compiler with posix threads, Wine, GoogleTest's and CLI11's
# sources, wixl (the MSI) and msitools (reading an MSI back).
windows_packages=(g++-mingw-w64-x86-64-posix wine64 dpkg-dev libgtest-dev libcli11-dev
                  wixl msitools)
# The Windows window's screenshots (scripts/screenshots-windows.sh): a virtual display, the
# CJK fonts and Wine's own (Tahoma, Marlett), the locales the window is started in,
# imagemagick's import and xdotool (finding the window, switching its pages).
windows_picture_packages=(xvfb xauth fonts-noto-cjk fonts-wine locales imagemagick xdotool)

case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  windows) packages=("${windows_packages[@]}") ;;
  windows-pictures) packages=("${windows_packages[@]}" "${windows_picture_packages[@]}") ;;
  *) echo "usage: setup.sh [run|test|windows|windows-pictures]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
