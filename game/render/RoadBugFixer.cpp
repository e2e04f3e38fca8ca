/*
 * Swaps two road nodes once, on awake: one is deactivated, the other activated, and an unset
 * reference is skipped.
 */
#include "game/render/RoadBugFixer.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneNode.h"

namespace rv::game {

void RoadBugFixer::awake() {
    if (roadStandard) roadStandard->setActive(false);
    if (roadMali400) roadMali400->setActive(true);
}

RV_REFLECT(RoadBugFixer) {
    c.field("roadStandard", &RoadBugFixer::roadStandard);
    c.field("roadMali400", &RoadBugFixer::roadMali400);
}

} // namespace rv::game
