/*
 * Exposes the grading values to reflection and computes the grade for a single colour on the CPU.
 * The order of steps matters and has to match the shader: saturation, exposure, contrast, tint.
 */
#include "engine/render/ColorGrading.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/render/RenderBackend.h"

#include <algorithm>
#include <cmath>

namespace rv {

const int ColorGrading::kLiveKind = Engine::newLiveKind();

RV_REFLECT(ColorGrading) {
    c.field("saturation", &ColorGrading::saturation);
    c.field("contrast", &ColorGrading::contrast);
    c.field("exposure", &ColorGrading::exposure);
    c.field("tint", &ColorGrading::tint);
}

// The same steps as rvGrade in the scene shaders (common.glsl).
Color ColorEffect::apply(const Color& in) const {
    if (!enabled) return in;
    Vec3 c = glm::clamp(Vec3(in.r, in.g, in.b), 0.0f, 1.0f);
    const float grey = glm::dot(c, Vec3(0.299f, 0.587f, 0.114f));
    c = glm::mix(Vec3(grey), c, saturation);
    // Contrast pivots on 0.5 after exposure: 0.25 at one stop becomes 0.5, which no contrast value
    // moves.
    c = (c * std::exp2(exposure) - 0.5f) * contrast + 0.5f;
    c = glm::clamp(c * Vec3(tint.r, tint.g, tint.b), 0.0f, 1.0f);
    return {c.x, c.y, c.z, 1.0f};
}

} // namespace rv
