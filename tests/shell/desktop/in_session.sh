#!/bin/sh
# Runs a test program on a private session bus with an unlocked keyring, in a scratch home, as a
# desktop session would have them. Used by the tests that need the session bus.
set -u
home=$(mktemp -d)
mkdir -p "$home/data" "$home/config" "$home/runtime"
chmod 700 "$home/runtime"
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime"
dbus-run-session -- sh -c '
  printf quorvel-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
  "$@"' sh "$@"
status=$?
rm -rf "$home"
exit $status
