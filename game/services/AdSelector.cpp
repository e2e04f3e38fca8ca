#include "game/services/AdSelector.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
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
    if (!request->error().empty()) {
        log("NEMA KONEKCIJE");
        engine().prefs().setInt(keys::AdSelector, 2);
        co_return;
    }
    auto number = parseSwitchBody(request->text());
    if (!number) co_return;  // not one whole number: the stored value stays
    log(std::to_string(*number));
    engine().prefs().setInt(keys::AdSelector, *number);
}

RV_REFLECT(AdSelector) {
    c.field("webURL", &AdSelector::webURL);
    c.routine("Check", &AdSelector::Check);
}

} // namespace rv::game
