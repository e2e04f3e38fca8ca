/*
 * Keeps a stored on/off choice, its label and the menu camera in step: the choice is read when the
 * component wakes, and a press flips it and passes it on to the camera.
 */
#include "game/settings/PlayerSettings.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/menus/MenuCameraDrift.h"
#include "game/platform/PrefKeys.h"
#include "game/settings/SettingsTexts.h"

namespace rv::game {

void PlayerSettings::awake() {
    reduceMotion = rv::engine().prefs().getInt(keys::ReduceMotion) == 1;
    showReduceMotion();
}

void PlayerSettings::ReduceMotion() {
    reduceMotion = !reduceMotion;
    rv::engine().prefs().setInt(keys::ReduceMotion, reduceMotion ? 1 : 0);
    // With no such object found the camera step is skipped, while the key and label still change.
    if (auto* drift = rv::engine().findObjectOfType<MenuCameraDrift>()) drift->still = reduceMotion;
    showReduceMotion();
}

void PlayerSettings::showReduceMotion() {
    if (rv::UiText* t = reduceMotionText.get()) t->text = reduceMotion ? settings::On : settings::Off;
}

RV_REFLECT(PlayerSettings) {
    c.field("reduceMotionText", &PlayerSettings::reduceMotionText);
    c.field("reduceMotion", &PlayerSettings::reduceMotion);
    c.op("ReduceMotion", &PlayerSettings::ReduceMotion);
}

}  // namespace rv::game
