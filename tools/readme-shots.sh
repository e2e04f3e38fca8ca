#!/usr/bin/env bash
# Draws the README's screenshots (docs/screenshots) with the harness, offscreen:
#   bash tools/readme-shots.sh [OUT_DIR]
# the menus and dialogs, a level from the control choice to the finish in every camera view,
# a drive in each of the four map areas, and the driving panel on a 4:3 and a 19.5:9 screen.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/docs/screenshots}"
bin="${ROADVANE:-$root/build/app/roadvane}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

sim() {  # sim SCREEN: plays the commands on standard input on a screen of that size
  ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy "$bin" sim --check --fresh-data-dir --shots-dir "$out" --screen "$1" >/dev/null
}
shot() { echo "{\"do\":\"screenshot\",\"file\":\"$1.png\",\"width\":${2:-800},\"height\":${3:-450},\"expect\":{\"blank\":false}}"; }
prefs() { for kv in "$@"; do echo "{\"do\":\"pref\",\"key\":\"${kv%%:*}\",\"int\":${kv##*:}}"; done; }
drive() {  # drive SECONDS: into the truck and along the guidance at 45 km/h
  echo '{"do":"click","path":"/DrivingCanvas/CharacterUI/EnterVehicleButton"}'
  echo '{"do":"autopilot","node":"/TruckAndCargo/Truck","to":"guidance","speed":45}'
  echo "{\"do\":\"seconds\",\"s\":$1}"
}

# The menus: the consent dialog of a first launch, the main menu, the garage, the levels, the
# settings and the bonus codes.
{
  echo '{"do":"web","url":"https://adservice.example/getconfig/pubvendors","body":"{\"is_request_in_eea_or_unknown\":\"true\"}"}'
  prefs Money:12500
  echo '{"do":"frames","n":10}'
  shot consent
  echo '{"do":"click","path":"/ConsentCanvas/Dialog/AgreeButton"}'
  echo '{"do":"seconds","s":2}'
  shot mainmenu
  echo '{"do":"click","path":"/Menus/MainMenuCanvas/MainPanel/SettingsButton"}'
  echo '{"do":"seconds","s":1}'
  shot settings
  echo '{"do":"click","path":"/Menus/SettingsCanvas/MenuButton"}'
  echo '{"do":"seconds","s":1}'
  echo '{"do":"click","path":"/Menus/MainMenuCanvas/MainPanel/CodesButton"}'
  echo '{"do":"seconds","s":1}'
  shot codes
  echo '{"do":"click","path":"/Menus/KeyGenerationCanvas/CodesPanel/InfoDialog/CloseButton"}'
  echo '{"do":"click","path":"/Menus/KeyGenerationCanvas/CodesPanel/GenerateButton"}'
  echo '{"do":"seconds","s":1}'
  shot codes_own
  echo '{"do":"load","scene":1}'
  echo '{"do":"seconds","s":1}'
  echo '{"do":"click","path":"/Menus/MainMenuCanvas/MainPanel/PlayButton"}'
  echo '{"do":"seconds","s":1}'
  shot garage
  # Each truck of the garage, then back to the first to choose it.
  for k in 1 2 3 4; do
    echo '{"do":"click","path":"/Menus/VehicleSelectionCanvas/RightButton"}'
    echo '{"do":"seconds","s":1}'
    shot "garage_truck$k"
  done
  for k in 1 2 3 4; do echo '{"do":"click","path":"/Menus/VehicleSelectionCanvas/LeftButton"}'; done
  echo '{"do":"seconds","s":1}'
  echo '{"do":"click","path":"/Menus/VehicleSelectionCanvas/SelectButton"}'
  echo '{"do":"seconds","s":1}'
  shot levels
} | sim 1280x720

# Level 501 in the town: the control choice, on foot, every camera view, the finish.
{
  prefs SelectedVehicle:0 LevelID:501 Timer:300 MapSection:11 ControlsDialog:0 LevelMoney:500
  echo '{"do":"load","scene":2}'
  echo '{"do":"seconds","s":1}'
  shot controls
  echo '{"do":"click","path":"/ControlsDialogCanvas/ControlsDialog/ArrowsButton"}'
  echo '{"do":"seconds","s":1}'
  shot level_onfoot
  drive 12
  shot level_chase
  for view in cabin far side roadside highchase; do
    echo '{"do":"call","target":"ChaseCamera","method":"NextView"}'
    echo '{"do":"frames","n":20}'
    shot "level_$view"
  done
  echo '{"do":"autopilot","node":"/TruckAndCargo/Truck","release":true}'
  echo '{"do":"call","target":"ChaseCamera","method":"NextView"}'
  # Through the checkpoint and into the parking place, as the screenshots scenario does it.
  sed -n '/"at":"\/Checkpoint"/,/"field":"finish"/p' "$root/tests/scenarios/world_screenshots.jsonl"
  echo '{"do":"seconds","s":1}'
  shot finish
} | sim 1280x720

# A drive in each area, with the guidance arrow and the minimap: by day, at dusk, at night and
# in rain (the time of day and the weather forced as the settings force them).
for area in "2 11 501 area1_town" "3 21 503 area2_country" "4 31 501 area3_port" "5 41 503 area4_pass"; do
  for look in "1 1 " "2 1 _dusk" "3 1 _night" "1 2 _rain"; do
    set -- $area $look
    {
      prefs SelectedVehicle:0 "LevelID:$3" Timer:300 "MapSection:$2" ControlsDialog:1 "TimeOfDay:$5" "Weather:$6"
      echo "{\"do\":\"load\",\"scene\":$1}"
      drive 16
      shot "$4${7:-}"
    } | sim 1280x720
  done
done

# The bonus car in the town, braking (its brake lights on) behind the traffic.
{
  prefs SelectedVehicle:5 LevelID:501 Timer:300 MapSection:11 ControlsDialog:1
  echo '{"do":"load","scene":2}'
  echo '{"do":"click","path":"/DrivingCanvas/CharacterUI/EnterVehicleButton"}'
  echo '{"do":"autopilot","node":"/TruckAndCargo/RaceCar","to":"guidance","speed":45}'
  echo '{"do":"seconds","s":9}'
  shot level_bonuscar
} | sim 1280x720

# The driving panel keeps to the corners of a tablet's and a tall phone's screen.
for screen in "1024x768 800 600 panel_4x3" "1560x720 975 450 panel_19x9"; do
  set -- $screen
  {
    prefs SelectedVehicle:0 LevelID:501 Timer:300 MapSection:12 ControlsDialog:1
    echo '{"do":"load","scene":2}'
    drive 10
    shot "$4" "$2" "$3"
  } | sim "$1"
done
echo "$out"
