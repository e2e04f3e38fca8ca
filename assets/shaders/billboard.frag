// Cut out; unlit, or under the keyword LIT lit as a whole by the sky and the sun (a billboard
// is a flat picture of a tree or a bush, with no faces of its own), so it darkens at dusk.
#include "common.glsl"

in vec2 v_uv;
in vec3 v_eye;
in vec3 v_light;
out vec4 fragColor;

void main() {
    vec4 albedo = rvAlbedo(v_uv);
    if (albedo.a < rv_Cutoff) discard;
#ifdef RV_SHADOW_PASS
    fragColor = vec4(1.0);
    return;
#endif
#ifdef LIT
    albedo.rgb *= v_light;
#endif
#ifdef RV_GRADE_PER_VERTEX
    vec3 colour = rvGrade(albedo.rgb);
#else
    vec3 colour = albedo.rgb;
#endif
    fragColor = rvOutput(colour, albedo.a, v_eye);
}
