#!/usr/bin/env bash
# Plays level 501 in a real 1280x720 window under Xvfb with the gas held, records what OpenAL
# mixes (its wave driver) and prints the engine's pitch each second: it rises with the speed.
#   bash tools/record-engine.sh [OUT_DIR]     (default /tmp/roadvane-engine)
# OUT_DIR gets engine.wav, the window pictures and pitch.txt.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-/tmp/roadvane-engine}"
bin="${ROADVANE:-$root/build/app/roadvane}"
shots="${WINDOW_SHOTS:-$root/../shared/tools/window-shots}"
command -v sox >/dev/null || apt-get install -y -qq --no-install-recommends sox >/dev/null
rm -rf "$out" && mkdir -p "$out/data"
for kv in SelectedVehicle:0 LevelID:501 Timer:300 MapSection:11 ControlsDialog:1 Consent:1 SoundCheck:2; do
  "$bin" prefs --data-dir "$out/data" "${kv%%:*}" --int "${kv##*:}" >/dev/null
done
printf '[general]\ndrivers=wave\n[wave]\nfile=%s\n' "$out/engine.wav" >"$out/alsoft.conf"
# The enter button's place in the window, from the level's layout (it moves when the layout does).
enter="$(python3 "$root/tools/ui_place.py" "$root/assets/scenes/level/canvas.json" /DrivingCanvas/CharacterUI/EnterVehicleButton)"
cat >"$out/steps" <<STEPS
wait 2
click $enter
wait 1
shot idle
down w
wait 3
shot accelerating
wait 5
shot fast
up w
wait 1
STEPS
ALSOFT_CONF="$out/alsoft.conf" ROADVANE="$bin" bash "$shots" "$out" --steps "$out/steps" -- \
  --scene 2 --data-dir "$out/data" >/dev/null
# The engine's fundamental each half second: idle, then a rise through each gear while the gas
# is held (it drops at each shift up).
python3 "$root/tools/engine_pitch.py" "$out/engine.wav" | tee "$out/pitch.txt"
