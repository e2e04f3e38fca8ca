/*
 * Carries out the level scripts' requests on the live managers and components, which are looked up
 * afresh on each call rather than kept. A missing manager or component makes the request a no-op,
 * in some cases with a log line, except that a missing ad manager still lets the level restart.
 * Callers reach the one installed object through levelLinks(), and setLevelLinks() swaps it.
 */
#include "game/level/LevelLinks.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/Rigidbody.h"
#include "game/level/InGameCanvasManager.h"
#include "game/menus/LoadingScreenManager.h"
#include "game/vehicle/ChaseCamera.h"
#include "game/vehicle/VehicleController.h"
#include "game/services/AdManager.h"

#include <string>

namespace rv::game {

namespace {

// The holder is built on first use with a default object and never holds null, which is why
// levelLinks() can dereference it unchecked.
std::unique_ptr<LevelLinks>& installed() {
    static std::unique_ptr<LevelLinks> links = std::make_unique<LevelLinks>();
    return links;
}

} // namespace

bool LevelLinks::isRewardLoaded() {
    AdManager* ads = AdManager::instance.get();
    // No ad manager counts as no reward loaded.
    return ads && ads->IsRewardLoaded();
}

void LevelLinks::showRewardAd() {
    if (AdManager* ads = AdManager::instance.get()) ads->ShowRewardAd();
    else rv::log("Level: no AdManager for ShowRewardAd");
}

void LevelLinks::showInterstitialAd() {
    if (AdManager* ads = AdManager::instance.get()) {
        ads->ShowInterstitialAd();
        return;
    }
    // Without an ad manager nothing would ever continue the restart: continue it next frame,
    // as the ad manager does when it has no interstitial.
    rv::log("Level: no AdManager for ShowInterstitialAd; restarting without one");
    // The manager is looked up when the task runs, not when it is posted, as it may have gone by
    // then.
    rv::engine().post([] {
        if (InGameCanvasManager* menus = InGameCanvasManager::instance.get()) menus->restartLevel();
    });
}

void LevelLinks::loadSceneWithLoadingScreen(int buildIndex) { LoadingScreenManager::LoadScene(buildIndex); }

void LevelLinks::setMasterVolume(float volume) { rv::AudioSystem::setMasterVolume(volume); }

void LevelLinks::setMasterPause(bool paused) { rv::AudioSystem::setMasterPause(paused); }

void LevelLinks::setControlEnabled(rv::SceneNode& vehicle, bool enabled) {
    if (VehicleController* car = vehicle.getComponent<VehicleController>()) car->controlEnabled = enabled;
}

void LevelLinks::driveAsGarageTruck(rv::SceneNode& vehicle, int k) {
    if (VehicleController* car = vehicle.getComponent<VehicleController>())
        car->vehicleType = VehicleTuning::garageTruckName(k);
}

void LevelLinks::stopLinearVelocity(rv::SceneNode& body) {
    if (rv::Rigidbody* rb = body.getComponent<rv::Rigidbody>()) rb->setVelocity(rv::Vec3(0.0f));
}

void LevelLinks::cameraSetTarget(rv::SceneNode& target) {
    // Searches the whole scene for the camera, whereas cameraChaseAndSnap works on the node it is
    // given.
    if (ChaseCamera* camera = rv::engine().findObjectOfType<ChaseCamera>()) camera->SetTarget(&target);
    else rv::log("Level: no ChaseCamera to follow " + target.name);
}

void LevelLinks::cameraChaseAndSnap(rv::SceneNode& cameraNode) {
    if (ChaseCamera* camera = cameraNode.getComponent<ChaseCamera>()) {
        // The view mode is set before the snap, so the camera is already in its chase view when it
        // is placed.
        camera->viewMode = ChaseCamera::Chase;
        camera->SnapBehind();
    }
}

LevelLinks& levelLinks() { return *installed(); }

// Destroys the previous object, so a reference obtained earlier from levelLinks() must not be used
// after this call.
void setLevelLinks(std::unique_ptr<LevelLinks> links) {
    installed() = links ? std::move(links) : std::make_unique<LevelLinks>();
}

} // namespace rv::game
