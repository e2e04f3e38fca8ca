#!/usr/bin/env bash
# Checks the C++ lines changed since the commit in .ci/style-base: clang-format (.clang-format)
# and clang-tidy (.clang-tidy's checks, on the changed lines of the files the build compiles).
#   tools/check-style.sh [BUILD_DIR]      (default build/, which must hold compile_commands.json)
# Lines nobody touched keep their look: the check follows the changes, and `git clang-format
# "$(cat .ci/style-base)"` writes the formatting it asks for.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build="$(cd "${1:-build}" && pwd)"
base="$(cat .ci/style-base)"
if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
  echo "check-style: the base commit $base of .ci/style-base is not in this history" >&2
  exit 1
fi
mapfile -t files < <(git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h' |
                     grep -E '^(engine|game|harness|app|tests|bench|fuzz)/' || true)
if [ ${#files[@]} -eq 0 ]; then
  echo "check-style: no C++ change since ${base:0:10}"
  exit 0
fi
status=0

formatting="$(git clang-format --diff --extensions cpp,h "$base" -- "${files[@]}" 2>&1 || true)"
if [ -n "$formatting" ] && ! grep -qE "^(no modified files to format|clang-format did not modify any files)" <<<"$formatting"; then
  echo "$formatting"
  echo "check-style: the changed lines above are not formatted; git clang-format ${base:0:10} formats them" >&2
  status=1
fi

# Only the sources the native build compiles (the browser layer has its own compiler).
mapfile -t sources < <(for f in "${files[@]}"; do
  [[ $f == *.cpp ]] && grep -qF "\"$root/$f\"" "$build/compile_commands.json" && echo "$f"; done || true)
if [ ${#sources[@]} -gt 0 ]; then
  tidy="$(git diff -U0 "$base" -- "${sources[@]}" |
          clang-tidy-diff -p1 -path "$build" -j "$(nproc)" -iregex '.*\.cpp' -quiet 2>&1 || true)"
  if grep -qE '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' <<<"$tidy"; then
    grep -E -A3 '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' <<<"$tidy" >&2
    echo "check-style: clang-tidy finds the above on changed lines" >&2
    status=1
  fi
fi
[ $status -eq 0 ] && echo "check-style: ${#files[@]} changed files since ${base:0:10}: formatted, clang-tidy clean"
exit $status
