// The sky behind everything: one triangle over the screen at the far plane; each pixel's
// direction into the world comes from the inverse of the camera's view and projection.
#include "common.glsl"

uniform mat4 rv_InverseViewProjection;

layout(location = 0) in vec2 a_position;
out vec3 v_dir;

void main() {
    gl_Position = vec4(a_position, 1.0, 1.0);
    vec4 far = rv_InverseViewProjection * vec4(a_position, 1.0, 1.0);
    v_dir = far.xyz / far.w - rv_CameraPos;
}
