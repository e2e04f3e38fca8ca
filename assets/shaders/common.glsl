// Shared by the scene shaders: engine uniforms, ambient and sun lighting, fog, and the colour
// grade, which every scene shader applies to what it writes (there is no pass over the picture).
uniform mat4 rv_View;
uniform mat4 rv_Projection;
uniform vec4 rv_Color;
uniform sampler2D rv_MainTex;
uniform float rv_Cutoff;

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
#if defined(RV_NO_TEXTURE) && defined(RV_GRADE)
#define RV_GRADE_PER_VERTEX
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
