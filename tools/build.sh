#!/usr/bin/env bash
# Configures and builds one build tree: tools/build.sh [release|asan|tsan|web]
# web: the browser build (Emscripten) into build-web/, whose index.html and the files beside it
# are the whole site; its WebAssembly libraries are built once into ~/.cache/roadvane-web.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-release}"
case "$kind" in
  release) dir="$root/build"; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DROADVANE_WERROR=ON) ;;
  asan)    dir="$root/build-asan"; flags=(-DCMAKE_BUILD_TYPE=Debug -DROADVANE_WERROR=ON -DROADVANE_SANITIZE=ON -DROADVANE_BENCH=OFF -DROADVANE_HEADER_CHECK=OFF) ;;
  tsan)    dir="$root/build-tsan"; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DROADVANE_WERROR=ON -DROADVANE_TSAN=ON -DROADVANE_BENCH=OFF -DROADVANE_HEADER_CHECK=OFF) ;;
  web)     dir="$root/build-web"; flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  *) echo "usage: $0 [release|asan|tsan|web]" >&2; exit 2 ;;
esac
jobs="${BUILD_JOBS:-$(nproc)}"
# Paths under the checkout are hashed relative to it, so a fresh clone elsewhere hits the cache.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
if [ "$kind" = web ]; then
  # With the machine's Node.js, emcc finds its acorn module only through NODE_PATH.
  export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
  command -v emcmake >/dev/null || { echo "build.sh web: Emscripten is missing (tools/install-deps.sh --web)" >&2; exit 1; }
  libs="${ROADVANE_WEB_LIBS:-$HOME/.cache/roadvane-web/libs}"
  bash "$root/tools/web/build-libs.sh" "$libs"
  emcmake cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" -DROADVANE_WEB_LIBS="$libs" >/dev/null
else
  cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
fi
cmake --build "$dir" -j "$jobs"
