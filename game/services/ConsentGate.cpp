/*
 * Decides at launch whether the player must agree before the game goes on, then activates the
 * nodes that carry on from there. A stored consent of 1 (agree button) or 2 (region answer other
 * than "true") leads straight to loadGame. Otherwise the region query runs while the dialog is
 * already open, and either the button or the query's answer can finish the step. A failed query
 * stores nothing, so the next launch asks again unless the player has agreed.
 */
#include "game/services/ConsentGate.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/device/Device.h"
#include "engine/prefs/PrefStore.h"
#include "game/platform/AppSettings.h"
#include "game/platform/PrefKeys.h"
#include "game/platform/WebService.h"
#include "game/services/ConsentAnswer.h"

namespace rv::game {

ConsentGate::ConsentGate()
    : policyLink("https://" + appSetting("makerHost", "www.pelmint.example") + "/legal/privacypolicy.html"),
      tosLink("https://" + appSetting("makerHost", "www.pelmint.example") + "/legal/tos.html"),
      // Over HTTPS: the answer decides whether the player is asked at all, so it must come
      // from the real service.
      jsonLink("https://" + appSetting("consentHost", "adservice.example") + "/getconfig/pubvendors") {}

void ConsentGate::awake() {
    PrefStore& prefs = engine().prefs();
    prefs.setInt(keys::ShareDialogClosed, 0);
    prefs.setInt(keys::InviteDialogClosed, 0);
    prefs.setInt(keys::RateDialog, 0);
    // Only a stored 2 is brought down to 1 at launch; a 0 or a 1 stays as it is.
    if (prefs.getInt(keys::RewardAdWatched) == 2) prefs.setInt(keys::RewardAdWatched, 1);
    consent = prefs.getInt(keys::Consent);
    if (consent == 1 || consent == 2) {
        loadGame();
        return;
    }
    // The dialog does not wait for the network, so the player can agree while the query is still
    // running.
    startRoutine(getJson());
    showDialog(true);
}

void ConsentGate::showDialog(bool on) {
    if (SceneNode* d = dialogPanel.get()) d->setActive(on);
}

Routine ConsentGate::getJson() {
    auto request = webClient().get(jsonLink);
    // The request stays owned by this frame; the wait holds only a plain pointer to it.
    auto untilDone = waitForRequest(*request);
    co_await untilDone;
    if (!request->error().empty()) {
        showDialog(true);
        co_return;
    }
    // The raw text goes into the field before parsing, so it can still be read there when the
    // parse fails.
    json = request->text();
    auto parsed = parseConsentAnswer(json);
    if (!parsed) {
        log("ConsentGate: the consent answer cannot be parsed");
        // This path writes no key and leaves the dialog as it is, so the agree button remains the
        // way on.
        co_return;
    }
    Response response{parsed->is_request_in_eea_or_unknown};
    isEEA = response.is_request_in_eea_or_unknown;
    if (isEEA == "true") {
        showDialog(true);
        co_return;
    }
    engine().prefs().setInt(keys::Consent, 2);
    loadGame();
}

void ConsentGate::agreeButton() {
    dateAndTime = engine().device().now().toString();
    PrefStore& prefs = engine().prefs();
    // The time and the consent are both stored before loadGame, so the nodes it activates can
    // already read them.
    prefs.setString(keys::DateAndTime, dateAndTime);
    prefs.setInt(keys::Consent, 1);
    showDialog(false);
    loadGame();
}

void ConsentGate::openPolicy() { engine().device().openUrl(policyLink); }

void ConsentGate::openTOS() { engine().device().openUrl(tosLink); }

void ConsentGate::loadGame() {
    // The list holds pointers to avoid copying the references; one that resolves to no node is
    // skipped.
    for (const Ref<SceneNode>* n : {&gav4, &facebookactivator, &admanager, &mainmenuloader})
        if (SceneNode* node = n->get()) node->setActive(true);
}

RV_REFLECT(ConsentGate) {
    c.field("consent", &ConsentGate::consent);
    c.field("dateAndTime", &ConsentGate::dateAndTime);
    c.field("policyLink", &ConsentGate::policyLink);
    c.field("tosLink", &ConsentGate::tosLink);
    c.field("jsonLink", &ConsentGate::jsonLink);
    c.field("json", &ConsentGate::json);
    c.field("isEEA", &ConsentGate::isEEA);
    c.field("dialogPanel", &ConsentGate::dialogPanel);
    c.field("gav4", &ConsentGate::gav4);
    c.field("facebookactivator", &ConsentGate::facebookactivator);
    c.field("admanager", &ConsentGate::admanager);
    c.field("mainmenuloader", &ConsentGate::mainmenuloader);
    c.op("agreeButton", &ConsentGate::agreeButton);
    c.op("openPolicy", &ConsentGate::openPolicy);
    c.op("openTOS", &ConsentGate::openTOS);
    c.op("loadGame", &ConsentGate::loadGame);
    c.routine("getJson", &ConsentGate::getJson);
}

} // namespace rv::game
