#!/usr/bin/env bash
# Builds everything into build/ and runs every test. Exits non-zero when a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
cmake --preset dev -DQM_WERROR="$werror"
cmake --build --preset dev -j"$(nproc)"
ctest --preset dev -j"$(nproc)"
