#include "engine/render/ColorGrading.h"

#include "engine/core/Reflection.h"

namespace rv {

RV_REFLECT(ColorGrading) {
    c.field("saturation", &ColorGrading::saturation);
    c.field("contrast", &ColorGrading::contrast);
    c.field("exposure", &ColorGrading::exposure);
    c.field("tint", &ColorGrading::tint);
}

} // namespace rv
