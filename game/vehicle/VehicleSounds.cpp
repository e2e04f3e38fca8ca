#include "game/vehicle/VehicleSounds.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/DesktopInput.h"
#include "game/vehicle/ReversingSensor.h"
#include "game/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

namespace rv::game {
namespace {
constexpr float kBeepSeconds = 0.9f;
constexpr float kTyreSeconds = 0.5f;
constexpr float kTyreKmh = 35;          // slower than this the tyres grip quietly
constexpr float kBrakeSquealKmh = 25;
constexpr float kLightestKnockMs = 1;   // softer touches make no sound
} // namespace

float VehicleSounds::engineShare(const VehicleController& v) {
    const VehicleTuning& t = v.tuning;
    if (v.gear < 0) return std::clamp(v.currentSpeed / std::max(t.reverseTopSpeedKmh, 1.0f), 0.0f, 1.0f);
    const auto& shares = t.gearTopShare;
    if (shares.empty()) return std::clamp(v.currentSpeed / std::max(t.topSpeedKmh, 1.0f), 0.0f, 1.0f);
    std::size_t g = static_cast<std::size_t>(std::clamp(v.gear, 1, static_cast<int>(shares.size()))) - 1;
    float low = g == 0 ? 0.0f : t.topSpeedKmh * shares[g - 1];
    float high = t.topSpeedKmh * shares[g];
    return std::clamp((v.currentSpeed - low) / std::max(high - low, 1.0f), 0.0f, 1.0f);
}

float VehicleSounds::enginePitch(float share, float throttle) const {
    // Mostly the engine speed; a little rise under load, as a revving engine has.
    float load = std::clamp(throttle, 0.0f, 1.0f);
    return idlePitch + (redlinePitch - idlePitch) * std::clamp(0.8f * share + 0.2f * load, 0.0f, 1.0f);
}

float VehicleSounds::engineVolume(float share, float throttle) const {
    float load = std::clamp(throttle, 0.0f, 1.0f);
    return idleVolume + (fullVolume - idleVolume) * std::clamp(0.45f * share + 0.55f * load, 0.0f, 1.0f);
}

void VehicleSounds::start() {
    if (rv::AudioSource* src = engineSource.get()) {
        if (!src->clip) src->clip = rv::AudioClip::find(engineClip);
        src->loop = true;
    }
}

void VehicleSounds::oneShot(const std::string& clip, float volume) {
    rv::AudioSource* src = effectsSource.get();
    if (!src || volume <= 0) return;
    if (auto c = rv::AudioClip::find(clip)) src->playOneShot(c, std::clamp(volume, 0.0f, 1.0f));
}

void VehicleSounds::Horn() {
    // The panel's horn button serves whichever vehicle is driven; a parked or hidden one is quiet.
    VehicleController* v = node().getComponent<VehicleController>();
    if (!isActiveAndEnabled() || (v && !v->controlEnabled)) return;
    oneShot(hornClip, 1.0f);
}

void VehicleSounds::update() {
    VehicleController* v = node().getComponent<VehicleController>();
    if (!v) return;
    if (rv::AudioSource* src = engineSource.get()) {
        if (!v->engineOn) {
            if (src->isPlaying()) src->stop();
        } else {
            if (!src->isPlaying() && !src->isPaused()) src->play();
            float throttle = v->controlEnabled ? v->throttle : 0.0f;
            float share = engineShare(*v);
            src->pitch = enginePitch(share, throttle);
            src->volume = engineVolume(share, throttle);
        }
    }
    const float dt = rv::engine().time.deltaTime;
    if (dt <= 0) return;  // a frozen game makes no new sounds
    bool control = v->controlEnabled && v->engineOn;
    // The horn key of a desktop run, for the vehicle the player drives.
    bool horn = control && !v->aiDriven && DesktopInput::action("horn") > 0.5f;
    if (horn && !hornHeld_) Horn();
    hornHeld_ = horn;
    // Reversing warning while the vehicle is in reverse and moving or about to.
    beepTimer_ -= dt;
    ReversingSensor* sensor = v->gear < 0 ? node().getComponent<ReversingSensor>() : nullptr;
    if (sensor) beepTimer_ = std::min(beepTimer_, sensor->beepSeconds());  // a nearer obstacle at once
    if (reverseWarning && control && v->gear < 0 && beepTimer_ <= 0) {
        oneShot(reverseClip, 0.8f);
        // With parking sensors the beeps quicken as the obstacle behind nears.
        beepTimer_ = sensor ? sensor->beepSeconds() : kBeepSeconds;
    }
    // Brakes squeal when pressed hard at speed (once per press, again after a while held).
    bool hard = control && v->brake > 0.6f && v->gear > 0 && v->currentSpeed > kBrakeSquealKmh;
    brakeTimer_ -= dt;
    if (hard && (!braking_ || brakeTimer_ <= 0)) {
        oneShot(brakeClip, std::min(1.0f, v->currentSpeed / 80.0f + 0.3f));
        brakeTimer_ = 0.7f;
    }
    braking_ = hard;
    // Tyres on a hard turn at speed, louder the faster and the sharper.
    tyreTimer_ -= dt;
    float turn = std::fabs(v->steer) * (v->currentSpeed - kTyreKmh) / 40.0f;
    if (control && std::fabs(v->steer) > 0.6f && v->currentSpeed > kTyreKmh && tyreTimer_ <= 0) {
        oneShot(tyreClip, std::clamp(turn, 0.3f, 1.0f));
        tyreTimer_ = kTyreSeconds;
    }
}

void VehicleSounds::onCollisionEnter(rv::SceneNode& other) {
    // The strength of a hit is the speed at which the two came together.
    auto* own = node().getComponent<rv::Rigidbody>();
    auto* theirs = other.getComponent<rv::Rigidbody>();
    rv::Vec3 closing = (own ? own->velocity() : rv::Vec3(0.0f)) - (theirs ? theirs->velocity() : rv::Vec3(0.0f));
    float strength = glm::length(closing);
    if (strength < kLightestKnockMs) return;
    if (strength >= heavyImpactMs) oneShot(heavyImpactClip, std::min(1.0f, 0.5f + strength / 30.0f));
    else oneShot(lightImpactClip, 0.25f + 0.75f * strength / heavyImpactMs);
}

RV_REFLECT(VehicleSounds) {
    c.field("engineSource", &VehicleSounds::engineSource);
    c.field("effectsSource", &VehicleSounds::effectsSource);
    c.field("engineClip", &VehicleSounds::engineClip);
    c.field("brakeClip", &VehicleSounds::brakeClip);
    c.field("reverseClip", &VehicleSounds::reverseClip);
    c.field("tyreClip", &VehicleSounds::tyreClip);
    c.field("lightImpactClip", &VehicleSounds::lightImpactClip);
    c.field("heavyImpactClip", &VehicleSounds::heavyImpactClip);
    c.field("hornClip", &VehicleSounds::hornClip);
    c.field("idlePitch", &VehicleSounds::idlePitch);
    c.field("redlinePitch", &VehicleSounds::redlinePitch);
    c.field("idleVolume", &VehicleSounds::idleVolume);
    c.field("fullVolume", &VehicleSounds::fullVolume);
    c.field("heavyImpactMs", &VehicleSounds::heavyImpactMs);
    c.field("reverseWarning", &VehicleSounds::reverseWarning);
    c.op("Horn", &VehicleSounds::Horn);
}

} // namespace rv::game
