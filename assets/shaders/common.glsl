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
uniform vec3 rv_FogParams;       // density, start, end

uniform vec3 rv_GradeParams;     // saturation, contrast (around mid grey), exposure as a factor
uniform vec3 rv_GradeTint;

// The material's colour times its picture; a material with no picture (most of the world) is
// drawn by a variant without the texture read, which a software rasteriser pays per pixel.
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

// How much of the surface's own colour is left at this distance (1: no fog).
float rvFogFactor(float distance) {
#if defined(RV_FOG_LINEAR)
    float f = (rv_FogParams.z - distance) / max(rv_FogParams.z - rv_FogParams.y, 1e-4);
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

vec3 rvFog(vec3 colour, float factor) { return mix(rv_FogColor.rgb, colour, factor); }

// The pixel as written: graded like a stored picture (clamped first), opaque when graded.
vec4 rvOutput(vec3 colour, float alpha) {
#ifndef RV_GRADE
    return vec4(colour, alpha);
#else
    vec3 c = clamp(colour, 0.0, 1.0);
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(vec3(grey), c, rv_GradeParams.x);
    c = (c * rv_GradeParams.z - 0.5) * rv_GradeParams.y + 0.5;
    return vec4(clamp(c * rv_GradeTint, 0.0, 1.0), 1.0);
#endif
}
