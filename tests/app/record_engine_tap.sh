#!/usr/bin/env bash
# tools/record-engine.sh clicks the enter button at the place tools/ui_place.py reads from the
# level's layout: a tap there at level start (the character beside the truck) lands on it.
set -euo pipefail
bin="$1" root="$2"
read -r x y < <(python3 "$root/tools/ui_place.py" "$root/assets/scenes/level/canvas.json" /DrivingCanvas/CharacterUI/EnterVehicleButton)
# The harness's taps count from the lower-left corner of the 1280x720 canvas.
script="$(mktemp)"
trap 'rm -f "$script"' EXIT
cat >"$script" <<JSONL
{"do": "pref", "key": "SelectedVehicle", "int": 0}
{"do": "pref", "key": "LevelID", "int": 501}
{"do": "pref", "key": "Timer", "int": 300}
{"do": "pref", "key": "MapSection", "int": 11}
{"do": "pref", "key": "ControlsDialog", "int": 1}
{"do": "load", "scene": 2}
{"do": "seconds", "s": 1}
{"do": "tap", "x": $x, "y": $((720 - y)), "expect": {"handler": "/DrivingCanvas/CharacterUI/EnterVehicleButton"}}
{"do": "node", "path": "/DrivingCanvas/TruckUI", "expect": {"active": true}}
JSONL
ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy "$bin" sim --check --fresh-data-dir --script "$script" >/dev/null
