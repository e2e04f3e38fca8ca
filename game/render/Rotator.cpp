/*
 * Adds a small turn to the local rotation on each update, multiplied on the right so the axis is
 * the node's own.
 */
#include "game/render/Rotator.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneNode.h"

namespace rv::game {

void Rotator::update() {
    const float degrees = kDegreesPerSecond * rv::engine().time.smoothDeltaTime;
    node().setLocalRotation(node().localRotation() * glm::angleAxis(glm::radians(degrees), rv::Vec3(0, 0, 1)));
}

RV_REFLECT(Rotator) {}

} // namespace rv::game
