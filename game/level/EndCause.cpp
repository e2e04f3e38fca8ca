/*
 * Gives the cause set on a node; without the component, or with an empty text, the caller's
 * fallback.
 */
#include "game/level/EndCause.h"

#include "engine/core/Reflection.h"

namespace rv::game {

std::string EndCause::of(const rv::SceneNode& node, const char* fallback) {
    const EndCause* c = node.getComponent<EndCause>();
    return c && !c->cause.empty() ? c->cause : std::string(fallback);
}

RV_REFLECT(EndCause) { c.field("cause", &EndCause::cause); }

}  // namespace rv::game
