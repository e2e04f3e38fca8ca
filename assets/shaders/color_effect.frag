// The colour effect: exposure, saturation, contrast and a tint over the finished picture.
uniform sampler2D rv_MainTex;
uniform float rv_Saturation;
uniform float rv_Contrast;
uniform float rv_Exposure;  // stops
uniform vec4 rv_Tint;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    vec3 c = texture(rv_MainTex, v_uv).rgb;
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(vec3(grey), c, rv_Saturation);
    c = (c * exp2(rv_Exposure) - 0.5) * rv_Contrast + 0.5;
    fragColor = vec4(clamp(c * rv_Tint.rgb, 0.0, 1.0), 1.0);
}
