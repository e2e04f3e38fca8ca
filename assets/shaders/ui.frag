uniform sampler2D rv_MainTex;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() { fragColor = v_color * texture(rv_MainTex, v_uv); }
