/*
 * Brings up the social SDK and reports the app as active, directly when the SDK is already
 * initialised, else from its init callback.
 */
#include "game/services/FBActivator.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "game/platform/SocialSdk.h"

namespace rv::game {

void FBActivator::awake() {
    SocialSdk& sdk = socialSdk();
    if (sdk.isInitialized()) {
        sdk.activateApp();
        return;
    }
    // The callbacks capture a Ref and check it at each call, so one that arrives after the object
    // is gone does nothing.
    Ref<FBActivator> self(this);
    sdk.init([self] { if (FBActivator* f = self.get()) f->InitCallback(); },
             [self](bool shown) { if (FBActivator* f = self.get()) f->OnHide(shown); });
}

void FBActivator::InitCallback() {
    SocialSdk& sdk = socialSdk();
    if (sdk.isInitialized()) sdk.activateApp();
    else log("Failed to Initialize the Facebook SDK");
}

void FBActivator::OnHide(bool isGameShown) { engine().time.timeScale = isGameShown ? 1.0f : 0.0f; }

RV_REFLECT(FBActivator) {
    c.op("InitCallback", &FBActivator::InitCallback);
    c.op("OnHide", &FBActivator::OnHide);
}

} // namespace rv::game
