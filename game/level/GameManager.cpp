/*
 * Reads the level and the money at the start and works out in advance what the player will own
 * after a finish; Finish stores that sum. Finish and Crash share the finish flag, so a run has one
 * outcome until setFinishToFalse clears it. A finish without the checkpoint is a shortcut and
 * stores nothing.
 */
#include "game/level/GameManager.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/level/InGameCanvasManager.h"
#include "game/level/LevelConstants.h"
#include "game/platform/AnalyticsSdk.h"
#include "game/platform/PrefKeys.h"

#include <string>

namespace rv::game {

rv::Ref<GameManager> GameManager::instance;

void GameManager::awake() {
    instance = this;
    auto& prefs = rv::engine().prefs();
    levelID = prefs.getInt(keys::LevelID);
    analytics().logEvent("Level" + std::to_string(levelID));
    finishedLevelID = prefs.getInt(keys::FinishedLevelID);
    mainMoney = prefs.getInt(keys::Money);
    // In the transport level the field keeps its starting value, so a stored bonus is not paid
    // there.
    if (levelID != kTransportLevelId) transportMoney = prefs.getInt(keys::TransportMoney);
    levelMoney = prefs.getInt(keys::LevelMoney);
    // With 100 stored, 50 for the level and 20 for the cargo this gives 170, held in memory only.
    mainMoney = addMoney(addMoney(mainMoney, levelMoney), transportMoney);
    playCounter = addMoney(prefs.getInt(keys::PlayCounter), 1);
    prefs.setInt(keys::PlayCounter, playCounter);
}

void GameManager::setCheckpoint1() { checkPoint1 = true; }

void GameManager::Finish() {
    if (finish) return;
    finish = true;
    InGameCanvasManager* menus = InGameCanvasManager::instance.get();
    if (!checkPoint1) {
        if (menus) menus->ShortcutMenu();
        analytics().logEvent("Shortcut");
        return;
    }
    auto& prefs = rv::engine().prefs();
    prefs.setInt(keys::Money, mainMoney);
    // Progress only goes up: replaying 501 after finishing 503 changes nothing.
    if (levelID > finishedLevelID) {
        if (levelID != kTransportLevelId) prefs.setInt(keys::FinishedLevelID, levelID);
        analytics().logEvent("LevelFinished" + std::to_string(levelID));
    }
    // The menu gets this run's earnings, not the total.
    if (menus) menus->FinishMenu(addMoney(transportMoney, levelMoney));
    analytics().logEvent("Finish");
}

void GameManager::Crash() {
    if (finish) return;
    finish = true;
    if (InGameCanvasManager* menus = InGameCanvasManager::instance.get()) menus->CrashMenu();
    analytics().logEvent("Crash");
}

// mainMoney already holds both rewards from awake, so adding them again pays them twice: 170
// becomes 240.
void GameManager::saveRewardMoney() {
    mainMoney = addMoney(addMoney(mainMoney, transportMoney), levelMoney);
    rv::engine().prefs().setInt(keys::Money, mainMoney);
}

// Without this a later Finish or Crash would return at once.
void GameManager::setFinishToFalse() { finish = false; }

RV_REFLECT(GameManager) {
    c.field("mainMoney", &GameManager::mainMoney);
    c.field("transportMoney", &GameManager::transportMoney);
    c.field("levelMoney", &GameManager::levelMoney);
    c.field("levelID", &GameManager::levelID);
    c.field("finishedLevelID", &GameManager::finishedLevelID);
    c.field("checkPoint1", &GameManager::checkPoint1);
    c.field("finish", &GameManager::finish);
    c.field("playCounter", &GameManager::playCounter);
    c.op("setCheckpoint1", &GameManager::setCheckpoint1);
    c.op("Finish", &GameManager::Finish);
    c.op("Crash", &GameManager::Crash);
    c.op("saveRewardMoney", &GameManager::saveRewardMoney);
    c.op("setFinishToFalse", &GameManager::setFinishToFalse);
}

} // namespace rv::game
