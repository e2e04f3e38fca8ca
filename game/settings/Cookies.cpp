/*
 * Shows or hides the notice from one stored preference, which Agree sets to 1 and awake reads at
 * the next load.
 */
#include "game/settings/Cookies.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/platform/PrefKeys.h"
#include "game/settings/GameSettings.h"
#include "game/settings/SettingsTexts.h"

namespace rv::game {

void Cookies::awake() {
    // Not agreed yet: the notice keeps the shown state the scene gives it.
    if (engine().prefs().getInt(keys::Cookies, 0) == 1)
        if (SceneNode* notice = cookies.get()) notice->setActive(false);
}

void Cookies::Agree() {
    engine().prefs().setInt(keys::Cookies, 1);
    if (SceneNode* notice = cookies.get()) notice->setActive(false);
}

// Opening the policy does not count as agreeing, so the notice stays. If openMakerPage refuses,
// its log line is the only sign.
void Cookies::CookieMoreInfo() { openMakerPage(settings::CookiePolicyPath); }

RV_REFLECT(Cookies) {
    c.field("cookies", &Cookies::cookies);
    c.op("Agree", &Cookies::Agree);
    c.op("CookieMoreInfo", &Cookies::CookieMoreInfo);
}

} // namespace rv::game
