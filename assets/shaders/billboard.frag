// Unlit and cut out: billboards are flat pictures of trees and bushes.
#include "common.glsl"

in vec2 v_uv;
in vec3 v_eye;
out vec4 fragColor;

void main() {
    vec4 albedo = rvAlbedo(v_uv);
    if (albedo.a < rv_Cutoff) discard;
#ifdef RV_GRADE_PER_VERTEX
    vec3 colour = rvGrade(albedo.rgb);  // no vertex colour here: a billboard is one picture
#else
    vec3 colour = albedo.rgb;
#endif
    fragColor = rvOutput(colour, albedo.a, v_eye);
}
