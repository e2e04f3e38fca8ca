// A vehicle's sounds: the engine's pitch and loudness follow engine speed and throttle, and the
// other sounds come when the driving calls for them.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "game/settings/GameSounds.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleSounds.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace rv;
using namespace rv::game;

// Puts a truck with its sound component on a silent audio backend and checks what reaches two
// sources: one for the looping engine sound, one for one-shot effects. Tests write gear, speed,
// pedals or engine state straight into the controller, then either call the pitch and volume
// functions directly or step a frame and read the sources. Effects are judged by their one-shot
// count, which the engine loop on its own source cannot disturb.
class VehicleSoundsTest : public rv::test::EngineFixture {
protected:
    VehicleSoundsTest() : EngineFixture("Road") {
        engine.addSystem(std::make_unique<AudioSystem>(engine, std::make_unique<NullAudioBackend>()));
        SceneNode* n = scene.createNode("Truck");
        // Inactive while it is wired, so that the node is activated with the vehicle type and both
        // sources already set.
        n->setActive(false);
        truck = n->addComponent<VehicleController>();
        truck->vehicleType = "truck";
        sounds = n->addComponent<VehicleSounds>();
        engineSrc = n->createChild("Engine")->addComponent<AudioSource>();
        engineSrc->playOnAwake = false;
        fx = n->createChild("Effects")->addComponent<AudioSource>();
        fx->playOnAwake = false;
        sounds->engineSource = engineSrc;
        sounds->effectsSource = fx;
        n->setActive(true);
        engine.frame(0.02f);
    }
    VehicleController* truck = nullptr;
    VehicleSounds* sounds = nullptr;
    AudioSource *engineSrc = nullptr, *fx = nullptr;
};

TEST_F(VehicleSoundsTest, EnginePitchRisesThroughEachGearAndWithTheThrottle) {
    float top = truck->tuning.topSpeedKmh;
    const auto& shares = truck->tuning.gearTopShare;
    truck->gear = 1;
    truck->currentSpeed = 0;
    float idle = sounds->enginePitch(VehicleSounds::engineShare(*truck), 0);
    EXPECT_FLOAT_EQ(idle, sounds->idlePitch);
    float last = idle;
    // Despite its name, kmh is a fraction of first gear's top speed: with a top of 100 and a share
    // of 0.2, 0.3 means 6 km/h.
    for (float kmh : {0.3f, 0.6f, 0.9f}) {
        truck->currentSpeed = top * shares[0] * kmh;
        float p = sounds->enginePitch(VehicleSounds::engineShare(*truck), 0.5f);
        EXPECT_GT(p, last) << kmh;
        last = p;
    }
    // Shifting up drops the engine speed; the throttle adds load.
    truck->gear = 2;
    // The speed is still 0.9 of first gear's top, so only the gear change lowers the share.
    EXPECT_LT(VehicleSounds::engineShare(*truck), 0.3f);
    EXPECT_GT(sounds->enginePitch(0.5f, 1), sounds->enginePitch(0.5f, 0));
    EXPECT_GT(sounds->engineVolume(0.5f, 1), sounds->engineVolume(0.5f, 0));
    EXPECT_LE(sounds->enginePitch(1, 1), sounds->redlinePitch);
}

TEST_F(VehicleSoundsTest, EngineRunsWhileTheEngineIsOnAndFollowsIt) {
    // A missing clip compares as an empty name, failing the check without a null dereference.
    EXPECT_EQ(engineSrc->clip ? engineSrc->clip->name() : "", sounds::EngineHum);
    EXPECT_TRUE(engineSrc->isPlaying());
    EXPECT_TRUE(engineSrc->loop);
    truck->throttle = 1;
    engine.frame(0.02f);
    float loud = engineSrc->volume;
    truck->throttle = 0;
    engine.frame(0.02f);
    EXPECT_LT(engineSrc->volume, loud);
    truck->engineOn = false;
    engine.frame(0.02f);
    EXPECT_FALSE(engineSrc->isPlaying());
}

TEST_F(VehicleSoundsTest, BeepsWhileReversingSquealsOnHardBrakesAndSoundsTheHorn) {
    truck->gear = -1;
    truck->brake = 0;
    engine.frame(0.02f);
    EXPECT_EQ(fx->oneShotCount(), 1u) << "a reversing beep";
    // Stops further beeps, so the count below is about squeals.
    sounds->reverseWarning = false;
    truck->gear = 3;
    truck->currentSpeed = 60;
    truck->brake = 1;
    // 50 frames of 0.02 s: squeals 0.7 s apart fit at about 0 and 0.7 s, while a third would need
    // 1.4 s.
    for (int i = 0; i < 50; ++i) engine.frame(0.02f);  // the beep ends; a second of hard braking
    std::size_t before = fx->oneShotCount();
    // A squeal sounds, repeated only after a while held (0.7 s apart): one a frame would pile up
    // dozens of sounding squeals in this second.
    EXPECT_GE(before, 1u) << "hard braking at 60 km/h squeals";
    EXPECT_LE(before, 2u) << "the squeal repeats only after a while";
    // No frame runs between the two counts, so the horn alone accounts for the difference.
    sounds->Horn();
    EXPECT_EQ(fx->oneShotCount(), before + 1);
}

TEST_F(VehicleSoundsTest, NothingNewWhileTheGameIsFrozen) {
    truck->gear = -1;
    engine.time.timeScale = 0;
    // One unfrozen frame in reverse is enough for a beep, so 100 silent ones show the freeze at
    // work.
    for (int i = 0; i < 100; ++i) engine.frame(0.02f);
    EXPECT_EQ(fx->oneShotCount(), 0u);
}

} // namespace
