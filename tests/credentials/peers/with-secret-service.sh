#!/bin/bash
# usage: with-secret-service.sh [--bus-only] COMMAND [ARGS...]
# Runs COMMAND on a private D-Bus session bus with gnome-keyring's Secret Service and a fresh, unlocked
# "login" collection (invented password, throw-away folder). With --bus-only the private bus has no
# Secret Service at all and no service activation. Exits 77 (CTest's skip code) when a needed program
# is missing, 1 instead under CI=true (where scripts/setup installs them all); otherwise with the
# command's exit code.
set -euo pipefail
bus_only=0
if [ "${1:-}" = "--bus-only" ]; then bus_only=1; shift; fi
missing() {
  echo "with-secret-service: $1 is not installed (Debian: $2)" >&2
  [ "${CI:-}" = true ] && exit 1
  exit 77
}
for program in dbus-run-session gdbus dbus-send; do
  command -v "$program" >/dev/null || missing "$program" "dbus-daemon, dbus-bin, libglib2.0-bin"
done
if [ $bus_only = 0 ] && ! command -v gnome-keyring-daemon >/dev/null; then
  missing gnome-keyring-daemon gnome-keyring
fi
root=$(mktemp -d "${TMPDIR:-/tmp}/wrenfield-keyring.XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -m 0700 "$root/run" "$root/data"
export XDG_RUNTIME_DIR=$root/run XDG_DATA_HOME=$root/data
# No display: an unlock prompt fails at once instead of waiting for a click. No desktop hints:
# qtkeychain would pick KWallet under KDE.
unset DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION
if [ $bus_only = 1 ]; then
  cat > "$root/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$root/run</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
  export WRENFIELD_SECRET_SERVICE=absent
  # No exec: the exit trap removes the temporary folder.
  dbus-run-session --config-file="$root/bus.conf" -- "$@"
  exit
fi
export WRENFIELD_SECRET_SERVICE=private
export WRENFIELD_KEYRING_PASSWORD=invented-keyring-pw
dbus-run-session -- bash -c '
  printf %s "$WRENFIELD_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  # The daemon returns before it owns the name; without this wait the next call D-Bus-activates a second one.
  gdbus wait --session --timeout 10 org.freedesktop.secrets
  dbus-send --session --print-reply --dest=org.freedesktop.secrets \
      /org/freedesktop/secrets/collection/login org.freedesktop.DBus.Properties.Get \
      string:org.freedesktop.Secret.Collection string:Locked | grep -q "boolean false" \
    || { echo "with-secret-service: login collection missing or locked" >&2; exit 1; }
  "$@"' with-secret-service "$@"
