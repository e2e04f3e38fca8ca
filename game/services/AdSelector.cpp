#include "game/services/AdSelector.h"

#include "engine/core/Reflection.h"
#include "game/platform/PrefKeys.h"
#include "game/platform/WebService.h"
#include "game/services/SwitchBody.h"

namespace rv::game {

void AdSelector::awake() { startRoutine(Check()); }

Routine AdSelector::Check() {
    auto request = webClient().get(webURL);
    // The request stays owned by this frame; the wait holds only a plain pointer to it.
    auto untilDone = waitForRequest(*request);
    co_await untilDone;
    storeSwitchAnswer(*request, keys::AdSelector, 2, "NEMA KONEKCIJE");
}

RV_REFLECT(AdSelector) {
    c.field("webURL", &AdSelector::webURL);
    c.routine("Check", &AdSelector::Check);
}

} // namespace rv::game
