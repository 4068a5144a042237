#!/usr/bin/env bash
# usage: with-xvfb.sh COMMAND [ARGS...]
# Runs COMMAND on a private X server and exits with its status. The server takes the first free display
# itself and writes the number once it accepts connections (-displayfd). xvfb-run is not used: its -a
# races other runs for a display number, and its signal handshake waits forever for a server that
# became ready before the script began to wait.
set -euo pipefail
dir=$(mktemp -d)
server=
stop() {
  [ -z "$server" ] || { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; }
  rm -rf "$dir"
}
trap stop EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >"$dir/log" 2>&1 &
server=$!
# A server that cannot start closes the pipe without a number.
if ! read -r -t 120 display <"$dir/display" || [ -z "$display" ]; then
  echo "with-xvfb.sh: the X server did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
