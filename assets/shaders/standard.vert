// The world's shader: one object placed by its model matrix (or, instanced, by a per-instance
// matrix), lit by the ambient light and the sun unless UNLIT, its colour times the vertex
// colour (a part's tint and the occlusion baked in). RV_SHADOW_PASS draws only its depth,
// seen from the sun. Work is done per vertex wherever a face allows it: a software rasteriser
// pays for every value it interpolates and every step it takes per pixel.
#include "common.glsl"

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 3) in vec2 a_uv;
layout(location = 8) in vec4 a_color;
#ifdef INSTANCING_ON
layout(location = 4) in mat4 a_instanceModel;
#else
uniform mat4 rv_Model;
uniform mat3 rv_NormalMatrix;
#endif

out vec2 v_uv;
// Ambient and sun at this vertex times the vertex colour; under RV_GRADE_PER_VERTEX the lit
// colour, graded. Alpha: the vertex colour's (the slope blend's share of the second layer).
out vec4 v_light;
out vec3 v_eye;    // eye-space position: the fog distance is taken per pixel
#ifdef RV_SHADOWS
out vec3 v_sun;    // the sun's share of v_light (taken away in shadow)
out vec3 v_shadow;
#endif
#ifdef RV_GLOSS
out vec3 v_sheen;  // what the surface mirrors
#endif
#ifdef RV_LIGHTS
out vec3 v_world;
out vec3 v_normal;
#endif

void main() {
#ifdef INSTANCING_ON
    mat4 model = a_instanceModel;
#else
    mat4 model = rv_Model;
#endif
    vec4 world = model * vec4(a_position, 1.0);
    vec4 eye = rv_View * world;
    gl_Position = rv_Projection * eye;
    v_uv = a_uv;
#ifndef RV_SHADOW_PASS
#ifdef INSTANCING_ON
    mat3 normalMatrix = transpose(inverse(mat3(model)));
#else
    mat3 normalMatrix = rv_NormalMatrix;
#endif
    vec3 n = normalize(normalMatrix * a_normal);
#ifdef UNLIT
    vec3 light = vec3(1.0);
#else
    vec3 light = rvLight(n);
#endif
    light *= a_color.rgb;
#ifdef RV_GLOSS
    light *= 1.0 - 0.35 * rv_Gloss;  // wet: darker, and mirroring the sky
    v_sheen = rvSheen(world.xyz, n);
#endif
#ifdef RV_SHADOWS
#ifdef UNLIT
    v_sun = vec3(0.0);
#else
    v_sun = rvSunLight(n) * a_color.rgb;
#endif
    v_shadow = (rv_ShadowMatrix * world).xyz;
#endif
#ifdef RV_GRADE_PER_VERTEX
    v_light = vec4(rvGrade(rv_Color.rgb * light + rv_Emissive), a_color.a);
#else
    v_light = vec4(light, a_color.a);
#endif
    v_eye = eye.xyz;
#ifdef RV_LIGHTS
    v_world = world.xyz;
    v_normal = n;
#endif
#endif
}
