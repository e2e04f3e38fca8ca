// Shared by the scene shaders: engine uniforms, ambient and sun lighting, fog.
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
