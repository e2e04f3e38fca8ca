#include "game/services/AdSwitch.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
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
    if (!request->error().empty()) {
        engine().prefs().setInt(keys::AdSwitch, 0);
        co_return;
    }
    auto number = parseSwitchBody(request->text());
    if (!number) co_return;  // not one whole number: the stored value stays
    log(std::to_string(*number));
    engine().prefs().setInt(keys::AdSwitch, *number);
}

RV_REFLECT(AdSwitch) {
    c.field("webURL", &AdSwitch::webURL);
    c.routine("Check", &AdSwitch::Check);
}

} // namespace rv::game
