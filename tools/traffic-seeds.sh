#!/usr/bin/env bash
# Plays whole-route scenarios with other traffic seeds, to see that a route holds up whatever
# the traffic does, not only with the seeds the areas ship:
#   tools/traffic-seeds.sh [-j N] [-b BUILD] SEEDS SCENARIO...
# SEEDS is a comma list (e.g. 1,2,3,12,13,17); a SCENARIO is a name under tests/scenarios
# (route_11) or a path. Every area's RoadTraffic seed is set to the seed in a copy of the scene
# files; each run's last answers go to a log under $TMPDIR. Prints one line per run and
# "N passed, N failed" at the end; exits 1 when a run failed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs=3
build="$root/build"
while getopts "j:b:" opt; do
  case "$opt" in
    j) jobs="$OPTARG" ;;
    b) build="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || { echo "usage: $0 [-j N] [-b BUILD] SEEDS SCENARIO..." >&2; exit 2; }
IFS=, read -r -a seeds <<<"$1"
shift
exe="$build/app/roadvane"
[ -x "$exe" ] || { echo "$0: no $exe (bash tools/build.sh release)" >&2; exit 1; }
work="$(mktemp -d "${TMPDIR:-/tmp}/traffic-seeds.XXXXXX")"

for s in "${seeds[@]}"; do
  [[ "$s" =~ ^[0-9]+$ ]] || { echo "$0: a seed is a whole number, not '$s'" >&2; exit 2; }
  mkdir -p "$work/seed$s"
  cp -r "$root/assets/scenes" "$work/seed$s/scenes"
  python3 - "$work/seed$s/scenes/level" "$s" <<'EOF'
import json, pathlib, sys
folder, seed = pathlib.Path(sys.argv[1]), int(sys.argv[2])
for f in sorted(folder.glob("area*.json")):
    doc = json.loads(f.read_text())
    for node in doc.get("nodes", []):
        for c in node.get("components", []):
            if c.get("type") == "RoadTraffic":
                c["seed"] = seed
    f.write_text(json.dumps(doc, indent=1))
EOF
done

run_one() {
  local sc="$1" s="$2" path name log
  path="$sc"
  [ -f "$path" ] || path="$root/tests/scenarios/$sc.jsonl"
  name="$(basename "$path" .jsonl)"
  log="$work/$name.seed$s.log"
  if ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy nice "$exe" sim --check --fresh-data-dir \
       --scenes-dir "$work/seed$s/scenes" --script "$path" >"$log" 2>&1; then
    echo "PASS $name seed $s"
  else
    echo "FAIL $name seed $s: $(grep -m1 -i 'mismatch\|error\|expect' "$log" | cut -c1-300) ($log)"
  fi
}
export -f run_one
export root exe work

for sc in "$@"; do for s in "${seeds[@]}"; do echo "$sc $s"; done; done |
  xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1"' | tee "$work/results.txt"
passed=$(grep -c '^PASS' "$work/results.txt" || true)
failed=$(grep -c '^FAIL' "$work/results.txt" || true)
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
