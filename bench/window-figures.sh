#!/usr/bin/env bash
# Window figures of the game under Xvfb (software GL), one line per case:
#   bench/window-figures.sh [--bin PATH [--assets DIR]]... [--frames N] [--size WxH] [--runs N]
#                           [--shots DIR] [SCENE...]
# For each build index given (default: the four map areas, 2 3 4 5) a capped and an uncapped
# run of `play --stats` (frames after each scene's first second), and the launch → main menu
# time: from starting the program to its first shown main-menu frame, for a returning player
# (consent given), best of --runs. --shots DIR also saves each area's last capped frame as
# DIR/<binary number>-scene<N>.png. Prints the machine's load average first.
# Several --bin (each optionally followed by its --assets) are compared case by case: every
# case runs each binary in turn, so a change in the machine's load falls on all of them alike.
set -euo pipefail
bins=() assets=() frames=600 size=1280x720 runs=3 scenes=() shots=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --bin) bins+=("$2"); assets+=(""); shift 2 ;;
    --assets) [[ ${#bins[@]} -gt 0 ]] || { bins+=(build/app/roadvane); assets+=(""); }
              assets[${#assets[@]}-1]=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --size) size=$2; shift 2 ;; --runs) runs=$2; shift 2 ;;
    --shots) shots=$2; shift 2 ;;
    *) scenes+=("$1"); shift ;;
  esac
done
[[ ${#bins[@]} -gt 0 ]] || { bins=(build/app/roadvane); assets=(""); }
[[ ${#scenes[@]} -gt 0 ]] || scenes=(2 3 4 5)
for b in "${bins[@]}"; do [[ -x $b ]] || { echo "window-figures: no $b" >&2; exit 2; }; done
command -v Xvfb >/dev/null || { echo "window-figures: Xvfb is missing (apt-get install xvfb)" >&2; exit 2; }
n=$((100 + RANDOM % 800))
while [[ -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 "${size}x24" >/dev/null 2>&1 & xvfb=$!
data=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$data"' EXIT
export DISPLAY=":$n" ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
sleep 1
[[ -n $shots ]] && mkdir -p "$shots"
# run I ARGS...: binary number I with its assets and its own data folder.
run() { local i=$1; shift; local a=(); [[ -n ${assets[$i]} ]] && a=(--assets "${assets[$i]}")
  "${bins[$i]}" "${a[@]}" "$@"; }
pref() { run "$1" prefs --data-dir "$data/$1" "$2" --int "$3" >/dev/null; }
# Each area's first level, as the level selection starts it: build index → level id, section.
declare -A level=([2]=501 [3]=503 [4]=505 [5]=507) section=([2]=11 [3]=21 [4]=31 [5]=41)
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in "${!bins[@]}"; do
  echo "binary $i: ${bins[$i]}${assets[$i]:+ (assets ${assets[$i]})}"
  mkdir -p "$data/$i"
  pref "$i" Consent 1
  pref "$i" ControlsDialog 1  # the controls were chosen on an earlier play
done
for scene in "${scenes[@]}"; do
  for mode in capped uncapped; do
    for i in "${!bins[@]}"; do
      pref "$i" LevelID "${level[$scene]:-501}"; pref "$i" MapSection "${section[$scene]:-11}"; pref "$i" Timer 300
      extra=(); [[ $mode == uncapped ]] && extra=(--uncapped)
      [[ $mode == capped && -n $shots ]] && extra+=(--screenshot "$shots/$i-scene$scene.png")
      json=$(run "$i" play --data-dir "$data/$i" --size "$size" --scene "$scene" --frames "$frames" --stats \
        "${extra[@]}" 2>"$data/cpu" | tail -n1)
      cpu=$(grep -o '[0-9.]* ms of CPU per frame' "$data/cpu" 2>/dev/null || true)
      echo "bin $i scene $scene $mode $json ${cpu}"
    done
  done
done
for i in "${!bins[@]}"; do
  best=""
  for _ in $(seq 1 "$runs"); do
    start=$(date +%s%N)
    ms=$( (run "$i" play --data-dir "$data/$i" --size "$size" --frames 200 --stats 2>&1 >/dev/null || true) |
      while read -r line; do
        if [[ $line == *"MainMenu shown"* ]]; then echo $(( ($(date +%s%N) - start) / 1000000 )); fi
      done | head -n1)
    [[ -n $ms ]] && { [[ -z $best || $ms -lt $best ]] && best=$ms; }
  done
  echo "bin $i launch to main menu: ${best:-?} ms (best of $runs)"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
