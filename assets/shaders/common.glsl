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

uniform int rv_FogMode;          // 0 off, 1 linear, 2 exponential, 3 exponential squared
uniform vec4 rv_FogColor;
uniform vec3 rv_FogParams;       // density, start, end

uniform int rv_Grade;            // 1: the colour grade is on
uniform vec3 rv_GradeParams;     // saturation, contrast (around mid grey), exposure as a factor
uniform vec3 rv_GradeTint;

vec3 rvAmbient(vec3 n) {
    return n.y >= 0.0 ? mix(rv_AmbientEquator, rv_AmbientSky, n.y) : mix(rv_AmbientEquator, rv_AmbientGround, -n.y);
}

vec3 rvLit(vec3 albedo, vec3 n) {
    float sun = max(dot(n, -rv_SunDirection), 0.0);
    return albedo * (rvAmbient(n) + rv_SunColor * sun);
}

vec3 rvFog(vec3 colour, float distance) {
    if (rv_FogMode == 0) return colour;
    float f;
    if (rv_FogMode == 1) f = (rv_FogParams.z - distance) / max(rv_FogParams.z - rv_FogParams.y, 1e-4);
    else if (rv_FogMode == 2) f = exp(-rv_FogParams.x * distance);
    else { float d = rv_FogParams.x * distance; f = exp(-d * d); }
    return mix(rv_FogColor.rgb, colour, clamp(f, 0.0, 1.0));
}

// The pixel as written: graded like a stored picture (clamped first), opaque when graded.
vec4 rvOutput(vec3 colour, float alpha) {
    if (rv_Grade == 0) return vec4(colour, alpha);
    vec3 c = clamp(colour, 0.0, 1.0);
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(vec3(grey), c, rv_GradeParams.x);
    c = (c * rv_GradeParams.z - 0.5) * rv_GradeParams.y + 0.5;
    return vec4(clamp(c * rv_GradeTint, 0.0, 1.0), 1.0);
}
