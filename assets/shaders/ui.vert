// Overlay quads given in pixels from the top-left corner.
uniform vec2 rv_TargetSize;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec2 ndc = vec2(a_position.x / rv_TargetSize.x * 2.0 - 1.0, 1.0 - a_position.y / rv_TargetSize.y * 2.0);
    gl_Position = vec4(ndc, 0.0, 1.0);
    v_uv = a_uv;
    v_color = a_color;
}
