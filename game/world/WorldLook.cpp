#include "game/world/WorldLook.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/device/Device.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ProceduralTexture.h"
#include "engine/render/RenderSettings.h"
#include "game/platform/PrefKeys.h"
#include "game/render/RainDrops.h"
#include "game/vehicle/VehicleController.h"
#include "game/world/RoadNetwork.h"

#include <algorithm>

namespace rv::game {

Ref<WorldLook> WorldLook::instance;

namespace {

// The light of each time of day: sun (direction it travels, colour), sky, ambient, clouds.
struct Light3 {
    Vec3 sun;
    Color sunColour, zenith, horizon, ground, ambientSky, ambientEquator, ambientGround, clouds;
    float stars;
};
const Light3 kDay{{-0.5f, -0.72f, 0.48f},
                  {0.92f, 0.87f, 0.78f, 1},
                  {0.2f, 0.43f, 0.82f, 1},
                  {0.66f, 0.76f, 0.86f, 1},
                  {0.36f, 0.4f, 0.36f, 1},
                  {0.5f, 0.58f, 0.68f, 1},
                  {0.4f, 0.42f, 0.4f, 1},
                  {0.2f, 0.18f, 0.15f, 1},
                  {1, 1, 1, 1},
                  0};
const Light3 kDusk{{-0.82f, -0.26f, 0.5f},   {0.88f, 0.5f, 0.28f, 1},
                   {0.17f, 0.22f, 0.46f, 1}, {0.93f, 0.58f, 0.4f, 1},
                   {0.25f, 0.2f, 0.2f, 1},   {0.36f, 0.35f, 0.46f, 1},
                   {0.42f, 0.32f, 0.3f, 1},  {0.14f, 0.11f, 0.1f, 1},
                   {1.0f, 0.72f, 0.58f, 1},  0.15f};
const Light3 kNight{{0.3f, -0.75f, -0.45f},     {0.2f, 0.24f, 0.36f, 1},
                    {0.015f, 0.025f, 0.07f, 1}, {0.06f, 0.08f, 0.14f, 1},
                    {0.03f, 0.03f, 0.04f, 1},   {0.14f, 0.17f, 0.27f, 1},
                    {0.1f, 0.11f, 0.15f, 1},    {0.04f, 0.04f, 0.05f, 1},
                    {0.12f, 0.13f, 0.17f, 1},   1};

Color mixed(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}
Color scaled(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// The camera that fills the screen (the lowest depth among the largest).
Camera* mainCamera(Engine& e, const Scene* scene) {
    std::vector<Camera*> cams;
    e.liveComponents(cams);
    Camera* best = nullptr;
    for (Camera* c : cams) {
        if (c->node().scene() != scene) continue;
        const float area = c->rectWidth * c->rectHeight;
        if (!best || area > best->rectWidth * best->rectHeight + 1e-4f ||
            (std::abs(area - best->rectWidth * best->rectHeight) <= 1e-4f && c->depth < best->depth))
            best = c;
    }
    return best;
}

}  // namespace

int WorldLook::levelTimeOfDay(int levelId) {
    // Most levels by day; every fourth of five at dusk and every fifth at night.
    const int k = ((levelId - 501) % 5 + 5) % 5;
    return k == 3 ? Dusk : k == 4 ? Night : Day;
}

int WorldLook::levelWeather(int levelId) {
    const int k = ((levelId - 501) % 6 + 6) % 6;
    return k == 2 ? Rain : Clear;
}

int WorldLook::deviceQuality(int screenWidth, int screenHeight) {
    // A phone-sized picture starts at medium; the frame times may step it down further.
    const long pixels = static_cast<long>(std::max(screenWidth, 0)) * std::max(screenHeight, 0);
    return pixels > 0 && pixels < 1280L * 720L * 3 / 4 ? Medium : High;
}

void WorldLook::awake() { instance = this; }

void WorldLook::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void WorldLook::start() {
    PrefStore& prefs = engine().prefs();
    const int levelId = prefs.getInt(keys::LevelID, 0);
    const int storedQuality = prefs.getInt(keys::Quality, -1);
    deviceChoosesQuality_ = storedQuality < Low || storedQuality > High;
    const glm::ivec2 screen = engine().device().screenSize();
    quality = deviceChoosesQuality_ ? deviceQuality(screen.x, screen.y) : storedQuality;
    const int tod = prefs.getInt(keys::TimeOfDay, 0), w = prefs.getInt(keys::Weather, 0);
    timeOfDay = tod >= Day && tod <= Night ? tod : levelTimeOfDay(levelId);
    weather = w == Clear || w == Rain ? w : levelWeather(levelId);

    const Light3& l = timeOfDay == Night ? kNight : timeOfDay == Dusk ? kDusk : kDay;
    const bool rain = weather == Rain;
    RenderSettings& rs = RenderSettings::of(*scene());
    rs.sunDirection = glm::normalize(l.sun);
    rs.sunColor = rain ? scaled(l.sunColour, 0.35f) : l.sunColour;
    rs.sky = true;
    const Color overcast = scaled(Color{0.52f, 0.55f, 0.6f, 1}, timeOfDay == Night  ? 0.16f
                                                                : timeOfDay == Dusk ? 0.6f
                                                                                    : 1.0f);
    rs.skyZenith = rain ? mixed(l.zenith, overcast, 0.85f) : l.zenith;
    rs.skyHorizon = rain ? mixed(l.horizon, scaled(overcast, 1.15f), 0.8f) : l.horizon;
    rs.skyGround = l.ground;
    rs.cloudColor = rain ? scaled(overcast, 1.05f) : l.clouds;
    rs.cloudCover = rain ? 0.97f : timeOfDay == Night ? 0.25f : 0.42f;
    rs.stars = rain ? 0.0f : l.stars;
    rs.windSpeed = rain ? 9.0f : 3.0f;
    rs.fogColor = rs.skyHorizon;  // the distance melts into the sky
    if (rain) {
        rs.fogStartDistance = std::min(rs.fogStartDistance, 30.0f);
        rs.fogEndDistance = std::min(rs.fogEndDistance, 260.0f);
    }
    // The colour effect's "off" whitens the ambient light: that stays its meaning.
    if (prefs.getInt(keys::ColorFX, 0) != 1) {
        const float dim = rain ? 0.82f : 1.0f;
        rs.ambientMode = "Trilight";
        rs.ambientSkyColor = scaled(l.ambientSky, dim);
        rs.ambientEquatorColor = scaled(l.ambientEquator, dim);
        rs.ambientGroundColor = scaled(l.ambientGround, dim);
    }
    applyQuality();

    const bool evening = timeOfDay != Day;
    if (RoadNetwork* roads = RoadNetwork::find()) {
        roads->setEvening(evening, timeOfDay == Night ? 1.0f : evening ? 0.6f : 0.0f);
        roads->setWet(rain ? 0.6f : 0.0f);
    }
    if (evening) addHeadlights();
    texturedGround();
    if (rain && quality > Low) {
        if (Camera* cam = mainCamera(engine(), scene())) {
            SceneNode* n = scene()->createNode("Rain");
            auto* drops = n->addComponent<RainDrops>();
            drops->target = &cam->node();
            drops->drops = quality == High ? 500 : 250;
        }
    }
}

void WorldLook::applyQuality() {
    RenderSettings& rs = RenderSettings::of(*scene());
    // Shadows by a sun that casts them: not by night nor under rain clouds, nor on low.
    shadows = quality > Low && timeOfDay != Night && weather != Rain;
    rs.shadows = shadows;
    rs.shadowResolution = quality == High ? 1024 : 768;
    rs.shadowDistance = quality == High ? 45.0f : 32.0f;
    rs.softShadows = quality == High;
    rs.shadowStrength = timeOfDay == Dusk ? 0.7f : 0.8f;
    // Each lamp costs every pixel it may light: the headlights first, then the nearest lamps.
    rs.maxLights = quality == High ? 3 : quality == Medium ? 2 : 1;
    if (quality == Low) rs.cloudCover = std::min(rs.cloudCover, weather == Rain ? 0.97f : 0.3f);
}

void WorldLook::addHeadlights() {
    std::vector<VehicleController*> vehicles;
    engine().liveComponents(vehicles);
    for (VehicleController* v : vehicles) {
        if (v->aiDriven || v->node().scene() != scene()) continue;
        // At the front of the vehicle's drawn parts, a little above the bumper.
        float front = 2.0f, top = 1.0f;
        std::vector<MeshFilter*> filters;
        v->node().getComponentsInChildren<MeshFilter>(filters);
        const Mat4 toVehicle = glm::inverse(v->node().localToWorld());
        for (MeshFilter* f : filters) {
            if (!f->mesh) continue;
            const Bounds b = f->mesh->bounds().transformed(toVehicle * f->node().localToWorld());
            front = std::max(front, b.max().z);
            top = std::max(top, b.max().y);
        }
        SceneNode* lamp = v->node().createChild("Headlights");
        lamp->setLocalPosition(Vec3(0, std::min(top * 0.35f, 1.2f), front + 0.2f));
        lamp->setLocalEulerAngles(Vec3(8, 0, 0));  // dipped
        auto* light = lamp->addComponent<Light>();
        light->color = {1.0f, 0.95f, 0.85f, 1};
        light->intensity = timeOfDay == Night ? 2.6f : 1.6f;
        light->range = 38;
        light->spotAngle = 62;
        light->priority = 10;
    }
}

void WorldLook::texturedGround() {
    SceneNode* g = ground.get();
    if (!g) return;
    auto* filter = g->getComponent<MeshFilter>();
    auto* r = g->getComponent<MeshRenderer>();
    if (!filter || !r || !r->material) return;
    // The box's top as a grid of 20 m cells whose corners vary the grass (fields, dry patches,
    // darker hollows): the far ground has its own look at no cost per pixel.
    const Vec3 scale = g->localScale();
    const int across = std::clamp(static_cast<int>(scale.x / 20.0f), 1, 200),
              down = std::clamp(static_cast<int>(scale.z / 20.0f), 1, 200);
    std::vector<Vec3> v;
    std::vector<Color> colours;
    std::vector<std::uint32_t> idx;
    const Vec3 origin = g->position();
    for (int z = 0; z <= down; ++z)
        for (int x = 0; x <= across; ++x) {
            const Vec3 p(-0.5f + static_cast<float>(x) / static_cast<float>(across), 0.5f,
                         -0.5f + static_cast<float>(z) / static_cast<float>(down));
            v.push_back(p);
            const float wx = origin.x + p.x * scale.x, wz = origin.z + p.z * scale.z;
            const float fields = procedural::fbm(wx / 160.0f, wz / 160.0f, 64, 3, 11),
                        dry = procedural::fbm(wx / 90.0f, wz / 90.0f, 64, 2, 12);
            const float f = 0.78f + 0.4f * fields;
            const float d = std::clamp((dry - 0.55f) * 3.0f, 0.0f, 1.0f);
            colours.push_back({f * (1 + 0.3f * d), f * (1 + 0.06f * d), f * (1 - 0.25f * d), 1});
        }
    for (int z = 0; z < down; ++z)
        for (int x = 0; x < across; ++x) {
            const auto a = static_cast<std::uint32_t>(z * (across + 1) + x),
                       b = a + static_cast<std::uint32_t>(across + 1);
            idx.insert(idx.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    auto mesh = std::make_shared<Mesh>("GroundCover");
    mesh->setVertices(std::move(v));
    mesh->setTriangles(std::move(idx));
    mesh->recalculateNormals();
    mesh->setColors(std::move(colours));
    filter->mesh = std::move(mesh);
    auto material = std::make_shared<Material>(*r->material);
    material->castShadows = false;
    r->material = std::move(material);
}

void WorldLook::update() {
    if (!deviceChoosesQuality_ || quality == Low) return;
    const float dt = engine().time.unscaledDeltaTime;
    sinceStart_ += dt;
    if (sinceStart_ < 1.5f) return;  // loading and warm-up
    measured_ += dt;
    ++measuredFrames_;
    if (measured_ < 2.0f) return;
    // Slower than 40 frames a second over two seconds: one step down, then measure again.
    if (measured_ / static_cast<float>(measuredFrames_) > 1.0f / 40.0f) {
        --quality;
        applyQuality();
    }
    measured_ = 0;
    measuredFrames_ = 0;
}

RV_REFLECT(WorldLook) {
    c.field("ground", &WorldLook::ground);
    c.field("quality", &WorldLook::quality);
    c.field("timeOfDay", &WorldLook::timeOfDay);
    c.field("weather", &WorldLook::weather);
    c.field("shadows", &WorldLook::shadows);
}

}  // namespace rv::game
