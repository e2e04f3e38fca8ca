// The sky behind everything: a dome of directions around the camera, drawn at the far plane.
// Everything is worked out per vertex (the dome is fine enough for it to pass smoothly): the
// gradient, the sun's glow, and the clouds, read from a tiling noise picture (red the cover,
// green the shading), so a pixel only takes its colour.
#include "common.glsl"

uniform vec4 rv_SkyParams;     // cloud cover 0..1, stars 0..1, cloud drift (m), sun disc size
uniform vec3 rv_CloudColor;
uniform vec3 rv_SkyGround;

layout(location = 0) in vec3 a_position;  // a direction
out vec3 v_sky;
out vec3 v_dir;

void main() {
    vec3 d = normalize(a_position);
    vec4 clip = rv_Projection * vec4(mat3(rv_View) * d, 1.0);
    gl_Position = clip.xyww;
    float up = d.y;
    vec3 sky = up >= 0.0 ? mix(rv_SkyHorizon, rv_SkyZenith, sqrt(up)) : mix(rv_SkyHorizon, rv_SkyGround, min(-up * 4.0, 1.0));
    float toSun = max(dot(d, -rv_SunDirection), 0.0);
    float glow = toSun * toSun;
    glow *= glow;
    sky += rv_SunColor * (0.35 * glow * glow * glow);
    float h = max(up, 0.0);
    vec2 uv = d.xz / (h + 0.08) * 0.22 + vec2(rv_SkyParams.z * 0.002, 0.0);
    vec4 n = textureLod(rv_MainTex, uv, 0.0);
    float cover = smoothstep(1.0 - rv_SkyParams.x, 1.15 - rv_SkyParams.x * 0.6, n.r) * smoothstep(0.01, 0.25, h);
    vec3 cloud = (rv_CloudColor + rv_SunColor * 0.25 * glow * glow) * (0.72 + 0.28 * n.g);
    v_sky = mix(sky, cloud, cover);
    v_dir = d;
}
