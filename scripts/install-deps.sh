#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, tests and runs with, and
# generates the German and Italian locales that the tests write files under.
# As root it runs apt-get and localedef itself when something is missing; otherwise
# it prints the commands to run (and stops when a package is missing).
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n
  libpugixml-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  clang xvfb xauth strace locales
  desktop-file-utils appstream lintian file dpkg-dev
  poppler-utils python3 python3-jsonschema fonts-dejavu-core chromium
)
# Locales whose decimal separator is a comma: files written under them must not change.
test_locales=(de_DE it_IT)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  command_line="apt-get update && apt-get install -y ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root:" >&2
    echo "  $command_line" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

for name in "${test_locales[@]}"; do
  if locale -a 2>/dev/null | grep -qix "${name}\.utf-\?8"; then continue; fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "Locale ${name}.UTF-8 missing; the tests that need it are skipped. Run as root:" >&2
    echo "  localedef -i ${name} -f UTF-8 ${name}.UTF-8" >&2
    continue
  fi
  localedef -i "$name" -f UTF-8 "${name}.UTF-8"
done
