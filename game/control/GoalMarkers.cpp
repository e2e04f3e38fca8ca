/*
 * Pulses the colour of the checkpoint gate or the parking bay while the player is near the goal
 * that Guidance names. At start the renderers under both goals are gathered with their resting
 * colours, and hidden corner posts are built for the bay. From then on lateUpdate picks the near
 * goal at intervals and recolours from those stored colours each frame, so the glow never
 * accumulates. Guidance must already have its instance and goal nodes when start runs, because the
 * part lists are filled only there.
 */
#include "game/control/GoalMarkers.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/world/Guidance.h"

#include <cmath>
#include <numbers>

namespace rv::game {

Ref<GoalMarkers> GoalMarkers::instance;

namespace {
constexpr Color kPost{0.3f, 1.0f, 0.45f, 1};
constexpr float kGlowMost = 0.55f;  // share of white at the pulse's peak
constexpr float kLookSeconds = 0.1f;

// Walks the subtree depth first, the node itself before its children, so a goal built from nested
// parts glows as a whole.
void collect(SceneNode& n, std::vector<Ref<MeshRenderer>>& out) {
    if (auto* r = n.getComponent<MeshRenderer>()) out.emplace_back(r);
    for (const auto& c : n.children()) collect(*c, out);
}
}  // namespace

void GoalMarkers::start() {
    instance = this;
    Guidance* g = Guidance::instance.get();
    if (!g) return;
    auto remember = [](SceneNode* goal, std::vector<Lit>& parts) {
        if (!goal) return;
        std::vector<Ref<MeshRenderer>> rs;
        collect(*goal, rs);
        for (auto& r : rs) {
            // Its own material: the pulse must not light whatever else shares one.
            if (r->material) r->material = std::make_shared<Material>(*r->material);
            parts.push_back({r, r->color()});
        }
    };
    remember(g->checkpoint.get(), gate_);
    if (SceneNode* bay = g->parking.get()) {
        // Four posts at the bay's corners, standing on its floor, hidden until it is marked.
        Vec3 size(6, 4, 12);
        if (auto* box = bay->getComponent<BoxCollider>()) size = box->size();
        SceneNode* posts = bay->createChild("GoalPosts");
        for (int i = 0; i < 4; ++i) {
            SceneNode* p = posts->createChild("Post" + std::to_string(i));
            // The low bit of i picks the x side and the next bit the z side: with the fallback
            // size, post 2 stands at x = -3, z = 6.
            float x = (i % 2 ? 0.5f : -0.5f) * size.x, z = (i / 2 ? 0.5f : -0.5f) * size.z;
            // Positions are relative to the bay: with height 4 and posts of 4.5 the centre lies at
            // -2 + 2.25 = 0.25, which puts the foot at -2.
            p->setLocalPosition({x, -size.y * 0.5f + postHeight * 0.5f, z});
            p->setLocalScale({0.45f, postHeight, 0.45f});
            p->addComponent<MeshFilter>()->setMeshName("Box");
            p->addComponent<MeshRenderer>()->setColor(kPost);
        }
        posts->setActive(false);
        posts_ = posts;
        // Runs after the posts are made, so they join the bay's list and pulse with it.
        remember(bay, bay_);
    }
}

void GoalMarkers::light(std::vector<Lit>& parts, float glow) {
    for (Lit& l : parts)
        if (MeshRenderer* r = l.renderer.get()) {
            Color b = l.base;
            // Moves each channel towards 1 by the glow's share and keeps alpha: a base of 0.3 at
            // glow 0.55 becomes 0.685, and glow 0 restores the base exactly.
            r->setColor({b.r + (1 - b.r) * glow, b.g + (1 - b.g) * glow, b.b + (1 - b.b) * glow, b.a});
        }
}

void GoalMarkers::lateUpdate() {
    // Unscaled time keeps the pulse moving whatever the game's time scale is.
    time_ += engine().time.unscaledDeltaTime;
    // Which goal is near is looked at ten times a second; the pulse runs every frame.
    if (time_ - lookedAt_ >= kLookSeconds || time_ < lookedAt_) {
        lookedAt_ = time_;
        Guidance* g = Guidance::instance.get();
        SceneNode* body = g ? g->playerBody() : nullptr;
        std::string goal = g ? g->goal() : "";
        // Any other goal, "finish" included, has no target here and so marks nothing.
        SceneNode* target = goal == "checkpoint" ? g->checkpoint.get() : goal == "parking" ? g->parking.get() : nullptr;
        bool near = false;
        if (body && target) {
            Vec3 a = body->position(), b = target->position();
            near = std::hypot(a.x - b.x, a.z - b.z) <= reach;
        }
        near_ = near ? goal : "";
    }
    const std::string& now = near_;
    bool near = !now.empty();
    // The sine is shifted into 0..1, so the glow swings between 0 and kGlowMost.
    float glow = near ? kGlowMost * (0.5f + 0.5f * std::sin(2 * std::numbers::pi_v<float> * pulseHz * time_)) : 0.0f;
    // marked_ still holds the previous frame's goal here, so parts that have just stopped being
    // marked get one last pass at glow 0, which puts their own colours back. Assigning marked_ any
    // earlier would leave them tinted.
    if (now == "checkpoint" || marked_ == "checkpoint") light(gate_, now == "checkpoint" ? glow : 0.0f);
    if (now == "parking" || marked_ == "parking") light(bay_, now == "parking" ? glow : 0.0f);
    if (SceneNode* p = posts_.get(); p && p->activeSelf() != (now == "parking")) p->setActive(now == "parking");
    marked_ = now;
}

RV_REFLECT(GoalMarkers) {
    c.field("reach", &GoalMarkers::reach);
    c.field("pulseHz", &GoalMarkers::pulseHz);
    c.field("postHeight", &GoalMarkers::postHeight);
}

}  // namespace rv::game
