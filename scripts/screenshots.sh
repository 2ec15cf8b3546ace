#!/usr/bin/env bash
# Writes PNG screenshots of every window: the main window with a simulated fleet listed
# (each tab), the General page, the login dialog, the About box, a question box, the
# Smart Upgrade page and the manual upgrade dialog; misplaced cameras flagged in the list
# (with a tooltip), One Key Set's free-address question and the status line after a
# change was seen and after one was not; ONVIF devices listed beside the cameras with a
# device row selected (ONVIF=N devices, default 2; 0 leaves them out); one of each per UI
# language, under Xvfb (offscreen when xvfb-run is missing), and prints their folder.
#
#   bash scripts/screenshots.sh [build-dir] [out-dir]     (default build/dev, a new /tmp folder)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
out=${2:-$(mktemp -d /tmp/zarvon-screenshots.XXXXXX)}
bin=$build/tests/gui/app/zarvon_screenshots
cmake --build "$build" --target zarvon_screenshots >/dev/null
# The Smart Upgrade page and the manual upgrade dialog, into the same folder.
upbin=$build/tests/gui/upgrade/zarvon_screenshots_upgrade
cmake --build "$build" --target zarvon_screenshots_upgrade >/dev/null

if command -v xvfb-run >/dev/null; then
  exec unshare -n env BIN="$bin" UPBIN="$upbin" OUT="$out" ONVIF="${ONVIF:-2}" sh -c \
    'ip link set lo up; export QT_QPA_PLATFORM=xcb
     xvfb-run -a -s "-screen 0 1280x1024x24" "$UPBIN" "$OUT" >/dev/null &&
     xvfb-run -a -s "-screen 0 1280x1024x24" "$BIN" --onvif "$ONVIF" "$OUT"'
fi
exec unshare -n env BIN="$bin" UPBIN="$upbin" OUT="$out" ONVIF="${ONVIF:-2}" sh -c \
  'ip link set lo up; export QT_QPA_PLATFORM=offscreen; "$UPBIN" "$OUT" >/dev/null && "$BIN" --onvif "$ONVIF" "$OUT"'
