#pragma once
// What a vehicle sounds like: its engine (pitch and loudness follow the engine speed and the
// throttle), squealing brakes, the reversing warning, tyres on a hard turn, knocks and crashes by
// their strength, and the horn. A source placed in the world (3D) is heard by the camera's
// listener by its distance; the mixer's master volume and pause apply to all of it.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"

#include <string>

namespace rv::game {

class VehicleController;

class VehicleSounds : public rv::Behaviour {
public:
    rv::Ref<rv::AudioSource> engineSource;   ///< loops the engine clip
    rv::Ref<rv::AudioSource> effectsSource;  ///< plays the other sounds over it
    std::string engineClip = "engineHum";
    std::string brakeClip = "brakeSqueal";
    std::string reverseClip = "reverseBeep";
    std::string tyreClip = "tyreScreech";
    std::string lightImpactClip = "impactLight";
    std::string heavyImpactClip = "impactHeavy";
    std::string hornClip = "horn";
    float idlePitch = 0.55f;   ///< engine pitch at idle
    float redlinePitch = 1.9f; ///< at the top of a gear
    float idleVolume = 0.35f;
    float fullVolume = 1.0f;
    float heavyImpactMs = 6;   ///< closing speed (m/s) from which a hit sounds as a crash
    bool reverseWarning = true;///< beeps while backing up (trucks; the bonus car has none)

    /// Engine speed as a share of the current gear's range, 0 (idle) .. 1 (about to shift up).
    static float engineShare(const VehicleController& v);
    /// The engine's pitch and volume for an engine share and a throttle 0..1.
    float enginePitch(float share, float throttle) const;
    float engineVolume(float share, float throttle) const;

    /// Sounds the horn.
    void Horn();

    void start() override;
    void update() override;
    void onCollisionEnter(rv::SceneNode& other) override;

private:
    void oneShot(const std::string& clip, float volume);
    float beepTimer_ = 0;
    float tyreTimer_ = 0;
    float brakeTimer_ = 0;
    bool braking_ = false;
    bool hornHeld_ = false;
};

} // namespace rv::game
