#!/usr/bin/env bash
# The browser build and its test in headless Chromium: installs what is missing, builds
# build-web/ (the WebAssembly libraries once, into ~/.cache/roadvane-web), and plays the page.
# Pictures and measures land in build-web/test-shots/. tools/test.sh (CI) runs the same after
# the native suites.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh" --web
bash "$root/tools/build.sh" web
ctest --test-dir "$root/build-web" --output-on-failure --timeout 1800
