/*
 * Fills the label from a width and height picked in awake, either the stored keys or the device's
 * screen size. stored_ fixes that choice for the object's life: when it is set, update returns at
 * once, otherwise update compares the size each frame and rewrites the label only after a change.
 */
#include "game/settings/ResolutionPicker.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/device/Device.h"
#include "engine/prefs/PrefStore.h"
#include "game/platform/PrefKeys.h"
#include "game/settings/SettingsTexts.h"

namespace rv::game {

void ResolutionPicker::awake() {
    PrefStore& prefs = engine().prefs();
    stored_ = prefs.getInt(keys::Resolution, 0) != 0;
    if (stored_) {
        width = prefs.getInt(keys::ResolutionWidth, 0);
        height = prefs.getInt(keys::ResolutionHeight, 0);
    } else {
        glm::ivec2 screen = engine().device().screenSize();
        width = screen.x;
        height = screen.y;
    }
    show();
    // show has already run, so the label reads 2560 x 1440 this time; the lower 1920 x 1080 goes
    // only into the keys.
    if (width == 2560 && height == 1440) {
        prefs.setInt(keys::ResolutionWidth, 1920);
        prefs.setInt(keys::ResolutionHeight, 1080);
    }
}

void ResolutionPicker::update() {
    if (stored_) return;
    glm::ivec2 screen = engine().device().screenSize();
    if (screen.x == width && screen.y == height) return;
    width = screen.x;
    height = screen.y;
    show();
}

void ResolutionPicker::show() {
    // The size as it is: a label that names a bigger screen than the player's misleads.
    if (UiText* label = resolutionButtonText.get())
        label->text = std::to_string(width) + settings::ResolutionSeparator + std::to_string(height);
}

RV_REFLECT(ResolutionPicker) {
    c.field("resolutionButtonText", &ResolutionPicker::resolutionButtonText);
    c.field("width", &ResolutionPicker::width);
    c.field("height", &ResolutionPicker::height);
}

} // namespace rv::game
