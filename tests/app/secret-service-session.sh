#!/usr/bin/env bash
# Runs a command inside a private D-Bus session that has a Secret Service of
# its own: gnome-keyring-daemon with its login keyring unlocked by a fixed
# test password. The keyring lives under $XDG_DATA_HOME/keyrings, so a test
# gives the command a home of its own; a later run over the same home finds
# the same secrets. The daemon stops when the command ends, and the session
# bus with it.
#   secret-service-session.sh <program> [arguments...]
set -u
if [ "${1:-}" != "--inside-session" ]; then
  exec dbus-run-session -- bash "$0" --inside-session "$@"
fi
shift

printf 'ombrel-test-keyring' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
daemon=$!
trap 'kill "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null' EXIT

# The daemon takes its bus name once the keyring is open (at most 10 s).
for _ in $(seq 1 200); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
       org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
    break
  fi
  sleep 0.05
done

"$@"
