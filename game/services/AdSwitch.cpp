#include "game/services/AdSwitch.h"

#include "engine/core/Reflection.h"
#include "game/platform/PrefKeys.h"
#include "game/platform/WebService.h"
#include "game/services/SwitchBody.h"

namespace rv::game {

void AdSwitch::awake() { startRoutine(Check()); }

Routine AdSwitch::Check() {
    auto request = webClient().get(webURL);
    // The request stays owned by this frame; the wait holds only a plain pointer to it.
    auto untilDone = waitForRequest(*request);
    co_await untilDone;
    storeSwitchAnswer(*request, keys::AdSwitch, 0);
}

RV_REFLECT(AdSwitch) {
    c.field("webURL", &AdSwitch::webURL);
    c.routine("Check", &AdSwitch::Check);
}

} // namespace rv::game
