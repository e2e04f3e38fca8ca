// The dome's colour and the sun's disc; stars by night where the sky is clear.
#include "common.glsl"

uniform vec4 rv_SkyParams;
in vec3 v_sky;
in vec3 v_dir;
out vec4 fragColor;

void main() {
    vec3 d = normalize(v_dir);
    float toSun = dot(d, -rv_SunDirection);
    vec3 sky = v_sky + rv_SunColor * step(1.0 - rv_SkyParams.w, toSun);
#ifdef RV_SKY_STARS
    // Single bright points on a fine grid of directions.
    vec3 cell = floor(d * 180.0);
    float h = fract(sin(dot(cell, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
    sky += vec3(rv_SkyParams.y * step(0.9975, h) * step(0.05, d.y));
#endif
#ifdef RV_GRADE
    sky = rvGrade(sky);
#endif
    fragColor = vec4(clamp(sky, 0.0, 1.0), 1.0);
}
