#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite twice: once in the normal
# build (with the benchmarks once each, and the style check of the changed lines) and once under
# AddressSanitizer + UndefinedBehaviorSanitizer; then builds the browser site (WebAssembly; its
# libraries are built once into ~/.cache/roadvane-web) and plays it in headless Chromium
# (tests/web).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh" --web
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
jobs="$(nproc)"
status=0
for kind in release asan; do
  bash "$root/tools/build.sh" "$kind"
  dir="$root/build"; [ "$kind" = asan ] && dir="$root/build-asan"
  echo "== tests ($kind) =="
  if ! ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600; then status=1; fi
  if [ "$kind" = release ]; then
    echo "== style of the changed lines =="
    bash "$root/tools/check-style.sh" "$dir" || status=1
  fi
done
# The browser site (tools/build.sh web) and its headless-Chromium test, as tools/test-web.sh runs them alone.
echo "== browser build and test (web) =="
if bash "$root/tools/build.sh" web; then
  ctest --test-dir "$root/build-web" --output-on-failure --timeout 900 || status=1
else
  status=1
fi
if [ -x "$root/tools/fuzz.sh" ]; then
  echo "== fuzz targets (bounded) =="
  bash "$root/tools/fuzz.sh" || status=1
fi
exit $status
