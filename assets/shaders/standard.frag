#include "common.glsl"

in vec2 v_uv;
in vec3 v_light;
in vec3 v_eye;
out vec4 fragColor;

void main() {
    vec4 albedo = rvAlbedo(v_uv);
#ifdef ALPHA_TEST
    if (albedo.a < rv_Cutoff) discard;
#endif
#ifdef UNLIT
    vec3 colour = albedo.rgb;
#else
    vec3 colour = albedo.rgb * v_light;
#endif
    fragColor = rvOutput(rvFog(colour, rvFogFactor(length(v_eye))), albedo.a);
}
