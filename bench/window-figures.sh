#!/usr/bin/env bash
# Window figures of the game under Xvfb (software GL), one line per case:
#   bench/window-figures.sh [--bin PATH] [--assets DIR] [--frames N] [--size WxH] [--runs N] [SCENE...]
# For each build index given (default: the four map areas, 2 3 4 5) a capped and an uncapped
# run of `play --stats` (frames after each scene's first second), and the launch → main menu
# time: from starting the program to its first shown main-menu frame, for a returning player
# (consent given), best of --runs. --shots DIR also saves each area's frame --frames in. Prints the machine's load average first: run two binaries
# one after the other in the same call to compare them (--bin A ... then --bin B ...).
set -euo pipefail
bin=build/app/roadvane assets=() frames=600 size=1280x720 runs=3 scenes=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --bin) bin=$2; shift 2 ;; --assets) assets=(--assets "$2"); shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --size) size=$2; shift 2 ;; --runs) runs=$2; shift 2 ;;
    *) scenes+=("$1"); shift ;;
  esac
done
[[ ${#scenes[@]} -gt 0 ]] || scenes=(2 3 4 5)
[[ -x $bin ]] || { echo "window-figures: no $bin" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "window-figures: Xvfb is missing (apt-get install xvfb)" >&2; exit 2; }
n=$((100 + RANDOM % 800))
while [[ -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 "${size}x24" >/dev/null 2>&1 & xvfb=$!
data=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$data"' EXIT
export DISPLAY=":$n" ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
sleep 1
pref() { "$bin" "${assets[@]}" prefs --data-dir "$data" "$1" --int "$2" >/dev/null; }
pref Consent 1
pref ControlsDialog 1  # the controls were chosen on an earlier play
# Each area's first level, as the level selection starts it: build index → level id, section.
declare -A level=([2]=501 [3]=503 [4]=505 [5]=507) section=([2]=11 [3]=21 [4]=31 [5]=41)
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)  binary: $bin"
for scene in "${scenes[@]}"; do
  pref LevelID "${level[$scene]:-501}"; pref MapSection "${section[$scene]:-11}"; pref Timer 300
  for mode in capped uncapped; do
    extra=(); [[ $mode == uncapped ]] && extra=(--uncapped)
    json=$("$bin" "${assets[@]}" play --data-dir "$data" --size "$size" --scene "$scene" --frames "$frames" --stats "${extra[@]}" 2>"$data/cpu" | tail -n1)
    cpu=$(grep -o '[0-9.]* ms of CPU per frame' "$data/cpu" 2>/dev/null || true)
    echo "scene $scene $mode $json ${cpu}"
  done
done
best=""
for _ in $(seq 1 "$runs"); do
  start=$(date +%s%N)
  ms=$( ("$bin" "${assets[@]}" play --data-dir "$data" --size "$size" --frames 200 --stats 2>&1 >/dev/null || true) | while read -r line; do
    if [[ $line == *"MainMenu shown"* ]]; then echo $(( ($(date +%s%N) - start) / 1000000 )); fi
  done | head -n1)
  [[ -n $ms ]] && { [[ -z $best || $ms -lt $best ]] && best=$ms; }
done
echo "launch to main menu: ${best:-?} ms (best of $runs)"
