#!/usr/bin/env bash
# Runs a command against a fresh Xvfb server of its own, then stops the server.
set -u
fifo=$(mktemp -u) && mkfifo "$fifo"
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>"$fifo" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -f "$fifo"' EXIT
if ! read -r -t 60 display <"$fifo"; then
  echo "Xvfb did not start" >&2
  exit 1
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
