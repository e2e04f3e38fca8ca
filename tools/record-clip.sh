#!/usr/bin/env bash
# Draws a short clip of level 501 driven by the harness's autopilot (frames drawn offscreen by
# the harness, joined by ffmpeg) for the README:
#   bash tools/record-clip.sh [OUT.gif]        (default docs/screenshots/clip.gif)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/docs/screenshots/clip.gif}"
bin="${ROADVANE:-$root/build/app/roadvane}"
command -v ffmpeg >/dev/null || apt-get install -y -qq --no-install-recommends ffmpeg >/dev/null
frames="$(mktemp -d)"
trap 'rm -rf "$frames"' EXIT
{
  for kv in SelectedVehicle:0 LevelID:501 Timer:300 MapSection:11 ControlsDialog:1; do
    echo "{\"do\":\"pref\",\"key\":\"${kv%%:*}\",\"int\":${kv##*:}}"
  done
  echo '{"do":"load","scene":2}'
  echo '{"do":"click","path":"/DrivingCanvas/CharacterUI/EnterVehicleButton"}'
  echo '{"do":"autopilot","node":"/TruckAndCargo/Truck","to":"guidance","speed":45}'
  # 12 s of play at 60 frames a second, a picture every 6 frames (10 a second).
  for i in $(seq -w 1 120); do
    echo '{"do":"frames","n":6}'
    echo "{\"do\":\"screenshot\",\"file\":\"f$i.png\",\"width\":640,\"height\":360}"
  done
} | ALSOFT_DRIVERS=null "$bin" sim --fresh-data-dir --shots-dir "$frames" >/dev/null
ffmpeg -loglevel error -y -framerate 10 -i "$frames/f%03d.png" \
  -vf "split[a][b];[a]palettegen=max_colors=128[p];[b][p]paletteuse=dither=bayer:bayer_scale=4" "$out"
echo "$out"
