/*
 * Keeps two read-outs current at a fixed interval: the distance to an obstacle behind, and how far
 * off and how crooked the vehicle is from its parking bay. A pass takes the player's body and the
 * goal from Guidance, then deals with the reversing sensor before the bay, so the sensor panel
 * works without a bay. Results stay in members for the accessors, and angle_ keeps its last value
 * while the bay panel is hidden.
 */
#include "game/control/ParkingGuide.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/physics/BoxCollider.h"
#include "game/control/GuidanceDisplay.h"
#include "game/vehicle/ReversingSensor.h"
#include "game/vehicle/VehicleController.h"
#include "game/world/Guidance.h"
#include "game/world/TurnAdvisor.h"

#include <cmath>
#include <cstdio>

namespace rv::game {

Ref<ParkingGuide> ParkingGuide::instance;

namespace {
constexpr Color kGood{0.45f, 1.0f, 0.5f, 1};
constexpr Color kAdjust{1.0f, 0.8f, 0.25f, 1};

void setShown(const Ref<SceneNode>& n, bool shown) {
    if (SceneNode* p = n.get(); p && p->activeSelf() != shown) p->setActive(shown);
}
}  // namespace

void ParkingGuide::awake() { instance = this; }

void ParkingGuide::onDestroy() {
    // Clears the pointer only if it is still this object's, so a guide that woke later stays
    // registered.
    if (instance.get() == this) instance = nullptr;
}

void ParkingGuide::lateUpdate() {
    // A tenth of a second between readings is quicker than the eye reads the figures.
    sinceRefresh_ += engine().time.unscaledDeltaTime;
    // sinceRefresh_ starts huge, so the first frame refreshes at once.
    if (sinceRefresh_ < refreshSeconds) return;
    sinceRefresh_ = 0;
    Guidance* g = Guidance::instance.get();
    SceneNode* body = g ? g->playerBody() : nullptr;
    VehicleController* v = body ? body->getComponent<VehicleController>() : nullptr;
    SceneNode* bay = g && g->goal() == "parking" ? g->parking.get() : nullptr;
    auto* sensor = body ? body->getComponent<ReversingSensor>() : nullptr;
    // -1 means no reading; zero is a real distance and still shows the panel.
    behind_ = sensor && v && v->gear < 0 ? sensor->nearest : -1.0f;
    setShown(sensorPanel, behind_ >= 0);
    if (UiText* t = sensorText.get(); t && behind_ >= 0) {
        // One bar more for every two metres nearer: a glance tells how close it is.
        int bars = std::clamp(4 - static_cast<int>(behind_ / 2), 1, 4);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f m", static_cast<double>(behind_));
        std::string bar;
        for (int i = 0; i < bars; ++i) bar += "\u25AE";
        t->text = bar + "  " + buf;
        // Three bars or more means nearer than 4 m: 3.9 m gives 4 - 1 = 3 bars, 4.0 m gives 4 - 2
        // = 2.
        t->color = bars >= 3 ? Color{1, 0.35f, 0.3f, 1} : kAdjust;
    }
    if (!v || !bay) {
        setShown(panel, false);
        return;
    }
    // Stands in when the bay has no BoxCollider.
    Vec3 size(6, 4, 12);
    if (auto* box = bay->getComponent<BoxCollider>()) size = box->size();
    // The truck's leading end: its front, or its rear while backing into the bay.
    bool backing = v->gear < 0;
    Vec3 half = v->tuning.chassisSize * 0.5f, c = v->tuning.chassisCenter;
    Vec3 lead = body->transformPoint({c.x, c.y, backing ? c.z - half.z : c.z + half.z});
    // In the bay's own axes the bay is an upright rectangle about the origin, whichever way it is
    // turned in the world.
    Vec3 local = glm::inverse(bay->rotation()) * (lead - bay->position());
    // Distance to the rectangle's edge, zero inside it. With the 6 by 12 size, a point at x 4, z 9
    // is 1 m out sideways and 3 m lengthways, so about 3.2 m away.
    float dx = std::max(0.0f, std::fabs(local.x) - size.x * 0.5f),
          dz = std::max(0.0f, std::fabs(local.z) - size.z * 0.5f);
    metres_ = std::hypot(dx, dz);
    if (metres_ > within) {
        setShown(panel, false);
        return;
    }
    // Straight with the bay either way round (driven in or backed in).
    float a = TurnAdvisor::turnDegrees(bay->forward(), body->forward());
    // Folds the angle into -90 to 90: 170 becomes -10, and -170 becomes 10.
    if (a > 90) a -= 180;
    if (a < -90) a += 180;
    angle_ = a;
    setShown(panel, true);
    if (UiText* t = distanceText.get()) {
        // Tenths of a metre in the last ten, where they matter.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f m", static_cast<double>(metres_));
        t->text = "BAY " + (metres_ < 10 ? std::string(buf) : GuidanceDisplay::distanceLabel(metres_));
    }
    if (UiText* t = straightText.get()) {
        if (straight()) {
            t->text = "STRAIGHT \u2713";
            t->color = kGood;
        } else {
            // A positive angle means the nose points right of the line, so the arrow points left.
            t->text = std::string("STRAIGHTEN ") + (angle_ > 0 ? "\u25C0 " : "\u25B6 ") +
                      std::to_string(static_cast<int>(std::lround(std::fabs(angle_)))) + "\u00B0";
            t->color = kAdjust;
        }
    }
}

RV_REFLECT(ParkingGuide) {
    c.field("panel", &ParkingGuide::panel);
    c.field("distanceText", &ParkingGuide::distanceText);
    c.field("straightText", &ParkingGuide::straightText);
    c.field("sensorPanel", &ParkingGuide::sensorPanel);
    c.field("sensorText", &ParkingGuide::sensorText);
    c.field("within", &ParkingGuide::within);
    c.field("straightDegrees", &ParkingGuide::straightDegrees);
    c.field("refreshSeconds", &ParkingGuide::refreshSeconds);
}

}  // namespace rv::game
