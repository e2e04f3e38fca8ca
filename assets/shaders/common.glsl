// Shared by the scene shaders: engine uniforms, ambient and sun lighting, fog, and the colour
// grade, which every scene shader applies to what it writes (there is no pass over the picture).
// The number of lamps comes as RV_LIGHTS_<n> (a program per count).
#if defined(RV_LIGHTS_4)
#define RV_LIGHTS 4
#elif defined(RV_LIGHTS_3)
#define RV_LIGHTS 3
#elif defined(RV_LIGHTS_2)
#define RV_LIGHTS 2
#elif defined(RV_LIGHTS_1)
#define RV_LIGHTS 1
#endif

uniform mat4 rv_View;
uniform mat4 rv_Projection;
uniform vec4 rv_Color;
uniform sampler2D rv_MainTex;
uniform sampler2D rv_SecondTex;  // a material's second layer (SLOPE_BLEND: the soil under the grass)
uniform float rv_Cutoff;
uniform vec3 rv_Emissive;        // light the surface gives off itself
uniform float rv_Gloss;          // 0 matt .. 1 mirror: how much of the sky it reflects
uniform vec3 rv_CameraPos;       // world space
uniform vec3 rv_SkyZenith;       // the sky's colours, for what glossy surfaces reflect
uniform vec3 rv_SkyHorizon;

uniform vec3 rv_AmbientSky;      // already times the ambient intensity
uniform vec3 rv_AmbientEquator;
uniform vec3 rv_AmbientGround;
uniform vec3 rv_SunDirection;    // the way the light travels
uniform vec3 rv_SunColor;

// The fog's mode and whether the grade is on come as defines (RV_FOG_LINEAR, RV_FOG_EXP,
// RV_FOG_EXP2; RV_GRADE): a program per setting, so a pixel runs no test of them.
uniform vec4 rv_FogColor;
uniform vec3 rv_FogColorGraded;  // the fog colour after the grade
uniform vec3 rv_FogParams;       // density, start, end
uniform vec2 rv_FogLinear;       // linear fog: factor = distance * x + y (no division per pixel)

uniform vec3 rv_GradeParams;     // saturation, contrast (around mid grey), exposure as a factor
uniform vec3 rv_GradeTint;

// A material with no picture (most of the world) is drawn by a variant without the texture
// read, which a software rasteriser pays per pixel. Under a grade that variant also grades
// its colour per vertex: the lit colour of a flat face is the same at each of its pixels, and
// as the grade is affine the fog can mix graded colours. (A lit colour brighter than white is
// clamped before the fog here rather than after it, so such a face far off in the fog comes
// out a shade darker.)
// With shadows or lamps the light changes across a face, so the grade goes per pixel there.
#if defined(RV_NO_TEXTURE) && defined(RV_GRADE) && !defined(RV_SHADOWS) && !defined(RV_LIGHTS)
#define RV_GRADE_PER_VERTEX
#endif

#ifdef RV_SHADOWS
// The sun's depth map around the camera; the matrix takes a world point to its [0, 1] coordinates.
uniform mat4 rv_ShadowMatrix;
uniform highp sampler2DShadow rv_ShadowMap;
uniform vec4 rv_ShadowParams;  // texel size, fade start (m from the camera), 1 / fade length, strength

// The share of sunlight that reaches the point (1: none blocked); past the map's reach it fades
// to unshadowed. Soft: four filtered taps a texel apart, each itself a 2 x 2 comparison.
float rvShadow(vec3 s, float distance) {
    float t = rv_ShadowParams.x;
#ifdef RV_SHADOW_SOFT
    float lit = 0.25 * (texture(rv_ShadowMap, s + vec3(-t, -t, 0.0)) + texture(rv_ShadowMap, s + vec3(t, -t, 0.0)) +
                        texture(rv_ShadowMap, s + vec3(-t, t, 0.0)) + texture(rv_ShadowMap, s + vec3(t, t, 0.0)));
#else
    float lit = texture(rv_ShadowMap, s);
#endif
    float fade = clamp((distance - rv_ShadowParams.y) * rv_ShadowParams.z, 0.0, 1.0);
    return mix(1.0 - rv_ShadowParams.w * (1.0 - lit), 1.0, fade);
}
#endif

#ifdef RV_LIGHTS
// Lamps and headlights near the camera (RV_LIGHTS of them): position and 1 / range squared; a
// spot's direction and the cosine of its cone's edge (below -1: all round); colour.
uniform vec4 rv_LightPos[4];
uniform vec4 rv_LightDir[4];
uniform vec3 rv_LightColor[4];

