#!/usr/bin/env bash
# Writes PNG screenshots of the Windows window (zarvon.exe under Wine) on a virtual display,
# on the PC of a simulated segment (tests/segment/segment.sh) so the list holds the
# simulated fleet and two ONVIF devices (ONVIF=N hosts, each one camsim --onvif device;
# 0 leaves them out): the main window with the General page, then the Others and Smart
# Upgrade pages, then the last row (a device, the last to answer) chosen by the keyboard,
# in English, Chinese, Japanese and Polish; prints their folder.
#
#   bash scripts/screenshots-windows.sh [win64-build] [linux-build] [out-dir]
#        (default build/win64, build/dev (for camsim), a new /tmp folder)
#
# The window takes its language from the system's UI language, which Wine reads from the
# locale of its process: each language runs with LC_ALL set to a locale built here (in
# the build folder, LOCPATH). Wine runs in a prefix of its own (<win64-build>/wineprefix-
# pictures) with its X11 driver unmanaged and undecorated (no window manager on Xvfb),
# Wine's own fonts copied in (Tahoma, Marlett) and Noto CJK standing in for the Windows
# CJK fonts Tahoma's font link names. Everything runs inside a private network namespace.
set -euo pipefail
cd "$(dirname "$0")/.."
win=$(realpath "${1:-build/win64}")
linux=$(realpath "${2:-build/dev}")
out=${3:-$(mktemp -d /tmp/zarvon-win-screenshots.XXXXXX)}
mkdir -p "$out" && out=$(realpath "$out")

bash scripts/setup.sh windows-pictures >/dev/null
cmake --build "$win" --target zarvon >/dev/null
cmake --build "$linux" --target camsim >/dev/null
exe=$win/src/win/zarvon.exe
camsim=$linux/tools/camsim/camsim
host=$(sed -n 's/^ZARVON_CATALOGUE_HOST:STRING=//p' "$linux/CMakeCache.txt")

# The four UI languages' locales, built once into the build folder.
locales=$win/locales
for l in en_US zh_CN ja_JP pl_PL; do
  [[ -d $locales/$l.UTF-8 ]] || { mkdir -p "$locales"; localedef -i "$l" -f UTF-8 "$locales/$l.UTF-8"; }
done

export WINEPREFIX=$win/wineprefix-pictures WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
unshare -n env EXE="$exe" CAMSIM="$camsim" OUT="$out" LOCALES="$locales" ONVIF="${ONVIF:-2}" \
  CATALOGUE_HOST="${host:-fw.zarvon.invalid}" bash -c '
set -euo pipefail
ip link set lo up
wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
seg=$(mktemp -d) xvfb_pid=
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  [[ -f $seg/segment.env ]] && tests/segment/segment.sh down "$seg" >/dev/null 2>&1
  rm -rf "$seg"
}
trap cleanup EXIT
reg() { "$wine" reg add "$@" /f >/dev/null; }

if [[ ! -f $WINEPREFIX/.zarvon-pictures-ready ]]; then
  DISPLAY= "$wine" wineboot -i >/dev/null 2>&1
  reg "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N
  reg "HKCU\\Software\\Wine\\X11 Driver" /v Decorated /d N
  reg "HKCU\\Software\\Wine\\Fonts\\Replacements" /v SimSun /d "Noto Sans CJK SC"
  reg "HKCU\\Software\\Wine\\Fonts\\Replacements" /v "MS UI Gothic" /d "Noto Sans CJK JP"
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  "$wineserver" -w
  touch "$WINEPREFIX/.zarvon-pictures-ready"
fi
# The wineserver (which makes every Windows socket) starts again on the PC.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true

tests/segment/segment.sh up "$seg" "$CAMSIM" >/dev/null
# ONVIF devices of another maker on the segment: a host each, answering WS-Discovery.
for i in $(seq "$ONVIF"); do
  tests/segment/segment.sh add-host "$seg" "onvif$i" "10.0.0.$((60 + i))" "$CAMSIM" --quiet \
    --count 0 --onvif 1 --first "$((500 + i))" --onvif-base "10.0.0.$((60 + i))" --iface eth0 \
    >/dev/null
done
pc() { tests/segment/segment.sh exec-pc "$seg" "$@"; }

# Xvfb on the PC too: X clients there reach it by its abstract socket. Started without the
# pc function so that $! is the server itself (segment.sh execs down to it).
exec 3>"$seg/display"
tests/segment/segment.sh exec-pc "$seg" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
  >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [[ -s $seg/display ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$seg/display")

# Clicks at a point of the window given in dialog units of its template (419 x 294 with
# the status line), scaled to the client area (the X window less Wine'"'"'s frame).
click_du() {
  local id=$1 x=$2 y=$3
  eval "$(xdotool getwindowgeometry --shell "$id")"
  local frame=4 caption=$CAPTION_PX
  local cw=$((WIDTH - 2 * frame)) ch=$((HEIGHT - 2 * frame - caption))
  xdotool mousemove --window "$id" $((frame + x * cw / 419)) $((frame + caption + y * ch / 294)) click 1
}

shoot() {  # shoot LANGUAGE NAME
  local lc=$1 name=$2 id
  pc env LC_ALL="$lc.UTF-8" LANG="$lc.UTF-8" LOCPATH="$LOCALES" DISPLAY="$DISPLAY" \
    WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="$WINEDLLOVERRIDES" \
    "$wine" "$EXE" >/dev/null 2>&1 &
  id=$(timeout 60 xdotool search --sync --onlyvisible --classname zarvon.exe | head -n1)
  sleep 6   # the search fills the list
  click_du "$id" 60 138    # the first camera
  sleep 1
  import -window "$id" "$OUT/win-main-$name.png"
  click_du "$id" 207 27    # the first tab; the arrow keys move to the others
  for page in others upgrade; do
    xdotool key --window "$id" Right
    sleep 1
    import -window "$id" "$OUT/win-$page-$name.png"
  done
  if ((ONVIF > 0)); then
    xdotool key --window "$id" Left Left   # back to the General page
    click_du "$id" 60 138    # the list; End takes the last row
    xdotool key --window "$id" End
    sleep 1
    import -window "$id" "$OUT/win-device-$name.png"
  fi
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
}

CAPTION_PX=${CAPTION_PX:-19}
shoot en_US en
shoot zh_CN zh
shoot ja_JP ja
shoot pl_PL pl
'
echo "$out"
