/*
 * Decides in awake, from stored preferences, whether the rating prompt opens and on which page;
 * the buttons then move it on or close it and store the answer. One preference marks the prompt as
 * shown, a second turns it off, and a third remembers that the hearts page was passed. A low
 * rating on the hearts page ends the prompt as a No, so only higher ratings reach the page with
 * the store link.
 */
#include "game/services/RateDialog.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/device/Device.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UiImage.h"
#include "game/platform/AnalyticsSdk.h"
#include "game/platform/PrefKeys.h"

namespace rv::game {
namespace {
void setActive(const Ref<SceneNode>& n, bool on) {
    if (SceneNode* node = n.get()) node->setActive(on);
}
} // namespace

void RateDialog::awake() {
    PrefStore& prefs = engine().prefs();
    showRateDialog = prefs.getInt(keys::RateDialog);
    hideRateDialog = prefs.getInt(keys::RateDialogHide);
    playCounter = prefs.getInt(keys::PlayCounter);
    odabraniYes = prefs.getInt(keys::odabranYes);
    if (showRateDialog != 0 || hideRateDialog != 0 || playCounter < 1) return;
    setActive(rateDialog, true);
    // Exactly one page is switched on: the hearts page until Yes has been accepted once, the main
    // page after that.
    setActive(yesNoDialog, odabraniYes == 0);
    setActive(mainDialog, odabraniYes != 0);
    // Stored on showing, not on answering, so a prompt left unanswered also counts as shown.
    prefs.setInt(keys::RateDialog, 1);
}

// The value is a zero-based index: 2 turns hearts 0, 1 and 2 red and the rest white.
void RateDialog::selectedHearth(int value) {
    for (std::size_t i = 0; i < heart.size(); ++i) {
        SceneNode* h = heart[i].get();
        UiImage* image = h ? h->getComponent<UiImage>() : nullptr;
        if (!image) continue;
        // The signed cast matters for negative values: compared as unsigned, -1 would become huge
        // and turn every heart red instead of none.
        image->color = static_cast<long long>(i) <= value ? Color{1, 0, 0, 1} : Color{1, 1, 1, 1};
    }
    rateValue = value;
}

void RateDialog::YesButton() {
    // The rating is -1 until a heart is chosen, and Yes does nothing until then.
    if (rateValue < 0) return;
    // Index 2 means three hearts: up to that the answer is stored and logged as No.
    if (rateValue <= 2) {
        NoButton();
        return;
    }
    setActive(yesNoDialog, false);
    setActive(mainDialog, true);
    engine().prefs().setInt(keys::odabranYes, 1);
    analytics().logEvent("RateYes");
}

void RateDialog::hide() { setActive(rateDialog, false); }

void RateDialog::NoButton() {
    engine().prefs().setInt(keys::RateDialogHide, 1);
    hide();
    analytics().logEvent("RateNo");
}

void RateDialog::RateButton() {
    // The store link is a market: address; the device opens only the schemes allowed here.
    engine().device().openUrl(urlString, {"market"});
    // Stored without waiting for any result from the store, so pressing Rate is enough to end the
    // prompts.
    engine().prefs().setInt(keys::RateDialogHide, 1);
    hide();
    analytics().logEvent("RateRate");
}

// Leaves the hide preference alone, so the prompt can return once the shown mark is zero again.
void RateDialog::LaterButton() {
    hide();
    analytics().logEvent("RateLater");
}

void RateDialog::NeverButton() {
    engine().prefs().setInt(keys::RateDialogHide, 1);
    hide();
    analytics().logEvent("RateNever");
}

RV_REFLECT(RateDialog) {
    c.field("rateDialog", &RateDialog::rateDialog);
    c.field("yesNoDialog", &RateDialog::yesNoDialog);
    c.field("mainDialog", &RateDialog::mainDialog);
    c.field("heart", &RateDialog::heart);
    c.field("showRateDialog", &RateDialog::showRateDialog);
    c.field("hideRateDialog", &RateDialog::hideRateDialog);
    c.field("playCounter", &RateDialog::playCounter);
    c.field("odabraniYes", &RateDialog::odabraniYes);
    c.field("urlString", &RateDialog::urlString);
    c.field("iOSurlString", &RateDialog::iOSurlString);
    c.field("iOSVersion", &RateDialog::iOSVersion);
    c.field("iOSVersionComparable", &RateDialog::iOSVersionComparable);
    c.field("rateValue", &RateDialog::rateValue);
    c.op("selectedHearth", &RateDialog::selectedHearth);
    c.op("YesButton", &RateDialog::YesButton);
    c.op("NoButton", &RateDialog::NoButton);
    c.op("RateButton", &RateDialog::RateButton);
    c.op("LaterButton", &RateDialog::LaterButton);
    c.op("NeverButton", &RateDialog::NeverButton);
}

} // namespace rv::game
