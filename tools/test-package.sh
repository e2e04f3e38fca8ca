#!/usr/bin/env bash
# The package test, kept out of tools/test.sh for CI time (it downloads a base system):
# builds the release tree, then makes the .deb, checks it with lintian and installs it with apt
# into a throwaway minimal Debian root, where the game starts, checks a scenario and draws.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
missing=()
for pkg in debootstrap lintian; do command -v "$pkg" >/dev/null || missing+=("$pkg"); done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
bash "$root/tools/build.sh" release
ROADVANE_PACKAGE_TEST=1 ctest --test-dir "$root/build" -L package --output-on-failure -V
