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
    if (prefs.getInt(keys::Resolution, 0) != 0) {
        width = prefs.getInt(keys::ResolutionWidth, 0);
        height = prefs.getInt(keys::ResolutionHeight, 0);
    } else {
        glm::ivec2 screen = engine().device().screenSize();
        width = screen.x;
        height = screen.y;
    }
    UiText* label = resolutionButtonText.get();
    if (label) label->text = std::to_string(width) + settings::ResolutionSeparator + std::to_string(height);
    if ((width == 1280 && height == 720) || (width == 1920 && height == 1080)) {
        if (label) label->text = settings::ResolutionTop;
    } else if (width == 2560 && height == 1440) {
        prefs.setInt(keys::ResolutionWidth, 1920);
        prefs.setInt(keys::ResolutionHeight, 1080);
    }
}

RV_REFLECT(ResolutionPicker) {
    c.field("resolutionButtonText", &ResolutionPicker::resolutionButtonText);
    c.field("width", &ResolutionPicker::width);
    c.field("height", &ResolutionPicker::height);
}

} // namespace rv::game
