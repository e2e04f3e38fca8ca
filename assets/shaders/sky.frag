// A gradient from the horizon to the zenith, the sun's disc and glow, clouds drifting on a
// plane above (a tiling noise picture: red the clouds, green the stars), and stars by night.
#include "common.glsl"

uniform vec4 rv_SkyParams;     // cloud cover 0..1, stars 0..1, cloud drift (m), sun disc size
uniform vec3 rv_CloudColor;    // lit side of the clouds
uniform vec3 rv_SkyGround;     // below the horizon
in vec3 v_dir;
out vec4 fragColor;

void main() {
    vec3 d = normalize(v_dir);
    float up = d.y;
    vec3 sky = up >= 0.0 ? mix(rv_SkyHorizon, rv_SkyZenith, sqrt(up)) : mix(rv_SkyHorizon, rv_SkyGround, min(-up * 4.0, 1.0));
    float toSun = max(dot(d, -rv_SunDirection), 0.0);
    sky += rv_SunColor * (0.35 * pow(toSun, 12.0) + smoothstep(1.0 - rv_SkyParams.w, 1.0 - 0.6 * rv_SkyParams.w, toSun));
    if (up > 0.01) {
        vec2 uv = d.xz / (up + 0.08) * 0.22 + vec2(rv_SkyParams.z * 0.002, 0.0);
        vec4 n = texture(rv_MainTex, uv);
        float cover = smoothstep(1.0 - rv_SkyParams.x, 1.15 - rv_SkyParams.x * 0.6, n.r) * smoothstep(0.01, 0.25, up);
        vec3 cloud = mix(rv_CloudColor * 0.72, rv_CloudColor, n.g) + rv_SunColor * 0.25 * pow(toSun, 6.0);
        float star = rv_SkyParams.y * step(0.985, n.b) * (1.0 - cover);
        sky = mix(sky, cloud, cover) + vec3(star);
    }
#ifdef RV_GRADE
    sky = rvGrade(sky);
#endif
    fragColor = vec4(clamp(sky, 0.0, 1.0), 1.0);
}
