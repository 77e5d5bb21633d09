#!/usr/bin/env bash
# Starts quillmere on a virtual display in a throw-away workspace, saves a picture of
# the screen and closes the program the normal way (SIGTERM).
# Usage: scripts/screenshot.sh [program] [picture.png]
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/bin/quillmere}
picture=${2:-main_window.png}

if [ -z "${QM_SCREENSHOT_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" env QM_SCREENSHOT_DISPLAY=1 "$0" "$program" "$picture"
fi

workspace=$(mktemp -d)
trap 'rm -rf "$workspace"' EXIT
cp "$program" "$workspace/quillmere"
"$workspace/quillmere" &
pid=$!
sleep 2
import -window root "$picture"
kill -TERM "$pid"
wait "$pid"
echo "saved $picture"
