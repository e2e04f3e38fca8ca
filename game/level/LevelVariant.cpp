#include "game/level/LevelVariant.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/level/LevelConstants.h"
#include "game/platform/PrefKeys.h"

namespace rv::game {

void LevelVariant::awake() {
    transport = rv::engine().prefs().getInt(keys::LevelID) == kTransportLevelId;
    // Off first, so that nothing of the other level is live when this one's parts wake up.
    for (auto& n : transport ? drivingLevel : transportLevel)
        if (n) n->setActive(false);
    if (!transport) return;
    for (auto& n : transportLevel)
        if (n) n->setActive(true);
}

RV_REFLECT(LevelVariant) {
    c.field("transportLevel", &LevelVariant::transportLevel);
    c.field("drivingLevel", &LevelVariant::drivingLevel);
    c.field("transport", &LevelVariant::transport);
}

} // namespace rv::game
