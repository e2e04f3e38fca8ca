/*
 * Turns a camera's node pose and lens fields into the matrices and aspect ratio for drawing, and
 * finds the main camera among the engine's live ones. Field values are limited when used, not when
 * stored, so out-of-range scene data still gives a finite projection.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"

#include <algorithm>

namespace rv {

const int Camera::kLiveKind = Engine::newLiveKind();

Mat4 Camera::viewMatrix() const {
    const SceneNode& n = node();
    Mat4 eyeToWorld = glm::translate(Mat4(1.0f), n.position()) * glm::mat4_cast(n.rotation());
    // The node looks along +z but GL's eye looks along -z, so z is flipped after the inverse: a
    // point 5 units ahead ends at z = -5.
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(eyeToWorld);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    // Keeps far beyond near, since equal planes would divide by zero in the projection.
    const float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)), std::max(aspect, 1e-4f),
                            nearPlane, farPlane);
}

float Camera::aspectFor(int targetWidth, int targetHeight) const {
    // At least one pixel per side, so an empty rectangle cannot divide by zero.
    const float w = std::max(1.0f, rectWidth * float(targetWidth));
    const float h = std::max(1.0f, rectHeight * float(targetHeight));
    return w / h;
}

Camera* Camera::main() {
    if (!Engine::hasCurrent()) return nullptr;
    static thread_local std::vector<Camera*> live;
    engine().liveComponents(live);
    for (Camera* c : live)
        if (c->node().tag == "MainCamera" && engine().scenes().isLoaded(c->node().scene())) return c;
    return nullptr;
}

// Out-of-range numbers go to the nearest mode: 7 becomes Nothing, -1 becomes Color.
void Camera::setClearFlagsValue(int v) { clearFlags = static_cast<CameraClear>(std::clamp(v, 0, 2)); }

RV_REFLECT(Camera) {
    c.field("fieldOfView", &Camera::fieldOfView);
    c.field("nearClipPlane", &Camera::nearClipPlane);
    c.field("farClipPlane", &Camera::farClipPlane);
    c.field("backgroundColor", &Camera::backgroundColor);
    c.field("depth", &Camera::depth);
    c.field("rectX", &Camera::rectX);
    c.field("rectY", &Camera::rectY);
    c.field("rectWidth", &Camera::rectWidth);
    c.field("rectHeight", &Camera::rectHeight);
    c.property("clearFlags", &Camera::clearFlagsValue, &Camera::setClearFlagsValue);
}

} // namespace rv
