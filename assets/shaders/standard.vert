// The world's shader: one object placed by its model matrix (or, instanced, by a per-instance
// matrix), lit by the ambient light and the sun unless UNLIT.
#include "common.glsl"

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 3) in vec2 a_uv;
#ifdef INSTANCING_ON
layout(location = 4) in mat4 a_instanceModel;
#else
uniform mat4 rv_Model;
uniform mat3 rv_NormalMatrix;
#endif

out vec2 v_uv;
out vec3 v_light;  // ambient and sun at this vertex; under RV_GRADE_PER_VERTEX the lit colour, graded
out vec3 v_eye;    // eye-space position: the fog distance is taken per pixel

void main() {
#ifdef INSTANCING_ON
    mat4 model = a_instanceModel;
    mat3 normalMatrix = transpose(inverse(mat3(model)));
#else
    mat4 model = rv_Model;
    mat3 normalMatrix = rv_NormalMatrix;
#endif
    vec4 eye = rv_View * (model * vec4(a_position, 1.0));
    gl_Position = rv_Projection * eye;
#ifdef UNLIT
    vec3 light = vec3(1.0);
#else
    vec3 light = rvLight(normalize(normalMatrix * a_normal));
#endif
#ifdef RV_GRADE_PER_VERTEX
    v_light = rvGrade(rv_Color.rgb * light);
#else
    v_light = light;
#endif
    v_uv = a_uv;
    v_eye = eye.xyz;
}
