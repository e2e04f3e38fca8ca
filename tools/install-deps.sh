#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the tests and the game need.
# Idempotent: packages already present are left alone, and the package lists are only
# refreshed when something must be installed.
#   --web: also what the browser build and its test need (Emscripten, Chromium, the tools
#          that unpack and prepare Debian's library sources, and puppeteer-core from npm).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
web=0
[ "${1:-}" = "--web" ] && web=1

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git clang libclang-rt-14-dev clang-format clang-tidy
  libgtest-dev libgmock-dev libbenchmark-dev
  libglm-dev nlohmann-json3-dev libcli11-dev
  libsqlite3-dev libcurl4-openssl-dev ca-certificates libcpp-httplib-dev
  libbullet-dev libsdl2-dev libopenal-dev
  libegl-dev libgl-dev libopengl-dev libgles-dev libgl1-mesa-dri libegl-mesa0
  libpng-dev libjpeg62-turbo-dev libfreetype-dev fonts-dejavu-core
  xvfb xauth xdg-utils
)
if [ "$web" = 1 ]; then
  PACKAGES+=(emscripten chromium dpkg-dev tcl)
  # A machine with its own Node.js keeps it: Debian's npm cannot install beside a newer node.
  command -v node >/dev/null || PACKAGES+=(nodejs)
  command -v npm >/dev/null || PACKAGES+=(npm)
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser test's driver, at the versions of its lock file.
if [ "$web" = 1 ] && [ ! -d "$root/tests/web/node_modules/puppeteer-core" ]; then
  (cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error)
fi
