#!/bin/sh
# Runs one Windows program under Wine: the build's own Wine prefix, no display, no Wine
# chatter. The caller (scripts/test-windows.sh) has started the prefix's wineserver inside
# a private network namespace, so the program's sockets live there too.
set -e
: "${ZARVON_WINEPREFIX:?set by scripts/test-windows.sh}"
export WINEPREFIX="$ZARVON_WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY LANG LC_ALL LANGUAGE
exec /usr/lib/wine/wine64 "$@"
