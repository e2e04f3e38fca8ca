// Up to 27 objects merged into one mesh: each vertex carries its object's index in the
// tangent's x and is placed by that object's matrix "ModelMatrix<i>". The keyword
// BATCHING_OBJECT_NUMBER_<n> tells how many of the matrices are in use.
#include "common.glsl"

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec2 a_uv;

uniform mat4 ModelMatrix0;
uniform mat4 ModelMatrix1;
uniform mat4 ModelMatrix2;
uniform mat4 ModelMatrix3;
uniform mat4 ModelMatrix4;
uniform mat4 ModelMatrix5;
uniform mat4 ModelMatrix6;
uniform mat4 ModelMatrix7;
uniform mat4 ModelMatrix8;
uniform mat4 ModelMatrix9;
uniform mat4 ModelMatrix10;
uniform mat4 ModelMatrix11;
uniform mat4 ModelMatrix12;
uniform mat4 ModelMatrix13;
uniform mat4 ModelMatrix14;
uniform mat4 ModelMatrix15;
uniform mat4 ModelMatrix16;
uniform mat4 ModelMatrix17;
uniform mat4 ModelMatrix18;
uniform mat4 ModelMatrix19;
uniform mat4 ModelMatrix20;
uniform mat4 ModelMatrix21;
uniform mat4 ModelMatrix22;
uniform mat4 ModelMatrix23;
uniform mat4 ModelMatrix24;
uniform mat4 ModelMatrix25;
uniform mat4 ModelMatrix26;

#if defined(BATCHING_OBJECT_NUMBER_27)
#define BATCH_COUNT 27
#elif defined(BATCHING_OBJECT_NUMBER_26)
#define BATCH_COUNT 26
#elif defined(BATCHING_OBJECT_NUMBER_25)
#define BATCH_COUNT 25
#elif defined(BATCHING_OBJECT_NUMBER_24)
#define BATCH_COUNT 24
#elif defined(BATCHING_OBJECT_NUMBER_23)
#define BATCH_COUNT 23
#elif defined(BATCHING_OBJECT_NUMBER_22)
#define BATCH_COUNT 22
#elif defined(BATCHING_OBJECT_NUMBER_21)
#define BATCH_COUNT 21
#elif defined(BATCHING_OBJECT_NUMBER_20)
#define BATCH_COUNT 20
#elif defined(BATCHING_OBJECT_NUMBER_19)
#define BATCH_COUNT 19
#elif defined(BATCHING_OBJECT_NUMBER_18)
#define BATCH_COUNT 18
#elif defined(BATCHING_OBJECT_NUMBER_17)
#define BATCH_COUNT 17
#elif defined(BATCHING_OBJECT_NUMBER_16)
#define BATCH_COUNT 16
#elif defined(BATCHING_OBJECT_NUMBER_15)
#define BATCH_COUNT 15
#elif defined(BATCHING_OBJECT_NUMBER_14)
#define BATCH_COUNT 14
#elif defined(BATCHING_OBJECT_NUMBER_13)
#define BATCH_COUNT 13
#elif defined(BATCHING_OBJECT_NUMBER_12)
#define BATCH_COUNT 12
#elif defined(BATCHING_OBJECT_NUMBER_11)
#define BATCH_COUNT 11
#elif defined(BATCHING_OBJECT_NUMBER_10)
#define BATCH_COUNT 10
#elif defined(BATCHING_OBJECT_NUMBER_9)
#define BATCH_COUNT 9
#elif defined(BATCHING_OBJECT_NUMBER_8)
#define BATCH_COUNT 8
#elif defined(BATCHING_OBJECT_NUMBER_7)
#define BATCH_COUNT 7
#elif defined(BATCHING_OBJECT_NUMBER_6)
#define BATCH_COUNT 6
#elif defined(BATCHING_OBJECT_NUMBER_5)
#define BATCH_COUNT 5
#elif defined(BATCHING_OBJECT_NUMBER_4)
#define BATCH_COUNT 4
#elif defined(BATCHING_OBJECT_NUMBER_3)
#define BATCH_COUNT 3
#elif defined(BATCHING_OBJECT_NUMBER_2)
#define BATCH_COUNT 2
#elif defined(BATCHING_OBJECT_NUMBER_1)
#define BATCH_COUNT 1
#else
#define BATCH_COUNT 1
#endif

mat4 batchMatrix(int i) {
    if (i == 0) return ModelMatrix0;
#if BATCH_COUNT > 1
    if (i == 1) return ModelMatrix1;
#endif
#if BATCH_COUNT > 2
    if (i == 2) return ModelMatrix2;
#endif
#if BATCH_COUNT > 3
    if (i == 3) return ModelMatrix3;
#endif
#if BATCH_COUNT > 4
    if (i == 4) return ModelMatrix4;
#endif
#if BATCH_COUNT > 5
    if (i == 5) return ModelMatrix5;
#endif
#if BATCH_COUNT > 6
    if (i == 6) return ModelMatrix6;
#endif
#if BATCH_COUNT > 7
    if (i == 7) return ModelMatrix7;
#endif
#if BATCH_COUNT > 8
    if (i == 8) return ModelMatrix8;
#endif
#if BATCH_COUNT > 9
    if (i == 9) return ModelMatrix9;
#endif
#if BATCH_COUNT > 10
    if (i == 10) return ModelMatrix10;
#endif
#if BATCH_COUNT > 11
    if (i == 11) return ModelMatrix11;
#endif
#if BATCH_COUNT > 12
    if (i == 12) return ModelMatrix12;
#endif
#if BATCH_COUNT > 13
    if (i == 13) return ModelMatrix13;
#endif
#if BATCH_COUNT > 14
    if (i == 14) return ModelMatrix14;
#endif
#if BATCH_COUNT > 15
    if (i == 15) return ModelMatrix15;
#endif
#if BATCH_COUNT > 16
    if (i == 16) return ModelMatrix16;
#endif
#if BATCH_COUNT > 17
    if (i == 17) return ModelMatrix17;
#endif
#if BATCH_COUNT > 18
    if (i == 18) return ModelMatrix18;
#endif
#if BATCH_COUNT > 19
    if (i == 19) return ModelMatrix19;
#endif
#if BATCH_COUNT > 20
    if (i == 20) return ModelMatrix20;
#endif
#if BATCH_COUNT > 21
    if (i == 21) return ModelMatrix21;
#endif
#if BATCH_COUNT > 22
    if (i == 22) return ModelMatrix22;
#endif
#if BATCH_COUNT > 23
    if (i == 23) return ModelMatrix23;
#endif
#if BATCH_COUNT > 24
    if (i == 24) return ModelMatrix24;
#endif
#if BATCH_COUNT > 25
    if (i == 25) return ModelMatrix25;
#endif
#if BATCH_COUNT > 26
    if (i == 26) return ModelMatrix26;
#endif
    return ModelMatrix0;
}

out vec3 v_normal;
out vec2 v_uv;
out vec3 v_eye;  // eye-space position: the fog distance is taken per pixel

void main() {
    mat4 model = batchMatrix(int(a_tangent.x + 0.5));
    vec4 eye = rv_View * (model * vec4(a_position, 1.0));
    gl_Position = rv_Projection * eye;
    v_normal = transpose(inverse(mat3(model))) * a_normal;
    v_uv = a_uv;
    v_eye = eye.xyz;
}
