/*
 * Starts a level in stages: cover the menu, offer an interstitial, then load through the loading
 * scene. The load itself runs in a routine begun by ActivateLevelLoad, which is called from
 * outside after an ad or directly here when none could be asked for.
 */
#include "game/menus/LevelLoader.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/device/Device.h"
#include "engine/prefs/PrefStore.h"
#include "game/menus/LoadingScreenManager.h"
#include "game/menus/MenuTexts.h"
#include "game/platform/PrefKeys.h"
#include "game/seams/Ads.h"

namespace rv::game {

Ref<LevelLoader> LevelLoader::instance;

void LevelLoader::awake() { instance = this; }

void LevelLoader::LevelSceneName(int sceneID) {
    // Kept in a field because ActivateLevelLoad, which may come much later, carries no index.
    sceneID2 = sceneID;
    if (SceneNode* c = canvas.get()) c->setActive(true);
    if (UiImage* i = image.get()) {
        i->setFadeAlpha(0.6f);
        i->crossFadeAlpha(1, 0.4f, true);
    }
    // On true the ad side makes the call to ActivateLevelLoad; going on here as well would start
    // the load twice.
    if (ads().showInterstitialAd()) return;
    // Without an ad manager nobody would call ActivateLevelLoad; go on with the level rather
    // than leave the player under the covering layer.
    log(texts::NoAdManager);
    ActivateLevelLoad();
}

void LevelLoader::LevelID(int oznakaLevel) { engine().prefs().setInt(keys::LevelID, oznakaLevel); }

void LevelLoader::ActivateLevelLoad() { startRoutine(LoadLevelAfterDelay()); }

Routine LevelLoader::LoadLevelAfterDelay() {
    // As long as the cover's 0.4 s cross-fade above.
    co_await waitSeconds(0.4);
    LoadingScreenManager::LoadScene(sceneID2);
}

void LevelLoader::Exit() { engine().device().quit(); }

RV_REFLECT(LevelLoader) {
    c.field("canvas", &LevelLoader::canvas);
    c.field("image", &LevelLoader::image);
    c.field("sceneID2", &LevelLoader::sceneID2);
    c.op("LevelSceneName", &LevelLoader::LevelSceneName);
    c.op("LevelID", &LevelLoader::LevelID);
    c.op("ActivateLevelLoad", &LevelLoader::ActivateLevelLoad);
    c.op("Exit", &LevelLoader::Exit);
    c.routine("LoadLevelAfterDelay", &LevelLoader::LoadLevelAfterDelay);
}

} // namespace rv::game
