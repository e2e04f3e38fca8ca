/*
 * Gives level tests an engine whose outside services answer from memory and record what was asked
 * of them. One FakeLinks object serves as four services at once, so a test sets an answer, runs
 * the game code and reads the effects back from the same object. LevelTest registers it while it
 * is constructed, before a test adds nodes, and can withdraw it later in favour of the live
 * services. MenuRig does not depend on the fixture: it builds the menu in whatever scene it is
 * given, so tests that create an engine for each table row can use it too.
 */
#pragma once
// A level-sized test bed: an engine with an in-memory store, recorded analytics, and stand-ins
// for the ad manager, the loading screen, the mixer and the vehicle package.
#include "engine/core/Engine.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "game/platform/SceneIndices.h"
#include "game/seams/Ads.h"
#include "game/seams/Mixer.h"
#include "game/seams/SceneChanges.h"
#include "game/seams/VehicleControl.h"
#include "game/platform/AnalyticsSdk.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rv::game::test {

// Both ad calls report success and do nothing more, so whatever follows the end of an ad must be
// called by the test itself. Counters and lists grow until a test resets them, while volume and
// paused hold only the last value set.
struct FakeLinks : Ads, SceneChanges, Mixer, VehicleControl {
    bool rewardReady = false;
    int rewardShown = 0;
    int interstitialShown = 0;
    std::vector<int> loadsThroughLoading;
    float volume = 1;
    bool paused = false;
    std::vector<std::string> calls;  // vehicle-package calls, "what:node"

    bool isRewardLoaded() override { return rewardReady; }
    bool showRewardAd() override {
        ++rewardShown;
        return true;
    }
    bool showInterstitialAd() override {
        ++interstitialShown;
        return true;
    }
    void loadSceneWithLoadingScreen(int index) override { loadsThroughLoading.push_back(index); }
    void activateLevelLoad() override { calls.push_back("activateLevelLoad"); }
    void setMasterVolume(float v) override { volume = v; }
    void setMasterPause(bool p) override { paused = p; }
    // Switching on control for a node named "Car1" is recorded as "control+:Car1", and switching
    // it off as "control-:Car1".
    void setControlEnabled(SceneNode& car, bool on) override {
        calls.push_back((on ? "control+:" : "control-:") + car.name);
    }
    // The number goes into the entry, so k = 2 with a node named "Truck" gives "truck2:Truck".
    void driveAsGarageTruck(SceneNode& truck, int k) override {
        calls.push_back("truck" + std::to_string(k) + ":" + truck.name);
    }
    void stopLinearVelocity(SceneNode& body) override { calls.push_back("stop:" + body.name); }
    void cameraSetTarget(SceneNode& target) override { calls.push_back("target:" + target.name); }
    void cameraChaseAndSnap(SceneNode& camera) override { calls.push_back("snap:" + camera.name); }
};

class LevelTest : public rv::test::EngineFixture {
protected:
    // Registering is done in the constructor body because by then the members declared further
    // down, events and ownedLinks, have been created.
    LevelTest() : EngineFixture("Level", scenes::FirstLevel) { putLinks(engine); }
    /// The stand-ins and the recorded analytics on `e` (the fixture's engine, or one a test makes
    /// for a row of its table).
    void putLinks(Engine& e) {
        // Every engine passed in gets the same objects, so calls from several engines add up in
        // one place. A test that needs separate events sets its own recorder afterwards.
        e.setService<AnalyticsSdk>(events);
        e.setService<Ads>(ownedLinks);
        e.setService<SceneChanges>(ownedLinks);
        e.setService<Mixer>(ownedLinks);
        e.setService<VehicleControl>(ownedLinks);
    }
    /// The live ads, loading screen, mixer and vehicle package instead of the stand-ins.
    void useLiveLinks() {
        // The analytics service is left alone, so events are still recorded with the live services
        // in use.
        engine.setService<Ads>(nullptr);
        engine.setService<SceneChanges>(nullptr);
        engine.setService<Mixer>(nullptr);
        engine.setService<VehicleControl>(nullptr);
        // The fake object still exists in ownedLinks but no longer receives calls. A null pointer
        // keeps a test from reading its stale values unnoticed.
        links = nullptr;
    }
    std::shared_ptr<FakeLinks> ownedLinks = std::make_shared<FakeLinks>();
    // Initialised from ownedLinks, so it has to stay declared after it.
    FakeLinks* links = ownedLinks.get();
    std::shared_ptr<MemoryAnalytics> events = std::make_shared<MemoryAnalytics>();
};

} // namespace rv::game::test

#include "game/level/InGameCanvasManager.h"

namespace rv::game::test {

/// The two canvases with every button and label the menu owner switches.
struct MenuRig {
    // Plain pointers into the scene, valid until that scene is unloaded. Copying the rig copies
    // only the pointers.
    InGameCanvasManager* menus = nullptr;
    SceneNode* loading = nullptr;

    // Every button starts shown and the loading image hidden, so a test can see the menu hide the
    // one and show the other.
    static MenuRig build(Scene& scene) {
        MenuRig rig;
        SceneNode* main = scene.createNode("MainCanvas");
        main->addComponent<Canvas>();
        SceneNode* menu = scene.createNode("MenuCanvas");
        menu->addComponent<Canvas>();
        auto button = [&](const char* name) { return menu->createChild(name)->addComponent<UiButton>(); };
        auto* next = button("NextLevel");
        auto* resume = button("Resume");
        auto* crash = button("RewardCrash");
        auto* finish = button("RewardFinish");
        // The finish button has a label of its own for the amount; it is a child node, so it
        // follows the button when that is shown or hidden.
        auto* finishText = finish->node().createChild("Text")->addComponent<UiText>();
        auto* time = button("RewardTime");
        auto* headline = menu->createChild("Headline")->addComponent<UiText>();
        rig.loading = scene.createNode("Loading");
        rig.loading->setActive(false);
        SceneNode* owner = scene.createNode("InGameCanvasManager");
        owner->setActive(false);  // fields first, then awake
        auto* m = owner->addComponent<InGameCanvasManager>();
        m->mainCanvas = main->getComponent<Canvas>();
        m->finishCanvas = menu->getComponent<Canvas>();
        m->nextLevelButton = next;
        m->resumeButton = resume;
        m->rewardButtonCrash = crash;
        m->rewardButtonFinish = finish;
        m->rewardButtonFinishText1 = finishText;
        m->rewardButtonTime = time;
        m->pauseText = headline;
        m->loadingImage = rig.loading;
        owner->setActive(true);
        rig.menus = m;
        return rig;
    }

    // One label serves all menus, so this returns the headline of the menu opened last.
    std::string headline() const { return menus->pauseText->text; }
    /// Which of next, resume, crash, finish, time are shown, as "NRCFT" with '-' for hidden.
    std::string buttons() const {
        // The order of the marks fixes the meaning of each position: with only next and finish
        // shown the result is "N--F-".
        std::string out;
        auto mark = [&](const Ref<UiButton>& b, char c) { out += b->node().activeSelf() ? c : '-'; };
        mark(menus->nextLevelButton, 'N');
        mark(menus->resumeButton, 'R');
        mark(menus->rewardButtonCrash, 'C');
        mark(menus->rewardButtonFinish, 'F');
        mark(menus->rewardButtonTime, 'T');
        return out;
    }
    bool menuShown() const {
        // Both conditions are needed: a menu opened on top of a main canvas that is still active
        // does not count as shown.
        return menus->finishCanvas->node().activeSelf() && !menus->mainCanvas->node().activeSelf();
    }
};

} // namespace rv::game::test
