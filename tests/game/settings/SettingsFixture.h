/*
 * Gives each settings test its own engine, with preferences that live in memory and an audio
 * system, so nothing stored by one test reaches the next. The accessors go through the engine at
 * each call, so they still return the right object after a test swaps the store or the device.
 */
#pragma once
// An engine with an in-memory store, the silent mixer and the simulated device, and helpers to
// build buttons with labels.
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/device/Device.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

#include <gtest/gtest.h>

namespace rv::test {

class SettingsFixture : public ::testing::Test {
public:
    SettingsFixture() {
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        engine.addSystem(std::make_unique<AudioSystem>(engine));
    }
    PrefStore& prefs() { return engine.prefs(); }
    // The cast to a reference throws std::bad_cast if a test installs a device that is not derived
    // from SimDevice.
    SimDevice& device() { return dynamic_cast<SimDevice&>(engine.device()); }
    Scene& newScene(const std::string& name) { return engine.scenes().createScene(name); }

    struct LabelledButton {
        UiButton* button;
        UiText* text;
    };
    static LabelledButton makeButton(Scene& scene, const std::string& name) {
        SceneNode* n = scene.createNode(name);
        n->addComponent<UiImage>();
        auto* b = n->addComponent<UiButton>();
        auto* t = n->createChild("Label")->addComponent<UiText>();
        // A marker text: a label still reading "SCENE" later was not touched by the script under
        // test.
        t->text = "SCENE";
        return {b, t};
    }
    static Color tint(const LabelledButton& b) { return b.button->targetImage()->color; }

    Engine engine;
};

} // namespace rv::test
