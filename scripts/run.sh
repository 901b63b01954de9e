#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and starts the program with the
# arguments given (for instance -jobName <name>). Without a display (no X and
# no Wayland) the program runs on a virtual X display (Xvfb).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
bash "$root/scripts/install-deps.sh"
# The program alone: the tests and benchmarks wait for scripts/test.sh.
BUILD_TARGET=ombrel bash "$root/scripts/build.sh" "$build"
program="$build/frontend/ombrel"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the program runs on a virtual X display (Xvfb)."
  exec xvfb-run -a -s "-screen 0 1400x1000x24" env LIBGL_ALWAYS_SOFTWARE=1 "$program" "$@"
fi
exec "$program" "$@"
