// Merged billboards: the normal carries the billboard's pivot in world space and the position
// the corner's offset from it (already scaled and turned like the billboard). The offset is
// laid out in the camera's own axes, so every billboard faces the camera.
#include "common.glsl"

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 3) in vec2 a_uv;

out vec2 v_uv;
out vec3 v_eye;  // eye-space position: the fog distance is taken per pixel
out vec3 v_light;

void main() {
    vec4 eye = rv_View * vec4(a_normal, 1.0) + vec4(a_position.x, a_position.y, -a_position.z, 0.0);
    gl_Position = rv_Projection * eye;
    v_uv = a_uv;
    v_eye = eye.xyz;
    // The daylight's white comes out as the picture's own colour.
    v_light = min((0.5 * (rv_AmbientSky + rv_AmbientEquator) + 0.8 * rv_SunColor) * 1.15, vec3(1.2));
}
