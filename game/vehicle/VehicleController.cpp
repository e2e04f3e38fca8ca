/*
 * Turns the input channels into engine, brake and steering values for each wheel. applyTuning()
 * sets up body and wheels from the named preset; fixedUpdate() repeats that when the name changes,
 * then picks the gear, works out the forces, hands them to the raycast vehicle and adds drag to
 * the body. update() only copies the resulting wheel poses to the models. Wheels come in pairs, so
 * index / 2 is the axle, and axle 0 is the one that steers.
 */
#include "game/vehicle/VehicleController.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RaycastVehicle.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/VehicleControlSettings.h"
#include "game/vehicle/VehicleEvents.h"

#include <algorithm>
#include <cmath>

namespace rv::game {

const int VehicleController::kLiveKind = Engine::newLiveKind();

namespace {
constexpr float kGravity = 9.81f;
constexpr float kAirDensity = 1.2f;
constexpr float kReverseForceShare = 0.6f;
constexpr float kEngineBrakeFadeKmh = 8.0f;
} // namespace

// Can run again on a live vehicle: existing components are reused and only their settings
// replaced. It overwrites `tuning`, so values edited there by hand are lost when the preset
// changes.
void VehicleController::applyTuning() {
    // Remembers the requested name, so fixedUpdate() rebuilds once per change and not on every
    // step.
    builtType_ = vehicleType;
    tuning = VehicleTuning::byName(vehicleType);
    body_ = node().getComponent<Rigidbody>();
    if (!body_) body_ = node().addComponent<Rigidbody>();
    if (body_->isKinematic()) {
        // Wheels cannot move a kinematic body: the vehicle would ignore every input and stand.
        log("VehicleController on " + node().path() + ": its body was kinematic; made dynamic so it can drive");
        body_->setKinematic(false);
    }
    body_->setMass(tuning.mass);
    body_->setInterpolation(Interpolation::Interpolate);
    body_->setAngularDrag(0.1f);
    // A vehicle without a body shape of its own gets a box from its preset.
    if (!autoBody_ && !node().getComponentInChildren<Collider>(true)) autoBody_ = node().addComponent<BoxCollider>();
    if (BoxCollider* box = autoBody_.get()) {
        box->setSize(tuning.chassisSize);
        box->setCenter(tuning.chassisCenter);
    }
    wheels_ = node().getComponent<RaycastVehicle>();
    if (!wheels_) wheels_ = node().addComponent<RaycastVehicle>();
    std::vector<WheelSettings> ws;
    for (std::size_t a = 0; a < tuning.axles.size(); ++a) {
        // Left before right within each axle; the force loop in fixedUpdate() and the order of
        // `wheelModels` depend on this.
        for (float side : {-1.0f, 1.0f}) {
            WheelSettings w;
            w.connectionPoint = {side * tuning.trackHalfWidth, tuning.connectionHeight, tuning.axles[a]};
            w.radius = tuning.wheelRadius;
            w.suspensionRestLength = tuning.suspensionRestLength;
            w.suspensionStiffness = tuning.suspensionStiffness;
            w.dampingCompression = tuning.dampingCompression;
            w.dampingRelaxation = tuning.dampingRelaxation;
            w.frictionSlip = tuning.frictionSlip;
            w.rollInfluence = tuning.rollInfluence;
            // Each wheel may carry up to four times the whole vehicle's weight: for 1000 kg that
            // is 39240 N.
            w.maxSuspensionForce = tuning.mass * kGravity * 4;
            w.front = a == 0;
            ws.push_back(w);
        }
    }
    wheels_->setWheels(std::move(ws));
    steerAngle_ = 0;
}

void VehicleController::awake() { applyTuning(); }

void VehicleController::onEnable() {
    // A player vehicle switched on after the panel was created must still get its input.
    if (aiDriven || !Engine::hasCurrent() || !VehicleControlSettings::get().mobileControls) return;
    vehicleEvents().playerVehicleEnabled.emit(*this);
}

float VehicleController::forwardSpeed() const {
    // Only motion along the nose counts, so a pure sideways slide reads 0.
    return body_ ? glm::dot(body_->velocity(), node().forward()) : 0.0f;
}

// Under the automatic gearbox the next physics step clears `reverseSelected` again, so the choice
// lasts only in the semi-automatic mode.
void VehicleController::ShiftReverse() {
    reverseSelected = !reverseSelected;
    gear = reverseSelected ? -1 : 1;
}

// Passes `gear` by pointer so the force lookup can also update the gear.
float VehicleController::gearForce(float speedKmh) { return tuning.driveForce(speedKmh, &gear); }

void VehicleController::fixedUpdate() {
    if (builtType_ != vehicleType) applyTuning();
    if (!body_ || !wheels_ || !body_->inWorld()) return;
    const float dt = engine().time.fixedDeltaTime;
    const float v = forwardSpeed();
    const float kmh = v * 3.6f;
    currentSpeed = std::fabs(kmh);

    // Without control the channels are read as neutral but not cleared, so whatever they hold acts
    // again once control returns. Neutral is 1 for boost, as it multiplies the drive.
    const bool control = controlEnabled;
    const float thr = control ? std::clamp(throttle, 0.0f, 1.0f) : 0.0f;
    const float brk = control ? std::clamp(brake, 0.0f, 1.0f) : 0.0f;
    const float st = control ? std::clamp(steer, -1.0f, 1.0f) : 0.0f;
    const float hb = control ? std::clamp(handbrake, 0.0f, 1.0f) : 0.0f;
    const float bst = control ? std::clamp(boost, 1.0f, 2.5f) : 1.0f;

    // Gearbox: the automatic one backs up when the brake is held at a standstill; the
    // semi-automatic one goes where the gear control points.
    float drive = 0, pedalBrake = 0;
    if (VehicleControlSettings::get().automaticReverse) {
        reverseSelected = false;
        // The pedals swap roles in reverse: at a standstill, brake 0.8 selects gear -1 and becomes
        // drive -0.8, and the throttle then brakes. The speed limits make the vehicle slow down
        // first: throttle at -5 km/h brakes until the speed is above -1, and only then selects
        // gear 1.
        if (gear >= 0 && brk > 0.1f && thr < 0.1f && kmh < 1.0f) gear = -1;
        else if (gear < 0 && thr > 0.1f && kmh > -1.0f) gear = 1;
        if (gear < 0) drive = -brk, pedalBrake = thr;
        else drive = thr, pedalBrake = brk;
    } else {
        // Leaving reverse or neutral gives first gear, while a higher forward gear is kept.
        gear = reverseSelected ? -1 : std::max(gear, 1);
        drive = reverseSelected ? -thr : thr;
        pedalBrake = brk;
    }
    if (!engineOn) drive = 0;
    brakeApplied = pedalBrake;

    float force = 0, engineBrake = 0;
    if (drive > 0) {
        // Boost raises the top speed by a share of its excess over 1: with boost 2, share 0.5 and
        // 100 km/h, the limit is 150. At the limit the drive is cut, not braked.
        float top = tuning.topSpeedKmh * (1 + (bst - 1) * tuning.boostTopSpeedShare);
        force = kmh < top ? drive * bst * gearForce(std::max(kmh, 0.0f)) : 0.0f;
    } else if (drive < 0) {
        gear = -1;
        // `drive` is already negative here, so the force points backwards: -0.5 with a 5000 N
        // engine gives -1500 N.
        force = -kmh < tuning.reverseTopSpeedKmh ? drive * tuning.maxEngineForce * kReverseForceShare : 0.0f;
    } else if (gear > 0) {
        // Throttle released in gear: the engine holds the wheels back, most in the low gears,
        // fading out as the revs drop toward idle at a crawl.
        float pull = gearForce(std::max(kmh, 0.0f)) / std::max(tuning.maxEngineForce, 1.0f);
        // With a pull of 0.5 at 4 km/h, a quarter of the engine brake force remains. Rolling
        // backwards in a forward gear clamps it to 0.
        if (engineOn) engineBrake = tuning.engineBrakeForce * pull * std::clamp(kmh / kEngineBrakeFadeKmh, 0.0f, 1.0f);
    }

    const std::size_t n = wheels_->wheelCount();
    std::size_t driven = 0;
    // Axle a owns wheels 2a and 2a + 1, so a listed axle counts only if both exist; with four
    // wheels, axle 2 is skipped.
    for (int a : tuning.drivenAxles)
        if (a >= 0 && static_cast<std::size_t>(a) * 2 + 1 < n) driven += 2;
    float brakeEach = n ? pedalBrake * tuning.brakeForce / static_cast<float>(n) : 0.0f;
    // The handbrake holds every axle but the front one. With two wheels or fewer there is none to
    // hold, and the zero guards the divisions below.
    std::size_t rear = n > 2 ? n - 2 : 0;
    float handEach = rear ? hb * tuning.handbrakeForce / static_cast<float>(rear) : 0.0f;
    if (!engineOn) handEach = rear ? tuning.handbrakeForce / static_cast<float>(rear) : 0.0f;  // parked
    // Nothing pushing or braking at a crawl: tyres and bearings bring it to rest.
    if (force == 0 && pedalBrake == 0 && std::fabs(v) < 0.5f && n)
        brakeEach = std::max(brakeEach, tuning.rollingResistance * tuning.mass * kGravity * 4 / static_cast<float>(n));

    float speedShare = std::clamp(currentSpeed / std::max(tuning.topSpeedKmh, 1.0f), 0.0f, 1.0f);
    // The lock narrows with speed: 30 degrees with a factor of 0.4 at half the top speed gives 30
    // * 0.7 = 21 degrees.
    float lock = glm::radians(tuning.maxSteerDegrees) * (1 + (tuning.highSpeedSteerFactor - 1) * speedShare);
    float widest = std::max(tuning.maxSteerDegrees, tuning.manoeuvreSteerDegrees);
    if (tuning.manoeuvreSteerDegrees > tuning.maxSteerDegrees && tuning.manoeuvreSteerKmh > 0) {
        // The wider manoeuvring lock applies fully up to half its speed limit, then blends out:
        // with a limit of 20 km/h, `slow` is 1 at 10, 0.5 at 15 and 0 at 20.
        float slow = std::clamp(2 * (1 - currentSpeed / tuning.manoeuvreSteerKmh), 0.0f, 1.0f);
        lock += (glm::radians(tuning.manoeuvreSteerDegrees) - lock) * slow;
    }
    float target = st * lock;
    // Limits the change per step, so on/off keys do not jerk the wheels. Turning from the centre
    // to the widest lock takes 1 / steerRate seconds.
    float rate = tuning.steerRate * glm::radians(widest) * dt;
    steerAngle_ += std::clamp(target - steerAngle_, -rate, rate);

    for (std::size_t w = 0; w < n; ++w) {
        std::size_t axle = w / 2;
        bool isDriven = std::find(tuning.drivenAxles.begin(), tuning.drivenAxles.end(), static_cast<int>(axle)) !=
                        tuning.drivenAxles.end();
        wheels_->setEngineForce(w, isDriven && driven ? force / static_cast<float>(driven) : 0.0f);
        // Engine braking reaches only the driven wheels and adds to the pedal and handbrake
        // shares.
        float held = isDriven && driven ? engineBrake / static_cast<float>(driven) : 0.0f;
        wheels_->setBrakeForce(w, brakeEach + held + (axle > 0 ? handEach : 0.0f));
        wheels_->setSteering(w, axle == 0 ? steerAngle_ : 0.0f);
    }

    // The raycast vehicle has no air drag or rolling resistance of its own.
    Vec3 vel = body_->velocity();
    float speed = glm::length(vel);
    if (speed > 0.01f) {
        Vec3 dir = vel / speed;
        // Drag grows with the square of the speed: a drag area of 0.7 at 20 m/s gives 168 N.
        float resist = 0.5f * kAirDensity * tuning.dragArea * speed * speed;
        // Rolling resistance does not shrink with speed, so near rest it could push the vehicle
        // back past zero; it also needs a wheel on the ground.
        if (wheels_->groundedWheelCount() > 0 && speed > 0.3f) resist += tuning.rollingResistance * tuning.mass * kGravity;
        body_->addForce(-dir * resist);
    }
}

void VehicleController::update() {
    if (wheels_) {
        const auto& states = wheels_->wheelStates();
        // Either list may be the shorter one; an empty model slot is skipped without shifting the
        // others.
        for (std::size_t i = 0; i < wheelModels.size() && i < states.size(); ++i) {
            if (SceneNode* m = wheelModels[i].get()) {
                m->setPosition(states[i].position);
                m->setRotation(states[i].rotation);
            }
        }
    }
    if (SceneNode* lights = lowBeams.get()) lights->setActive(lowBeamOn);
}

// The preset is exposed by name only; a new `vehicleType` set through here takes effect in the
// next fixedUpdate().
RV_REFLECT(VehicleController) {
    c.field("throttle", &VehicleController::throttle);
    c.field("brake", &VehicleController::brake);
    c.field("steer", &VehicleController::steer);
    c.field("handbrake", &VehicleController::handbrake);
    c.field("boost", &VehicleController::boost);
    c.field("controlEnabled", &VehicleController::controlEnabled);
    c.field("engineOn", &VehicleController::engineOn);
    c.field("lowBeamOn", &VehicleController::lowBeamOn);
    c.field("aiDriven", &VehicleController::aiDriven);
    c.field("currentSpeed", &VehicleController::currentSpeed);
    c.field("gear", &VehicleController::gear);
    c.field("reverseSelected", &VehicleController::reverseSelected);
    c.field("brakeApplied", &VehicleController::brakeApplied);
    c.field("vehicleType", &VehicleController::vehicleType);
    c.field("cameraDistance", &VehicleController::cameraDistance);
    c.field("cameraHeight", &VehicleController::cameraHeight);
    c.field("cockpitOffset", &VehicleController::cockpitOffset);
    c.field("wheelModels", &VehicleController::wheelModels);
    c.field("lowBeams", &VehicleController::lowBeams);
    c.op("ShiftReverse", &VehicleController::ShiftReverse);
}

} // namespace rv::game
