#!/usr/bin/env bash
# Installs what the Windows build and its tests under Wine need, from Debian's packages:
# the mingw-w64 cross compiler (posix threads), Wine, and jsoncpp's Debian source package
# (built for Windows beside our code; GoogleTest comes from libgtest-dev's sources, CLI11
# is header-only). Idempotent.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh windows

# The archive the machine's apt already uses for the release itself: the URI of the first
# entry (deb822 or one-line) whose suite is exactly the release's code name.
machine_archive() {
  local codename=$1 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    awk -v cn="$codename" '
      /^[[:space:]]*$/ { if (uri != "" && hit) { print uri; exit } uri = ""; hit = 0; next }
      tolower($1) == "uris:" { uri = $2 }
      tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == cn) hit = 1 }
      END { if (uri != "" && hit) print uri }' "$f" | head -n1
  done | head -n1
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$f" ]] || continue
    awk -v cn="$codename" '$1 == "deb" { u = 2; if ($2 ~ /^\[/) while ($u !~ /\]$/) u++;
      if ($2 ~ /^\[/) u++; if ($(u + 1) == cn) { print $u; exit } }' "$f"
  done | head -n1
}

# jsoncpp's and expat's sources, unpacked with Debian's patches. The deb-src entry lives in
# an apt configuration of our own under build/, so the machine's apt set-up is left
# untouched; it names the same archive the machine's own sources use.
deps=build/win64-deps
apt_opts() {
  local apt_dir
  apt_dir=$(realpath -m "$deps/apt")
  opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=-"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
}
apt_ready=0
prepare_apt() {
  ((apt_ready)) && return
  local apt_dir codename archive
  apt_dir=$(realpath -m "$deps/apt")
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache" "$deps/src"
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  archive=$(machine_archive "$codename")
  [[ -n "$archive" ]] || { echo "setup-windows: no Debian archive in the apt sources" >&2; exit 1; }
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive $codename main" \
    > "$apt_dir/sources.list"
  apt_opts
  apt-get "${opts[@]}" update -q
  apt_ready=1
}
# fetch_source <package> <unpacked folder's glob> <folder under build/win64-deps> <a file it holds>
fetch_source() {
  local pkg=$1 glob=$2 name=$3 probe=$4 src
  [[ -f "$deps/$name/$probe" ]] && return
  prepare_apt
  apt_opts
  (cd "$deps/src" && apt-get "${opts[@]}" source -q "$pkg" 2>&1 | grep -v '^W: Download is performed unsandboxed' || true)
  src=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$glob" | head -n1)
  [[ -n "$src" && -f "$src/$probe" ]] || { echo "setup-windows: no $pkg source" >&2; exit 1; }
  rm -rf "${deps:?}/$name" && mv "$src" "$deps/$name"
}
fetch_source libjsoncpp-dev 'libjsoncpp-*' jsoncpp src/lib_json/json_value.cpp
fetch_source expat 'expat-*' expat expat/lib/xmlparse.c
