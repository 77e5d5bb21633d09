#!/usr/bin/env bash
# Builds the configurator into build/bin (its workspace) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "quillmere: no display found (DISPLAY and WAYLAND_DISPLAY are empty)." >&2
  echo "Run it in a desktop session, or under a virtual display:" >&2
  echo "  xvfb-run -a scripts/start.sh" >&2
  echo "or without any display at all:" >&2
  echo "  QT_QPA_PLATFORM=offscreen scripts/start.sh" >&2
  exit 1
fi

scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target quillmere quillmere-cli ethernet_update converter-sim -j"$(nproc)"
exec build/bin/quillmere "$@"
