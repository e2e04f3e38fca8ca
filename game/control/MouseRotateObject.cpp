#include "game/control/MouseRotateObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/device/Device.h"

namespace rv::game {

void MouseRotateObject::update() {
    if (dragging_) OnMouseDrag();
}

void MouseRotateObject::OnMouseDrag() {
    float a = engine().device().pointerAxisX();
    // The speed factor enters twice: with 50 this is about -43.6 degrees per axis unit per second.
    float angle = a * rotSpeed * -0.017453292f * rotSpeed * engine().time.deltaTime;
    if (angle == 0) return;
    SceneNode& n = node();
    n.setLocalRotation(n.localRotation() * glm::angleAxis(glm::radians(angle), Vec3(0, 1, 0)));
}

RV_REFLECT(MouseRotateObject) {
    c.field("rotSpeed", &MouseRotateObject::rotSpeed);
    c.op("OnMouseDrag", &MouseRotateObject::OnMouseDrag);
}

} // namespace rv::game
