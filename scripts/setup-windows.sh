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

# jsoncpp's source, unpacked with Debian's patches. The deb-src entry lives in an apt
# configuration of our own under build/, so the machine's apt set-up is left untouched;
# it names the same archive the machine's own sources use.
deps=build/win64-deps
if [[ ! -f "$deps/jsoncpp/src/lib_json/json_value.cpp" ]]; then
  apt_dir=$(realpath -m "$deps/apt")
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache" "$deps"
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  archive=$(machine_archive "$codename")
  [[ -n "$archive" ]] || { echo "setup-windows: no Debian archive in the apt sources" >&2; exit 1; }
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive $codename main" \
    > "$apt_dir/sources.list"
  opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=-"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
  apt-get "${opts[@]}" update -q
  rm -rf "$deps/src" && mkdir -p "$deps/src"
  (cd "$deps/src" && apt-get "${opts[@]}" source -q libjsoncpp-dev 2>&1 | grep -v '^W: Download is performed unsandboxed' || true)
  src=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name 'libjsoncpp-*' | head -n1)
  [[ -n "$src" && -f "$src/src/lib_json/json_value.cpp" ]] || { echo "setup-windows: no jsoncpp source" >&2; exit 1; }
  rm -rf "$deps/jsoncpp" && mv "$src" "$deps/jsoncpp"
fi
