#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and starts the application.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$build"
if [ -x "$build/frontend/ombrel" ]; then
  exec "$build/frontend/ombrel" "$@"
fi
echo "Everything is built; the program itself (frontend/) comes with the front-end work."
