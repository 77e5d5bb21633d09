#!/usr/bin/env bash
# Sets up the Windows cross build on Debian 12: the MinGW-w64 cross compiler and Wine (to
# run the Windows programs and their tests), and the sources of the libraries the Windows
# programs are built with, from Debian itself: pugixml through `apt-get source` (a deb-src
# entry for Debian's archive is written when there is none) into build-windows-deps/, and
# GoogleTest from the googletest package's /usr/src/googletest. As root it installs what is
# missing; otherwise it prints the command to run and stops.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++-mingw-w64-x86-64-posix wine64 googletest dpkg-dev)
sources_entry=/etc/apt/sources.list.d/quillmere-deb-src.sources
deps_dir=${QM_WINDOWS_DEPS:-$PWD/build-windows-deps}

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
has_deb_src() { grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; }

if [ ${#missing[@]} -gt 0 ] || ! has_deb_src; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages or source entries. Run as root: $0" >&2
    exit 1
  fi
  if ! has_deb_src; then
    cat >"$sources_entry" <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  if [ ${#missing[@]} -gt 0 ]; then apt-get install -y --no-install-recommends "${missing[@]}"; fi
fi

# The pugixml source of the Debian release, unpacked once.
if ! compgen -G "$deps_dir/pugixml-*/src/pugixml.cpp" >/dev/null; then
  mkdir -p "$deps_dir"
  (cd "$deps_dir" && apt-get source --only-source pugixml)
fi
