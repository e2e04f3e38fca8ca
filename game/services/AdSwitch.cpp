#include "game/services/AdSwitch.h"

#include "engine/core/Reflection.h"
#include "game/platform/PrefKeys.h"
#include "game/services/SwitchBody.h"

namespace rv::game {

void AdSwitch::awake() { startRoutine(Check()); }

Routine AdSwitch::Check() { return fetchRemoteSwitch(webURL, keys::AdSwitch, 0, ""); }

RV_REFLECT(AdSwitch) {
    c.field("webURL", &AdSwitch::webURL);
    c.routine("Check", &AdSwitch::Check);
}

} // namespace rv::game
