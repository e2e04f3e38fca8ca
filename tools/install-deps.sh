#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the tests and the game need.
# Idempotent: packages already present are left alone, and the package lists are only
# refreshed when something must be installed.
#   --web: also what the browser build and its test need (Emscripten, Chromium, the tools
#          that unpack and prepare Debian's library sources, and puppeteer-core from npm), and
#          a source list for those library sources: /etc/apt/sources.list.d/roadvane-deb-src.sources,
#          a copy of the machine's own list with "Types: deb-src" (then apt-get update).
#          Only --web changes the machine's apt sources.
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

# The browser build compiles Debian's own sources of the native libraries: it needs deb-src
# entries. A copy of the machine's binary list with its type changed, so no host name is written.
if [ "$web" = 1 ]; then
  list=/etc/apt/sources.list.d/debian.sources dst=/etc/apt/sources.list.d/roadvane-deb-src.sources
  if [ ! -f "$dst" ] && ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    [ -f "$list" ] || { echo "install-deps: $list is missing; add a deb-src entry by hand" >&2; exit 1; }
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
    echo "install-deps: adding $dst (deb-src of the machine's own list) and refreshing the package lists"
    sed 's/^Types: deb$/Types: deb-src/' "$list" | $SUDO tee "$dst" >/dev/null
    $SUDO apt-get update -qq
  fi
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
