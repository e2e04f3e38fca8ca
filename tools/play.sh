#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game: in a window where a display is
# available, otherwise the headless demo run of the harness.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
bash "$root/tools/build.sh" release
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/app/roadvane" play "$@"
else
  echo "No display found: running the headless demo (roadvane sim --demo)."
  exec "$root/build/app/roadvane" sim --demo "$@"
fi
