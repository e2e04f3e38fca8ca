// The batch is lit like the objects it stands for.
#include "common.glsl"

in vec2 v_uv;
in vec3 v_light;  // the lit colour under RV_GRADE_PER_VERTEX
in vec3 v_eye;
out vec4 fragColor;

void main() {
#ifdef RV_SHADOW_PASS
    fragColor = vec4(1.0);
    return;
#endif
    vec4 albedo = rvAlbedo(v_uv);
#ifdef ALPHA_TEST
    if (albedo.a < rv_Cutoff) discard;
#endif
#if defined(RV_GRADE_PER_VERTEX)
    vec3 colour = v_light;
#elif defined(UNLIT)
    vec3 colour = albedo.rgb;
#else
    vec3 colour = albedo.rgb * v_light;
#endif
    fragColor = rvOutput(colour, albedo.a, v_eye);
}
