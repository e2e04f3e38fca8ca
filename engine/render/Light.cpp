#include "engine/render/Light.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"

namespace rv {

const int Light::kLiveKind = Engine::newLiveKind();

RV_REFLECT(Light) {
    c.field("color", &Light::color);
    c.field("intensity", &Light::intensity);
    c.field("range", &Light::range);
    c.field("spotAngle", &Light::spotAngle);
    c.field("priority", &Light::priority);
}

}  // namespace rv
