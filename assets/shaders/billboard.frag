// Unlit and cut out: billboards are flat pictures of trees and bushes.
#include "common.glsl"

in vec2 v_uv;
in vec3 v_eye;
out vec4 fragColor;

void main() {
    vec4 albedo = rvAlbedo(v_uv);
    if (albedo.a < rv_Cutoff) discard;
    fragColor = rvOutput(rvFog(albedo.rgb, rvFogFactor(length(v_eye))), albedo.a);
}
