#include "game/control/GuidanceDisplay.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/Texture.h"
#include "game/control/PLayerToCarSwitcher.h"
#include "game/control/TurnPanel.h"
#include "game/vehicle/ChaseCamera.h"
#include "game/vehicle/VehicleController.h"
#include "game/world/Guidance.h"
#include "game/world/RoadNetwork.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace rv::game {

Ref<GuidanceDisplay> GuidanceDisplay::instance;

namespace {
// How far along the way the arrow looks: far enough to show the next turn before it comes.
constexpr float kAimAhead = 30.0f;
constexpr int kBonusCar = 5;
// The minimap shows this many seconds of driving ahead, and the next turn with room round it.
constexpr float kZoomSeconds = 9;
constexpr float kZoomRoom = 1.2f;
constexpr float kZoomSharpness = 1.5f;  // 1/s: how fast the zoom follows

Quat turnZ(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 0, 1)); }

MinimapPicture::Rgb goalColour(const std::string& target) {
    if (target == "checkpoint") return {255, 205, 40};
    if (target == "parking") return {80, 220, 110};
    if (target == "finish") return {255, 140, 50};
    return {255, 255, 255};
}
} // namespace

float GuidanceDisplay::bearingTo(Vec3 from, Vec3 heading, Vec3 to) {
    float dx = to.x - from.x, dz = to.z - from.z;
    if (std::hypot(dx, dz) < 1e-4f || std::hypot(heading.x, heading.z) < 1e-4f) return 0;
    // Clockwise seen from above: +z ahead, +x to the right.
    float a = std::atan2(dx, dz) - std::atan2(heading.x, heading.z);
    // The difference of two atan2 angles can reach 360 either way: 170 less -170 is 340, which the
    // loops bring to -20.
    float deg = glm::degrees(a);
    while (deg > 180) deg -= 360;
    while (deg <= -180) deg += 360;
    return deg;
}

Vec3 GuidanceDisplay::pointAlong(const std::vector<Vec3>& path, float ahead) {
    if (path.empty()) return Vec3(0);
    // With legs of 10 and 40 metres and 30 ahead, the first leg leaves 20, so the result is
    // halfway along the second.
    float left = ahead;
    for (std::size_t i = 1; i < path.size(); ++i) {
        Vec3 a = path[i - 1], b = path[i];
        float len = std::hypot(b.x - a.x, b.z - a.z);
        // Leg lengths are flat but the height is blended too; the test on `len` keeps repeated
        // points from dividing by zero.
        if (len >= left && len > 0) return a + (b - a) * (left / len);
        left -= len;
    }
    return path.back();
}

std::string GuidanceDisplay::distanceLabel(float metres) {
    // Steps of 5 metres: 352 gives 350 m. The limit of 995 keeps the rounding from giving 1000 m,
    // as 995 itself already prints 1.0 km.
    if (metres < 995) return std::to_string(static_cast<int>(std::lround(std::max(metres, 0.0f) / 5) * 5)) + " m";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f km", static_cast<double>(metres) / 1000.0);
    return buf;
}

void GuidanceDisplay::awake() {
    instance = this;
    picture_ = std::make_unique<MinimapPicture>(pictureSize, range);
    texture_ = std::make_shared<Texture>(picture_->image());
    texture_->wrapMode = TextureWrap::Clamp;
    // The library is shared by every engine of the process: each display draws under its own name.
    static std::atomic<int> displays{0};
    spriteName_ = "minimap." + std::to_string(++displays);
    float s = static_cast<float>(picture_->size());
    SpriteLibrary::add(spriteName_, Sprite::create(texture_, {0, 0, s, s}, {0.5f, 0.5f}));
    if (UiImage* img = minimapImage.get()) img->sprite = spriteName_;
}

void GuidanceDisplay::onDestroy() {
    // A display that woke later may have taken over `instance`, and must keep it.
    if (instance.get() == this) instance = nullptr;
    if (!spriteName_.empty()) SpriteLibrary::remove(spriteName_);
}

Vec3 GuidanceDisplay::viewHeading(const SceneNode& body) const {
    // The camera's heading, so the arrow's "up" is straight ahead as the player sees it.
    if (auto* cam = engine().findObjectOfType<ChaseCamera>()) {
        Vec3 f = cam->node().forward();
        // A camera looking almost straight up or down has no usable flat heading, so the body's is
        // used.
        if (std::hypot(f.x, f.z) > 0.05f) return f;
    }
    return body.forward();
}

