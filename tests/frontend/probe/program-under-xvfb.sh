#!/usr/bin/env bash
# Runs on the X display that xvfb-run made: starts the program with HOME and
# the XDG folders inside <home>, waits for its main window, lists every
# top-level window with its window type, takes a picture of the screen, and
# ends the program.
# Usage: program-under-xvfb.sh <program> <screen-shot tool> <home> <out> [program arguments...]
# Writes <out>/program.log (its output), <out>/windows.txt, <out>/screen.png.
set -u
program=$1 shot=$2 home=$3 out=$4
shift 4
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/runtime
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
unset DBUS_SESSION_BUS_ADDRESS

"$program" "$@" > "$out/program.log" 2>&1 &
pid=$!

main=""
for _ in $(seq 1 900); do # up to 90 s on a loaded machine: an upper bound only
  main=$(xwininfo -root -children | awk '/"Tessaro ombrel/ { print $1; exit }')
  [ -n "$main" ] && break
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
if [ -z "$main" ]; then
  echo "the main window did not appear" >&2
  kill "$pid" 2> /dev/null
  exit 1
fi
# Time for the pages to load their pictures and paint.
sleep 2

for id in $(xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
  printf '%s %s %s\n' "$id" "$(xwininfo -id "$id" | awk -F'"' '/xwininfo:/ { print "\"" $2 "\"" }')" \
    "$(xprop -id "$id" _NET_WM_WINDOW_TYPE 2> /dev/null)"
done > "$out/windows.txt"
"$shot" "$out/screen.png"
status=$?

kill "$pid" 2> /dev/null
wait "$pid" 2> /dev/null
exit $status
