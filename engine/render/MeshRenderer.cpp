#include "engine/render/MeshRenderer.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneNode.h"

namespace rv {

const int MeshRenderer::kLiveKind = Engine::newLiveKind();

// A write through the returned reference reaches each renderer that shares the material.
Material& MeshRenderer::ensureMaterial() {
    if (!material) material = std::make_shared<Material>();
    return *material;
}

void MeshRenderer::setShaderName(std::string name) { ensureMaterial().shader = std::move(name); }
void MeshRenderer::setColor(Color c) { ensureMaterial().color = c; }
void MeshRenderer::setEmissive(Color c) { ensureMaterial().emissive = c; }
void MeshRenderer::setGloss(float g) { ensureMaterial().gloss = g; }

void MeshRenderer::setTexturePath(std::string path) {
    texturePath_ = std::move(path);
    if (texturePath_.empty()) {
        ensureMaterial().mainTexture.reset();
        return;
    }
    std::string error;
    auto tex = Texture::loadAsset(texturePath_, &error);
    // After a failed load the path is kept while the texture becomes null.
    if (!tex) log("MeshRenderer on " + node().path() + ": " + error);
    ensureMaterial().mainTexture = std::move(tex);
}

std::vector<std::string> MeshRenderer::keywords() const {
    return material ? material->shaderKeywords() : std::vector<std::string>{};
}
void MeshRenderer::setKeywords(std::vector<std::string> keywords) { ensureMaterial().setShaderKeywords(std::move(keywords)); }

// Reports invisibility only if a camera saw it before.
void MeshRenderer::onDisable() { updateVisibility({}); }

void MeshRenderer::updateVisibility(std::vector<ObjectId> cameras) {
    const bool was = !cameras_.empty();
    cameras_ = std::move(cameras);
    const bool now = !cameras_.empty();
    // cameras_ is already replaced, so isVisible() gives the new state inside a notification.
    // Going from one camera to two sends nothing.
    if (was != now) sendVisible(now);
}

void MeshRenderer::sendVisible(bool visible) {
    // Handles, not pointers: a notification may add or destroy components.
    std::vector<Ref<Behaviour>> targets;
    for (auto& c : node().components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) targets.emplace_back(b);
    for (auto& t : targets) {
        Behaviour* b = t.get();
        // Rechecked per target, since an earlier notification may have destroyed or disabled this
        // one.
        if (!b || !b->isActiveAndEnabled()) continue;
        if (visible) b->onBecameVisible();
        else b->onBecameInvisible();
    }
}

// Notifies on each call, without comparing against an earlier state as updateVisibility does.
void MeshRenderer::notifyWillRender() {
    std::vector<Ref<Behaviour>> targets;
    for (auto& c : node().components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) targets.emplace_back(b);
    for (auto& t : targets)
        if (Behaviour* b = t.get(); b && b->isActiveAndEnabled()) b->onWillRender();
}

RV_REFLECT(MeshRenderer) {
    c.property("shader", &MeshRenderer::shaderName, &MeshRenderer::setShaderName);
    c.property("color", &MeshRenderer::color, &MeshRenderer::setColor);
    c.property("emissive", &MeshRenderer::emissive, &MeshRenderer::setEmissive);
    c.property("gloss", &MeshRenderer::gloss, &MeshRenderer::setGloss);
    c.property("texture", &MeshRenderer::texturePath, &MeshRenderer::setTexturePath);
    c.property("keywords", &MeshRenderer::keywords, &MeshRenderer::setKeywords);
}

} // namespace rv
