#include "game/level/LevelLinks.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

#include <string>

namespace rv::game {

namespace {

std::unique_ptr<LevelLinks>& installed() {
    static std::unique_ptr<LevelLinks> links = std::make_unique<LevelLinks>();
    return links;
}

// The live object of a class reached by its registered name, so that this file builds before
// the class's own subsystem does.
rv::Component* liveObject(const char* className) {
    const rv::ClassInfo* cls = rv::Registry::find(className);
    if (!cls || !rv::Engine::hasCurrent()) return nullptr;
    auto all = rv::engine().findObjectsOfClass(*cls);
    return all.empty() ? nullptr : all.front();
}

rv::Value callOn(const char* className, const char* op, const rv::Value& arg = {}) {
    rv::Component* c = liveObject(className);
    if (!c) {
        rv::log(std::string("Level: no ") + className + " for " + op);
        return {};
    }
    rv::Value result;
    if (auto err = rv::callOperation(*c, op, arg, &result); !err.empty())
        rv::log(std::string("Level: ") + className + "." + op + ": " + err);
    return result;
}

} // namespace

bool LevelLinks::isRewardLoaded() {
    rv::Value v = callOn("AdManager", "IsRewardLoaded");
    return v.is<bool>() && v.as<bool>();
}

void LevelLinks::showRewardAd() { callOn("AdManager", "ShowRewardAd"); }

void LevelLinks::showInterstitialAd() { callOn("AdManager", "ShowInterstitialAd"); }

void LevelLinks::loadSceneWithLoadingScreen(int buildIndex) {
    if (rv::Component* c = liveObject("LoadingScreenManager")) {
        rv::callOperation(*c, "LoadScene", rv::Value(buildIndex));
        return;
    }
    rv::log("Level: no LoadingScreenManager; loading scene " + std::to_string(buildIndex) + " directly");
    rv::engine().scenes().loadScene(buildIndex);
}

void LevelLinks::setMasterVolume(float volume) { (void)volume; }

void LevelLinks::setMasterPause(bool paused) { (void)paused; }

void LevelLinks::setControlEnabled(rv::SceneNode& vehicle, bool enabled) {
    if (rv::Component* c = vehicle.getComponent("VehicleController")) {
        if (const rv::FieldInfo* f = c->classInfo()->field("controlEnabled")) f->set(*c, rv::Value(enabled));
    }
}

void LevelLinks::stopLinearVelocity(rv::SceneNode& body) { (void)body; }

void LevelLinks::cameraSetTarget(rv::SceneNode& target) { (void)target; }

void LevelLinks::cameraChaseAndSnap(rv::SceneNode& camera) { (void)camera; }

LevelLinks& levelLinks() { return *installed(); }

void setLevelLinks(std::unique_ptr<LevelLinks> links) {
    installed() = links ? std::move(links) : std::make_unique<LevelLinks>();
}

} // namespace rv::game
