#include "common.glsl"

in vec2 v_uv;
in vec4 v_light;  // the lit colour under RV_GRADE_PER_VERTEX
in vec3 v_eye;
#ifdef RV_SHADOWS
in vec3 v_sun;
in vec3 v_shadow;
#endif
#ifdef RV_GLOSS
in vec3 v_sheen;
#endif
#ifdef RV_LIGHTS
in vec3 v_world;
in vec3 v_normal;
#endif
out vec4 fragColor;

void main() {
#ifdef RV_SHADOW_PASS
#ifdef ALPHA_TEST
    if (rvAlbedo(v_uv).a < rv_Cutoff) discard;
#endif
    fragColor = vec4(1.0);
#else
    vec4 albedo = rvAlbedo(v_uv);
#ifdef SLOPE_BLEND
    // The second layer (soil on slopes) mixed in by the vertex alpha.
    albedo = mix(albedo, rv_Color * texture(rv_SecondTex, v_uv), v_light.a);
#endif
#ifdef ALPHA_TEST
    if (albedo.a < rv_Cutoff) discard;
#endif
#if defined(RV_GRADE_PER_VERTEX)
    vec3 colour = v_light.rgb;
#else
    vec3 light = v_light.rgb;
#ifdef RV_SHADOWS
    light -= v_sun * (1.0 - rvShadow(v_shadow, length(v_eye)));
#endif
#ifdef RV_LIGHTS
    light += rvLamps(v_world, normalize(v_normal));
#endif
    vec3 colour = albedo.rgb * light;
#ifdef RV_GLOSS
    colour += v_sheen;
#endif
#ifdef EMISSION_MASK
    colour += rv_Emissive * (1.0 - albedo.a);
    albedo.a = 1.0;
#else
    colour += rv_Emissive;
#endif
#endif
    fragColor = rvOutput(colour, albedo.a, v_eye);
#endif
}
