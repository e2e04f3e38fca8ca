/*
 * Fits this node's UiRect round a camera's viewport each frame and shows the rim only while the
 * camera's node is active. The viewport is in fractions of the window, so the window is first
 * measured in canvas units and the fractions are applied to that.
 */
#include "game/control/CameraFrame.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/device/Device.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiRect.h"

#include <algorithm>

namespace rv::game {

namespace {
// The canvas's design size; it is scaled uniformly to fit the window, centred.
constexpr float kDesignWidth = 1280, kDesignHeight = 720;
}  // namespace

void CameraFrame::lateUpdate() {
    SceneNode* camNode = cameraNode.get();
    Camera* cam = camNode ? camNode->getComponent<Camera>() : nullptr;
    bool on = cam && camNode->activeInHierarchy();
    if (SceneNode* r = rim.get(); r && r->activeSelf() != on) r->setActive(on);
    if (!on) return;
    glm::ivec2 screen = engine().device().screenSize();
    if (screen.x <= 0 || screen.y <= 0) return;
    // The smaller ratio is the canvas's scale. A 1600 by 720 window gives min(1.25, 1) = 1, so it
    // measures 1600 by 720 units and reaches 160 beyond the canvas on either side.
    float scale = std::min(static_cast<float>(screen.x) / kDesignWidth, static_cast<float>(screen.y) / kDesignHeight);
    // The window in canvas units, centred on the canvas.
    float w = static_cast<float>(screen.x) / scale, h = static_cast<float>(screen.y) / scale;
    auto* rect = node().getComponent<UiRect>();
    if (!rect) return;
    rect->size = Vec3(cam->rectWidth * w + 2 * margin, cam->rectHeight * h + 2 * margin, 0);
    // Offsets run from the window's centre: at that size, rectX 0.75 and rectWidth 0.2 put the
    // centre at (0.85 - 0.5) * 1600 = 560.
    node().setLocalPosition(
        {(cam->rectX + cam->rectWidth / 2 - 0.5f) * w, (cam->rectY + cam->rectHeight / 2 - 0.5f) * h, 0});
}

RV_REFLECT(CameraFrame) {
    c.field("cameraNode", &CameraFrame::cameraNode);
    c.field("rim", &CameraFrame::rim);
    c.field("margin", &CameraFrame::margin);
}

}  // namespace rv::game
