#include "game/services/AdSelector.h"

#include "engine/core/Reflection.h"
#include "game/platform/PrefKeys.h"
#include "game/services/SwitchBody.h"

namespace rv::game {

void AdSelector::awake() { startRoutine(Check()); }

Routine AdSelector::Check() { return fetchRemoteSwitch(webURL, keys::AdSelector, 2, "NEMA KONEKCIJE"); }

RV_REFLECT(AdSelector) {
    c.field("webURL", &AdSelector::webURL);
    c.routine("Check", &AdSelector::Check);
}

} // namespace rv::game
