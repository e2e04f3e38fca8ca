#!/usr/bin/env bash
# Redraws the reference pictures of the screenshot scenarios from what the game draws now:
#   tools/redraw-references.sh [SCENARIO...]      (default: every scenario with references)
# Only after a change of look made on purpose: look at each redrawn picture before committing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${BUILD_DIR:-$root/build}" && pwd)"
cmake --build "$build" --target roadvane compare_pictures >/dev/null
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for dir in "$root"/tests/pictures/references/*/; do names+=("$(basename "$dir")"); done
fi
for name in "${names[@]}"; do
  refs="$root/tests/pictures/references/$name"
  [ -f "$refs/regions.json" ] || { echo "redraw-references: $refs/regions.json is missing" >&2; exit 2; }
  cmake -DROADVANE="$build/app/roadvane" -DCOMPARE="$build/tests/compare_pictures" \
        -DSCRIPT="$root/tests/scenarios/$name.jsonl" -DREFS="$refs" -DOUT="$build/tests/pictures/$name" \
        -DREDRAW=1 -P "$root/tests/pictures/check.cmake"
done
