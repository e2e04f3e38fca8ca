/*
 * Draws one frame for the cameras of the loaded scenes. A frame first fixes the views, environment
 * and colour grade, then culls each renderer's world bounds against each camera and reports the
 * changes in visibility. Around the camera with the largest viewport it gathers lamps and draws
 * the shadow map, and after a change of active scene it also warms the backend up. Last come the
 * draw lists, camera by camera, and the overlay. Behaviours are notified in between, so renderers,
 * filters and cameras are held as references and looked up again before drawing. The item and
 * matrix lists are members refilled for each use, and are valid only for the backend call that
 * follows.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorGrading.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/ProceduralTexture.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Terrain.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <tuple>
#include <typeinfo>

namespace rv {

namespace {
// The initializer runs for its side effect: it registers the factory before anything here is
// called, and the flag itself is not read.
[[maybe_unused]] const bool registered = registerSystemFactory(
    {Renderer::kOrder, [](Engine& e) { return std::unique_ptr<EngineSystem>(new Renderer(e)); }});

// One renderer's culling result, kept for the whole frame. The references are checked again at
// each later use, because notifications run between culling and drawing; `world` is meaningful
// only while `drawable` is true.
struct Candidate {
    Ref<MeshRenderer> renderer;
    Ref<MeshFilter> filter;  // found once for culling and drawing
    Bounds world;
    bool drawable = false;
    float maxDistance = -1;  // terrain trees and details: drawn only this near a camera
    std::vector<ObjectId> cameras;
};

// Unknown names, the empty one included, fall back to ExponentialSquared, so a misspelt mode in a
// scene file still gives fog.
FogMode fogModeOf(const std::string& name) {
    if (name == "Linear") return FogMode::Linear;
    if (name == "Exponential") return FogMode::Exponential;
    return FogMode::ExponentialSquared;
}

// A node's mesh filter: its class id is compared first, which is cheaper than a cast.
MeshFilter* meshFilterOf(const SceneNode& node) {
    for (auto& c : node.components()) {
        const Component& component = *c;
        // typeid matches the exact class only, which makes the static_cast right; a class derived
        // from MeshFilter is left to the getComponent call below.
        if (typeid(component) == typeid(MeshFilter)) return static_cast<MeshFilter*>(c.get());
    }
    return node.getComponent<MeshFilter>();
}

// A fixed share per object: the same details stay drawn from frame to frame.
float stableFraction(ObjectId id) {
    // The multiplication spreads neighbouring indices and the shift folds the high bits into the
    // low 16 that are kept. The result lies in [0, 1), so a density of 1 keeps every object and a
    // density of 0 keeps none.
    std::uint32_t h = id.index * 2654435761u;
    h ^= h >> 16;
    return float(h & 0xFFFF) / 65536.0f;
}
} // namespace

// The parent nodes of the terrains' trees and details, gathered anew each frame, so that culling
// can tell from a renderer's ancestors whether a distance limit or a density share applies to it.
struct Renderer::TerrainRoots {
    struct Root {
        const SceneNode* node;
        float distance;
        float density;  // < 0: trees (no share)
    };
    std::vector<Root> roots;

    void collect(Engine& engine, std::vector<Terrain*>& terrains) {
        engine.liveComponents(terrains);
        for (Terrain* t : terrains) {
            if (!engine.scenes().isLoaded(t->node().scene())) continue;
            if (SceneNode* trees = t->treeRoot.get()) roots.push_back({trees, t->effectiveTreeDistance(), -1});
            if (SceneNode* details = t->detailRoot.get())
                roots.push_back({details, t->detailObjectDistance, t->effectiveDetailDensity()});
        }
    }
    // The distance limit of a renderer's node, -1 when none; false when its share is left out.
    bool limit(const SceneNode& node, ObjectId id, float& maxDistance) const {
        // Without terrains this answers at once and spares each renderer the climb through its
        // ancestors. The climb starts at the parent, so a component on the tree or detail root
        // itself is not limited.
        if (roots.empty()) return true;
        for (const SceneNode* n = node.parent(); n; n = n->parent())
            for (auto& r : roots)
                if (r.node == n) {
                    // A negative limit would read as "no limit" in the culling, so it is raised to
                    // 0 here.
                    maxDistance = std::max(0.0f, r.distance);
                    // With a density of 0.5 a detail whose fixed share is 0.3 is drawn and one
                    // with 0.7 is left out; trees, marked by -1, skip the test.
                    return r.density < 0 || stableFraction(id) < r.density;
                }
        return true;
    }
};

// Starts with the null backend, so `backend_` can be used without a check before a real one is
// set.
Renderer::Renderer(Engine& engine) : engine_(engine), backend_(std::make_unique<NullRenderBackend>()) {}
Renderer::~Renderer() = default;

void Renderer::setBackend(std::unique_ptr<RenderBackend> backend) {
    // Passing nullptr goes back to the null backend, which keeps `backend_` non-null for the rest
    // of the class.
    backend_ = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

// Builds this frame's environment and colour effect. Both start again from the host's
// `environment` and `colorEffect`, so values taken from one scene do not linger once another
// without settings becomes active.
void Renderer::refreshFromScene(const std::vector<Camera*>& cameras) {
    frameEnvironment_ = environment;
    if (const RenderSettings* rs = RenderSettings::active()) {
        Environment& env = frameEnvironment_;
        env.fog = rs->fog;
        env.fogColor = rs->fogColor;
        env.fogMode = fogModeOf(rs->fogMode);
        env.fogDensity = rs->fogDensity;
        env.fogStart = rs->fogStartDistance;
        env.fogEnd = rs->fogEndDistance;
        // Any mode other than "Flat" uses the three separate colours, so an unknown name behaves
        // like "Skybox".
        if (rs->ambientMode == "Flat") {
            env.ambientSky = env.ambientEquator = env.ambientGround = rs->ambientLight;
        } else {
            env.ambientSky = rs->ambientSkyColor;
            env.ambientEquator = rs->ambientEquatorColor;
            env.ambientGround = rs->ambientGroundColor;
        }
        env.ambientIntensity = rs->ambientIntensity;
        // Normalizing a zero vector would give NaN in the lighting and in the shadow view; a
        // direction that short leaves the one from `environment` in place.
        if (glm::length(rs->sunDirection) > 1e-6f) env.sunDirection = glm::normalize(rs->sunDirection);
        env.sunColor = rs->sunColor;
        SkyLook& sky = env.sky;
        sky.enabled = rs->sky;
        sky.zenith = rs->skyZenith;
        sky.horizon = rs->skyHorizon;
        sky.ground = rs->skyGround;
        sky.clouds = rs->cloudColor;
        sky.cloudCover = rs->cloudCover;
        sky.stars = rs->stars;
        // The drift is summed from frame to frame, so a change of wind speed alters the pace
        // without making the clouds jump. At 3 metres a second it wraps after about 1667 seconds.
        cloudDrift_ += rs->windSpeed * engine_.time.unscaledDeltaTime;
        if (cloudDrift_ > 5000.0f) cloudDrift_ -= 5000.0f;  // the noise's period in drift metres
        sky.drift = cloudDrift_;
        ShadowLook& sh = env.shadows;
        sh.enabled = rs->shadows;
        sh.resolution = rs->shadowResolution;
        sh.distance = rs->shadowDistance;
        sh.soft = rs->softShadows;
        sh.strength = rs->shadowStrength;
    }
    if (frameEnvironment_.sky.enabled) {
        if (!skyNoise_)
            skyNoise_ = procedural::cached(
                "sky", [](std::uint32_t seed) { return procedural::skyNoise(256, seed); }, 7);
        // The environment carries a bare pointer; `skyNoise_` owns the texture and keeps it alive
        // after the cache's weak entry alone would have let it go.
        frameEnvironment_.sky.noise = skyNoise_.get();
    }

    // The colour step follows the first camera with an applied grading: its own, or else a
    // scene-wide one (on a node without a camera) of its scene.
    frameColorEffect_ = colorEffect;
    // (Only enabled scene-wide gradings are listed; a switched-off one leaves the fallback.)
    std::vector<ColorGrading*> sceneWide;
    engine_.liveComponents(sceneWide);
    std::erase_if(sceneWide, [&](ColorGrading* g) {
        return g->node().getComponent<Camera>() || !engine_.scenes().isLoaded(g->node().scene());
    });
    bool graded = false;
    for (Camera* c : cameras) {
        ColorGrading* g = c->node().getComponent<ColorGrading>();
        for (std::size_t i = 0; !g && i < sceneWide.size(); ++i)
            if (sceneWide[i]->node().scene() == c->node().scene()) g = sceneWide[i];
        if (!g) continue;
        graded = true;
        // A grading that is present but not applied passes the choice on to the next camera. It
        // still counts as `graded`, so if no camera finds an applied one the effect is turned off
        // rather than left at the host's `colorEffect`.
        if (!g->applied()) continue;
        frameColorEffect_ = {true, g->saturation, g->contrast, g->exposure, g->tint};
        return;
    }
    if (graded) frameColorEffect_.enabled = false;  // the scenes' gradings are all switched off
}

// The order matters: views before culling, culling before notifications, lamps and shadows before
// the cameras draw, and the overlay last. With no cameras the frame still begins, draws its
// overlay and ends.
void Renderer::renderFrame() {
    stats_ = {};
    backend_->setVSync(engine_.time.vSyncCount);
    backend_->beginFrame();  // first: a window's size decides the cameras' aspect

    // Components on nodes of scenes the engine has not loaded (a host's own overlay) are not drawn.
    const SceneManager& scenes = engine_.scenes();
    auto drawn = [&](const Component* c) { return scenes.isLoaded(c->node().scene()); };
    std::vector<Camera*> cameras;
    engine_.liveComponents(cameras);
    std::erase_if(cameras, [&](Camera* c) { return !drawn(c); });
    // Lower depths draw first, so higher ones land on top; the stable sort keeps cameras of equal
    // depth in their listed order from frame to frame.
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    stats_.cameras = cameras.size();

    const int targetW = backend_->width(), targetH = backend_->height();
    std::vector<CameraView> views(cameras.size());
    std::vector<Ref<Camera>> cameraRefs;
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        Camera& c = *cameras[i];
        CameraView& v = views[i];
        v.view = c.viewMatrix();
        v.projection = c.projectionMatrix(c.aspectFor(targetW, targetH));
        v.position = c.node().position();
        v.x = static_cast<int>(std::clamp(c.rectX, 0.0f, 1.0f) * targetW);
        v.y = static_cast<int>(std::clamp(c.rectY, 0.0f, 1.0f) * targetH);
        // At least one pixel, so that an empty rectangle or a tiny target does not give a viewport
        // of zero size. A width of 0.25 on a 1280 pixel target gives 320.
        v.width = std::max(1, static_cast<int>(std::clamp(c.rectWidth, 0.0f, 1.0f) * targetW));
        v.height = std::max(1, static_cast<int>(std::clamp(c.rectHeight, 0.0f, 1.0f) * targetH));
        v.clear = c.clearFlags;
        v.background = c.backgroundColor;
        cameraRefs.emplace_back(&c);
    }

    refreshFromScene(cameras);
    // A disabled effect is sent as a default one rather than skipped, so the backend does not go
    // on using the grade of an earlier frame.
    backend_->setColorEffect(frameColorEffect_.enabled ? frameColorEffect_ : ColorEffect{});

    TerrainRoots terrain;
    terrain.collect(engine_, terrains_);

    // Culling: which cameras see each renderer.
    std::vector<Candidate> candidates;
    std::vector<std::vector<std::size_t>> seenBy(cameras.size());
    engine_.liveComponents(liveRenderers_);
    for (MeshRenderer* r : liveRenderers_) {
        if (!drawn(r)) continue;
        Candidate cand;
        cand.renderer = r;
        auto* filter = meshFilterOf(r->node());
        cand.filter = filter;
        // A renderer that fails these tests still becomes a candidate: its empty camera list is
        // what later tells it that nobody sees it any more. The default material is required even
        // if every sub-mesh has its own.
        if (filter && filter->mesh && filter->mesh->vertexCount() > 0 && r->material &&
            terrain.limit(r->node(), r->objectId(), cand.maxDistance)) {
            cand.drawable = true;
            cand.world = filter->mesh->bounds().transformed(r->node().localToWorld());
        }
        candidates.push_back(std::move(cand));
    }
    for (std::size_t ci = 0; ci < cameras.size(); ++ci) {
        const Frustum frustum(views[ci].projection * views[ci].view);
        const ObjectId camId = cameras[ci]->objectId();
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            Candidate& cand = candidates[k];
            if (!cand.drawable || !frustum.intersects(cand.world)) continue;
            // Measured from the camera to the centre of the bounds, so a large tree vanishes as a
            // whole when its centre passes the limit.
            if (cand.maxDistance >= 0 && glm::distance(views[ci].position, cand.world.center) > cand.maxDistance)
                continue;
            cand.cameras.push_back(camId);
            seenBy[ci].push_back(k);
        }
    }
    for (auto& cand : candidates) {
        if (cand.drawable) ++stats_.renderers;
        if (!cand.cameras.empty()) ++stats_.visibleRenderers;
        MeshRenderer* r = cand.renderer.get();
        // Culling is complete for all cameras before the first notification goes out. The list is
        // moved away here, so the visibility count above has to come first, and later steps use
        // `seenBy` instead.
        if (r && r->isActiveAndEnabled()) r->updateVisibility(std::move(cand.cameras));
    }

    // The camera that fills most of the target leads: the shadows and the lamps are around it.
    std::size_t lead = 0;
    // Only a strictly larger viewport takes over, so among equals the first in depth order leads.
    // A 1280 x 720 view stays ahead of a 320 x 180 inset drawn over it.
    for (std::size_t ci = 1; ci < views.size(); ++ci)
        if (views[ci].width * views[ci].height > views[lead].width * views[lead].height) lead = ci;
    if (!cameras.empty()) {
        collectLights(views[lead].position);
        if (frameEnvironment_.shadows.enabled) drawShadowMap(*cameras[lead], views[lead], candidates);
        // A newly active scene: everything it can draw is prepared now, out of sight, rather
        // than piece by piece in the frames where each first comes into view.
        if (const Scene* active = engine_.scenes().activeScene(); active != warmedScene_) {
            // Noted only when there is a camera, so a scene that becomes active without one is
            // warmed up in the first frame that has one.
            warmedScene_ = active;
            warmUp(views[lead], candidates);
        }
    }

    for (std::size_t ci = 0; ci < cameras.size(); ++ci) {
        if (!cameraRefs[ci]) continue;
        // This camera's notifications all go out before its list is built, so a material or
        // transform changed in one of them already shows in this draw. The view matrices were
        // taken earlier and do not follow such a change.
        for (std::size_t k : seenBy[ci])
            if (MeshRenderer* r = candidates[k].renderer.get(); r && r->isActiveAndEnabled()) r->notifyWillRender();

        // Draw list; renderers sharing an instancing material and a mesh become one draw.
        models_.clear();
        items_.clear();
        using Key = std::tuple<const Mesh*, std::size_t, const Material*>;
        std::map<Key, std::vector<Mat4>> instanced;
        // The map is ordered by address, which differs between runs; this list keeps the groups in
        // the order they were first met.
        std::vector<Key> instancedOrder;
        for (std::size_t k : seenBy[ci]) {
            MeshRenderer* r = candidates[k].renderer.get();
            if (!r || !r->isActiveAndEnabled() || !r->material) continue;
            auto* filter = candidates[k].filter.get();
            if (!filter || !filter->mesh) continue;
            const Mesh* mesh = filter->mesh.get();
            const Mat4 model = r->node().localToWorld();
            for (std::size_t s = 0; s < mesh->subMeshCount(); ++s) {
                if (mesh->triangles(s).empty()) continue;
                // Not null here: the default material was checked above, and materialFor falls
                // back to it.
                const Material* mat = r->materialFor(s);
                stats_.triangles += mesh->triangles(s).size() / 3;
                if (mat->enableInstancing) {
                    Key key{mesh, s, mat};
                    auto [it, fresh] = instanced.try_emplace(key);
                    if (fresh) instancedOrder.push_back(key);
                    it->second.push_back(model);
                    continue;
                }
                // The index is taken before the matrix is pushed, so it points at the entry added
                // on the next line.
                items_.push_back({mesh, s, mat, models_.size(), 1});
                models_.push_back(model);
            }
        }
        for (auto& key : instancedOrder) {
            auto& list = instanced[key];
            // After two plain draws, three crates sharing a mesh and an instancing material become
            // one item with firstModel 2 and modelCount 3, and their matrices follow as entries 2
            // to 4.
            items_.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), models_.size(), list.size()});
            models_.insert(models_.end(), list.begin(), list.end());
        }
        // Shared meshes and materials are alive for the call: the renderers hold them.
        stats_.drawCalls += backend_->drawCamera(views[ci], frameEnvironment_, items_, models_);
    }
    quads_.clear();
    if (overlay_) overlay_(quads_);
    stats_.drawCalls += backend_->drawOverlay(quads_);
    backend_->endFrame();
}

// Hands the backend every drawable candidate, with no frustum or distance test, so objects far
// away or behind the camera are prepared too. It reuses the shadow lists, which is possible
// because the shadow map has been handed over by then.
template <class Candidates> void Renderer::warmUp(const CameraView& view, const Candidates& candidates) {
    shadowModels_.clear();
    shadowItems_.clear();
    for (const auto& cand : candidates) {
        MeshRenderer* r = cand.renderer.get();
        auto* filter = cand.filter.get();
        if (!cand.drawable || !r || !filter || !filter->mesh) continue;
        const Mesh* mesh = filter->mesh.get();
        for (std::size_t s = 0; s < mesh->subMeshCount(); ++s) {
            const Material* mat = r->materialFor(s);
            if (!mat || mesh->triangles(s).empty()) continue;
            shadowItems_.push_back({mesh, s, mat, shadowModels_.size(), 1});
            shadowModels_.push_back(r->node().localToWorld());
        }
    }
    backend_->warmUp(view, frameEnvironment_, shadowItems_, shadowModels_);
}

void Renderer::collectLights(const Vec3& around) {
    std::vector<Light*> lights;
    engine_.liveComponents(lights);
    struct Near {
        const Light* light;
        float distance;
    };
    std::vector<Near> near;
    for (Light* l : lights) {
        if (!engine_.scenes().isLoaded(l->node().scene()) || l->intensity <= 0) continue;
        const float d = glm::distance(l->node().position(), around);
        // Drops lamps too far off to matter: one with a range of 10 is kept while it is less than
        // 50 from the viewpoint.
        if (d < l->range + 40.0f) near.push_back({l, d});
    }
    // Priority decides before distance, so a far lamp of high priority takes a place from a nearer
    // one of lower priority.
    std::sort(near.begin(), near.end(), [](const Near& a, const Near& b) {
        return a.light->priority != b.light->priority ? a.light->priority > b.light->priority : a.distance < b.distance;
    });
    auto& out = frameEnvironment_.lights;
    out.clear();
    const RenderSettings* rs = RenderSettings::active();
    // Clamped while still signed: a negative setting becomes 0 lamps instead of a huge unsigned
    // count, and 6 becomes 4.
    const std::size_t most = rs ? static_cast<std::size_t>(std::clamp(rs->maxLights, 0, 4)) : Environment::kMaxLights;
    for (std::size_t i = 0; i < near.size() && i < most; ++i) {
        const Light& l = *near[i].light;
        const Color c{l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity, 1};
        out.push_back({l.node().position(), l.node().forward(), c, l.range, l.spotAngle});
    }
}

// Fits an orthographic box along the sunlight around the leading camera's surroundings and hands
// the backend the casters inside it. The box is culled on its own, not through `seenBy`, so an
// object outside the picture can still throw its shadow into it.
template <class Candidates>
void Renderer::drawShadowMap(const Camera& camera, const CameraView& view, const Candidates& candidates) {
    const ShadowLook& look = frameEnvironment_.shadows;
    const float reach = std::max(look.distance, 1.0f);
    // Around a point ahead of the camera (what is behind it is little seen), in the sun's own
    // axes, moved only in whole texels so the shadows' edges keep still as the camera moves.
    const Vec3 centre = view.position + camera.node().forward() * (reach * 0.35f);
    const Vec3 dir = frameEnvironment_.sunDirection;
    // lookAt needs an up vector that is not parallel to the view direction; with the sun almost
    // overhead the y axis would be, so z is used.
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 sunView = glm::lookAt(Vec3(0.0f), dir, up);
    Vec3 c = Vec3(sunView * Vec4(centre, 1));
    const int size = std::clamp(look.resolution, 64, 4096);
    // The box is 2 * reach wide: a distance of 45 at 1024 texels gives 90 / 1024, about 0.088
    // metres a texel, and the centre moves in steps of that size.
    const float texel = 2 * reach / static_cast<float>(size);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    const float depth = 250;  // metres along the sunlight on either side (hills, cranes)
    ShadowView sv;
    sv.view = sunView;
    // The sun's view looks along its negative z, hence the minus signs: a centre at z = -30 gives
    // planes at -220 and 280. A negative near plane is fine in an orthographic projection and
    // takes in casters on the sun's side.
    sv.projection = glm::ortho(c.x - reach, c.x + reach, c.y - reach, c.y + reach, -c.z - depth, -c.z + depth);
    sv.resolution = size;
    sv.distance = reach;
    const Frustum frustum(sv.projection * sv.view);
    shadowModels_.clear();
    shadowItems_.clear();
    for (const auto& cand : candidates) {
        if (!cand.drawable || !frustum.intersects(cand.world)) continue;
        MeshRenderer* r = cand.renderer.get();
        auto* filter = cand.filter.get();
        if (!r || !r->isActiveAndEnabled() || !filter || !filter->mesh) continue;
        const Mesh* mesh = filter->mesh.get();
        for (std::size_t s = 0; s < mesh->subMeshCount(); ++s) {
            const Material* mat = r->materialFor(s);
            // One mesh can cast in part: each sub-mesh is judged by its own material, and those
            // with the UNLIT keyword or with castShadows off are left out.
            if (!mat || !mat->castShadows || mesh->triangles(s).empty() || mat->isKeywordEnabled("UNLIT")) continue;
            shadowItems_.push_back({mesh, s, mat, shadowModels_.size(), 1});
            shadowModels_.push_back(r->node().localToWorld());
        }
    }
    backend_->drawShadows(sv, shadowItems_, shadowModels_);
}

std::optional<Image> Renderer::readPixels() { return backend_->readPixels(); }

// Writes the last finished frame as a PNG, so it belongs after renderFrame. On failure it returns
// false and, if `error` is given, puts the reason there.
bool Renderer::saveScreenshot(const std::filesystem::path& file, std::string* error) {
    auto image = readPixels();
    if (!image) {
        if (error) *error = std::string("the ") + backend_->name() + " backend has no pixels";
        return false;
    }
    auto png = encodePng(*image);
    // Opened only once there are pixels to write, so a backend without any leaves an existing file
    // as it was.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()))) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

} // namespace rv