void GuidanceDisplay::plan(const SceneNode& body) {
    Guidance* g = Guidance::instance.get();
    // Cleared first, so a return before a new target is set leaves none, and the panels are
    // hidden.
    target_.clear();
    path_.clear();
    distance_ = 0;
    if (!g) return;
    std::string goal = g->goal();
    bool onFoot = &body == g->character.get();
    if (onFoot && !goal.empty() && goal != "finish") {
        // The goal is a drive away: first to the vehicle the player is to get into.
        SceneNode* vehicle = g->vehicle.get();
        if (auto* sw = engine().findObjectOfType<PLayerToCarSwitcher>()) {
            const Ref<VehicleController>& v = sw->selectedVehicle == kBonusCar ? sw->redCarController : sw->truckController;
            if (v) vehicle = &v->node();
        }
        if (!vehicle || !vehicle->activeInHierarchy()) return;
        target_ = "vehicle";
        // On foot no road is followed: the path is the straight line to the vehicle.
        path_ = {body.position(), vehicle->position()};
        distance_ = std::hypot(path_[1].x - path_[0].x, path_[1].z - path_[0].z);
        return;
    }
    Guidance::Plan p = g->plan();
    if (p.goal.empty() || p.path.empty()) return;
    target_ = p.goal;
    path_ = std::move(p.path);
    distance_ = p.distance;
}

float GuidanceDisplay::wantedRange(const SceneNode& body) const {
    float want = range, speed = 0;
    if (auto* v = body.getComponent<VehicleController>())
        speed = v->currentSpeed, want = std::max(want, speed / 3.6f * kZoomSeconds);
    // An announced turn stays on the map until it is taken (straight on needs no picture).
    if (TurnPanel* tp = TurnPanel::instance.get(); tp && tp->next() && tp->next()->turn != "straight" &&
                                                   tp->next()->metres <= tp->announceDistance(speed) * kZoomRoom)
        want = std::max(want, tp->next()->metres * kZoomRoom);
    return std::clamp(want, range, std::max(range, maxRange));
}

void GuidanceDisplay::show(bool shown) {
    for (const Ref<SceneNode>& n : {compass, minimap})
        if (SceneNode* node = n.get(); node && node->activeSelf() != shown) node->setActive(shown);
}

void GuidanceDisplay::lateUpdate() {
    Guidance* g = Guidance::instance.get();
    SceneNode* body = g ? g->playerBody() : nullptr;
    if (!body) {
        target_.clear();
        show(false);
        return;
    }
    sinceRefresh_ += engine().time.unscaledDeltaTime;
    bool due = sinceRefresh_ >= refreshSeconds;
    if (due) {
        sinceRefresh_ = 0;
        plan(*body);
        ++plansMade;
        aim_ = pointAlong(path_, kAimAhead);
        // Driving, the arrow points along the way to the next manoeuvre.
        if (TurnPanel* tp = TurnPanel::instance.get(); tp && tp->aim() && body->getComponent<VehicleController>())
            aim_ = *tp->aim();
    }
    float want = wantedRange(*body);
    zoom_ =
        zoom_ <= 0 ? want : zoom_ + (want - zoom_) * std::min(1.0f, kZoomSharpness * engine().time.unscaledDeltaTime);
    show(!target_.empty());
    if (target_.empty()) return;

    Vec3 heading = viewHeading(*body);
    bearing_ = bearingTo(body->position(), heading, aim_);
    if (SceneNode* a = arrow.get()) a->setLocalRotation(turnZ(-bearing_));
    if (UiText* t = distanceText.get()) t->text = distanceLabel(distance_);

    if (UiImage* img = minimapImage.get()) {
        // The picture has north up; turning it by the heading puts the heading up.
        img->node().setLocalRotation(turnZ(glm::degrees(std::atan2(heading.x, heading.z))));
        if (due && minimapShown()) {
            picture_->setRange(zoom_);
            RoadNetwork* net = RoadNetwork::find();
            picture_->draw(net ? net->roads() : nullptr, body->position(), path_, path_.back(), goalColour(target_));
            texture_->setImage(picture_->image());
            ++picturesDrawn;
        }
    }
}

RV_REFLECT(GuidanceDisplay) {
    c.field("compass", &GuidanceDisplay::compass);
    c.field("arrow", &GuidanceDisplay::arrow);
    c.field("distanceText", &GuidanceDisplay::distanceText);
    c.field("minimap", &GuidanceDisplay::minimap);
    c.field("minimapImage", &GuidanceDisplay::minimapImage);
    c.field("range", &GuidanceDisplay::range);
    c.field("maxRange", &GuidanceDisplay::maxRange);
    c.field("pictureSize", &GuidanceDisplay::pictureSize);
    c.field("refreshSeconds", &GuidanceDisplay::refreshSeconds);
    c.field("plansMade", &GuidanceDisplay::plansMade);
    c.field("picturesDrawn", &GuidanceDisplay::picturesDrawn);
}

} // namespace rv::game
