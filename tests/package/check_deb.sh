#!/usr/bin/env bash
# Builds the Debian package from a finished build and checks what a user would get: the
# file name, the files, the dependencies (runtime libraries, never -dev packages), the
# manual pages, that the unpacked command line runs, and what a distribution's own checks
# say: lintian with no error and no warning, the AppStream metainfo and the desktop entry
# valid.
#
#   check_deb.sh <build-dir> <version>
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_deb: $*" >&2; exit 1; }
for tool in lintian appstreamcli desktop-file-validate; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$work/out/zarvon_${version}_amd64.deb
[[ -f $deb ]] || fail "no $(basename "$deb"); cpack wrote: $(ls "$work/out")"

# Exactly these files, nothing of the build or the tests.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$work/files"
cat >"$work/expected" <<'LIST'
./usr/bin/zarvon
./usr/bin/zarvon-cli
./usr/share/applications/zarvon.desktop
./usr/share/doc/zarvon/changelog.gz
./usr/share/doc/zarvon/copyright
./usr/share/icons/hicolor/128x128/apps/zarvon.png
./usr/share/icons/hicolor/scalable/apps/zarvon.svg
./usr/share/man/man1/zarvon-cli.1.gz
./usr/share/man/man1/zarvon.1.gz
./usr/share/metainfo/invalid.zarvon.zarvon.metainfo.xml
LIST
diff -u "$work/expected" "$work/files" || fail "unexpected file list"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == zarvon && $(field Version) == "$version" &&
   $(field Architecture) == amd64 ]] || fail "control: $(dpkg-deb -f "$deb")"
depends=$(field Depends)
for lib in libc6 libstdc++6 libjsoncpp25 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] ||
    fail "Depends lacks $lib: $depends"
done
[[ $depends != *-dev* ]] || fail "Depends names a development package: $depends"
[[ $(field Recommends) == *qt6-translations-l10n* && $(field Recommends) == *fonts-noto-cjk* ]] ||
  fail "Recommends: $(field Recommends)"

# A distribution's checks. lintian: every error and warning fails (its informational
# tags do not); root is told it should not run lintian, which is not a finding.
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
grep -v "^N: \|running with root privileges" "$work/lintian" | grep -E "^[EW]: " &&
  fail "lintian: $(cat "$work/lintian")"
sed 's/^/lintian: /' "$work/lintian"

dpkg-deb -x "$deb" "$work/root"
bin=$work/root/usr/bin
for b in "$bin/zarvon" "$bin/zarvon-cli"; do
  ! ldd "$b" | grep -q "not found" || fail "$b: $(ldd "$b" | grep "not found")"
done
[[ $("$bin/zarvon-cli" --version) == "zarvon-cli $version" ]] || fail "--version"
# Inside the test's private network namespace: one adapter of its own to list.
ip link add zvdeb0 type veth peer name zvdeb1
ip addr add 10.77.0.1/24 dev zvdeb0
ip link set zvdeb1 up && ip link set zvdeb0 up
"$bin/zarvon-cli" adapters >"$work/adapters" || fail "adapters failed: $(cat "$work/adapters")"
grep -q "^0 .*zvdeb0" "$work/adapters" && grep -q "10.77.0.1" "$work/adapters" ||
  fail "adapters printed: $(cat "$work/adapters")"

appstreamcli validate --no-net \
  "$work/root/usr/share/metainfo/invalid.zarvon.zarvon.metainfo.xml" >"$work/appstream" 2>&1 ||
  fail "appstreamcli: $(cat "$work/appstream")"
desktop-file-validate "$work/root/usr/share/applications/zarvon.desktop" >"$work/desktop" 2>&1 &&
  ! grep -q . "$work/desktop" || fail "desktop-file-validate: $(cat "$work/desktop")"

# The manual pages: a title, and every command of the help with its options.
man=$(gzip -dc "$work/root/usr/share/man/man1/zarvon-cli.1.gz")
grep -q '^\.TH ZARVON-CLI 1 ' <<<"$man" || fail "manual page has no title"
for cmd in adapters search export set onekey upgrade; do
  grep -q "^\.SS $cmd\$" <<<"$man" || fail "manual page lacks the $cmd command"
done
grep -q -- "--password-stdin" <<<"$man" && grep -q "Exit codes:" <<<"$man" ||
  fail "manual page lacks the options or the exit codes"
gzip -dc "$work/root/usr/share/man/man1/zarvon.1.gz" | grep -q '^\.TH ZARVON 1 ' ||
  fail "the window's manual page has no title"
if command -v man >/dev/null; then
  # man refuses a LANG that names a locale this machine lacks.
  for page in zarvon-cli zarvon; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$work/root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null |
      grep . && fail "the manual page $page does not render cleanly"
  done
fi
echo "check_deb: $(basename "$deb") ok"
echo "Depends: $depends"
echo "Recommends: $(field Recommends)"
