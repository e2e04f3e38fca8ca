#!/usr/bin/env bash
# Runs N copies of the whole test suite of one build tree at the same time (default 2), each
# with a temporary folder of its own, and fails unless every copy passes: tests must not share
# files, ports or names, so suites of several checkouts (or CI beside a developer) never collide.
#   tools/parallel-suites.sh [-n N] [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
copies=2
if [ "${1:-}" = "-n" ]; then copies="$2"; shift 2; fi
build="${1:-$root/build}"
[ -f "$build/CTestTestfile.cmake" ] || { echo "parallel-suites: no build tree at $build (tools/build.sh release)" >&2; exit 2; }
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
jobs=$(( $(nproc) / copies )); [ "$jobs" -ge 1 ] || jobs=1
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Open to others as /tmp is: a test run as root checks file permissions as an unprivileged user.
chmod 755 "$work"
pids=()
for i in $(seq 1 "$copies"); do
  mkdir -p -m 755 "$work/tmp$i"
  TMPDIR="$work/tmp$i" ctest --test-dir "$build" -j "$jobs" --timeout 900 --output-on-failure >"$work/suite$i.log" 2>&1 &
  pids+=($!)
done
status=0
for i in $(seq 1 "$copies"); do
  if wait "${pids[$((i - 1))]}"; then result=passed; else result=FAILED; status=1; fi
  echo "copy $i: $result — $(grep -E '^[0-9]+% tests passed' "$work/suite$i.log" || echo 'no summary')"
  [ "$result" = passed ] || grep -E '^\s+[0-9]+ - ' "$work/suite$i.log" || true
done
# Whatever a test left in its temporary folder is a file another copy could have met.
for i in $(seq 1 "$copies"); do
  left=$(find "$work/tmp$i" -mindepth 1 -maxdepth 1 | head -5)
  [ -z "$left" ] || echo "copy $i left behind in its TMPDIR: $left"
done
exit $status