vec3 rvLamps(vec3 p, vec3 n) {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < RV_LIGHTS; ++i) {
        vec3 d = rv_LightPos[i].xyz - p;
        float d2 = dot(d, d);
        float fall = max(1.0 - d2 * rv_LightPos[i].w, 0.0);
        vec3 l = d * inversesqrt(d2 + 1e-4);
        float cone = smoothstep(rv_LightDir[i].w, rv_LightDir[i].w + 0.1, dot(-l, rv_LightDir[i].xyz));
        sum += rv_LightColor[i] * (fall * fall * cone * (0.25 + 0.75 * max(dot(n, l), 0.0)));
    }
    return sum;
}
#endif

vec4 rvAlbedo(vec2 uv) {
#ifdef RV_NO_TEXTURE
    return rv_Color;
#else
    return rv_Color * texture(rv_MainTex, uv);
#endif
}

vec3 rvAmbient(vec3 n) {
    return n.y >= 0.0 ? mix(rv_AmbientEquator, rv_AmbientSky, n.y) : mix(rv_AmbientEquator, rv_AmbientGround, -n.y);
}

// The light is worked out per vertex and interpolated: the world is low-poly with flat faces,
// so a face's light is the same at each of its pixels (a software rasteriser pays for every
// per-pixel step). The fog stays per pixel: a ground triangle may reach past the fog's end.
vec3 rvLight(vec3 n) {
    float sun = max(dot(n, -rv_SunDirection), 0.0);
    return rvAmbient(n) + rv_SunColor * sun;
}

// The sun's share of rvLight (what a shadow takes away).
vec3 rvSunLight(vec3 n) { return rv_SunColor * max(dot(n, -rv_SunDirection), 0.0); }

// What a glossy surface mirrors at this vertex: the sky by the angle (more at grazing angles)
// and the sun's highlight.
vec3 rvSheen(vec3 world, vec3 n) {
    vec3 v = normalize(world - rv_CameraPos);
    vec3 r = reflect(v, n);
    float facing = 1.0 - max(dot(-v, n), 0.0);
    float fresnel = 0.04 + 0.96 * facing * facing * facing * facing * facing;
    vec3 sky = mix(rv_SkyHorizon, rv_SkyZenith, clamp(r.y, 0.0, 1.0));
    float highlight = pow(max(dot(r, -rv_SunDirection), 0.0), 48.0);
    return rv_Gloss * (fresnel * sky + highlight * rv_SunColor);
}

// The graded colour before its final clamp (a stored 8-bit picture is in 0..1, so the input
// is clamped first).
vec3 rvGrade(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(vec3(grey), c, rv_GradeParams.x);
    return ((c * rv_GradeParams.z - 0.5) * rv_GradeParams.y + 0.5) * rv_GradeTint;
}

// How much of the surface's own colour is left at this distance (1: no fog).
float rvFogFactor(float distance) {
#if defined(RV_FOG_LINEAR)
    float f = distance * rv_FogLinear.x + rv_FogLinear.y;
#elif defined(RV_FOG_EXP)
    float f = exp(-rv_FogParams.x * distance);
#elif defined(RV_FOG_EXP2)
    float d = rv_FogParams.x * distance;
    float f = exp(-d * d);
#else
    float f = 1.0;
#endif
    return clamp(f, 0.0, 1.0);
}

// The pixel as written from a lit colour (already graded under RV_GRADE_PER_VERTEX), fogged
// at this distance: graded like a stored picture (clamped first), opaque when graded.
vec4 rvOutput(vec3 colour, float alpha, vec3 eye) {
#if defined(RV_FOG_LINEAR) || defined(RV_FOG_EXP) || defined(RV_FOG_EXP2)
    float f = rvFogFactor(length(eye));
#ifdef RV_GRADE_PER_VERTEX
    colour = mix(rv_FogColorGraded, colour, f);
#else
    colour = mix(rv_FogColor.rgb, colour, f);
#endif
#endif
#if defined(RV_GRADE_PER_VERTEX)
    return vec4(clamp(colour, 0.0, 1.0), 1.0);
#elif defined(RV_GRADE)
    return vec4(clamp(rvGrade(colour), 0.0, 1.0), 1.0);
#else
    return vec4(colour, alpha);
#endif
}
