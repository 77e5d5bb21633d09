#!/usr/bin/env bash
# Builds the Debian package and the portable tarball (optimised, without tests) into
# build-package/packages/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset package >/dev/null
cmake --build --preset package -j"$(nproc)"
cpack --config build-package/CPackConfig.cmake -B build-package/packages
ls build-package/packages/quillmere*.deb build-package/packages/quillmere-*.tar.gz
