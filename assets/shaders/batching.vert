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

// The matrices in use, as one local array the vertex's index selects from (a chain of
// comparisons costs more per vertex on a software rasteriser).
#if BATCH_COUNT == 1
#define BATCH_MATRICES ModelMatrix0
#elif BATCH_COUNT == 2
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1
#elif BATCH_COUNT == 3
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2
#elif BATCH_COUNT == 4
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3
#elif BATCH_COUNT == 5
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4
#elif BATCH_COUNT == 6
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5
#elif BATCH_COUNT == 7
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6
#elif BATCH_COUNT == 8
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7
#elif BATCH_COUNT == 9
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8
#elif BATCH_COUNT == 10
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8, ModelMatrix9
#elif BATCH_COUNT == 11
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8, ModelMatrix9, ModelMatrix10
#elif BATCH_COUNT == 12
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8, ModelMatrix9, ModelMatrix10, ModelMatrix11
#elif BATCH_COUNT == 13
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8, ModelMatrix9, ModelMatrix10, ModelMatrix11, ModelMatrix12
#elif BATCH_COUNT == 14
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8, ModelMatrix9, ModelMatrix10, ModelMatrix11, ModelMatrix12, ModelMatrix13
#elif BATCH_COUNT == 15
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8, ModelMatrix9, ModelMatrix10, ModelMatrix11, ModelMatrix12, ModelMatrix13, ModelMatrix14
#elif BATCH_COUNT == 16
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8, ModelMatrix9, ModelMatrix10, ModelMatrix11, ModelMatrix12, ModelMatrix13, ModelMatrix14, ModelMatrix15
#elif BATCH_COUNT == 17
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8, ModelMatrix9, ModelMatrix10, ModelMatrix11, ModelMatrix12, ModelMatrix13, ModelMatrix14, ModelMatrix15, ModelMatrix16
#elif BATCH_COUNT == 18
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8, ModelMatrix9, ModelMatrix10, ModelMatrix11, ModelMatrix12, ModelMatrix13, ModelMatrix14, ModelMatrix15, ModelMatrix16, ModelMatrix17
#elif BATCH_COUNT == 19
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8, ModelMatrix9, ModelMatrix10, ModelMatrix11, ModelMatrix12, ModelMatrix13, ModelMatrix14, ModelMatrix15, ModelMatrix16, ModelMatrix17, ModelMatrix18
#elif BATCH_COUNT == 20
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8, ModelMatrix9, ModelMatrix10, ModelMatrix11, ModelMatrix12, ModelMatrix13, ModelMatrix14, ModelMatrix15, ModelMatrix16, ModelMatrix17, ModelMatrix18, ModelMatrix19
#elif BATCH_COUNT == 21
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8, ModelMatrix9, ModelMatrix10, ModelMatrix11, ModelMatrix12, ModelMatrix13, ModelMatrix14, ModelMatrix15, ModelMatrix16, ModelMatrix17, ModelMatrix18, ModelMatrix19, ModelMatrix20
#elif BATCH_COUNT == 22
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8, ModelMatrix9, ModelMatrix10, ModelMatrix11, ModelMatrix12, ModelMatrix13, ModelMatrix14, ModelMatrix15, ModelMatrix16, ModelMatrix17, ModelMatrix18, ModelMatrix19, ModelMatrix20, ModelMatrix21
#elif BATCH_COUNT == 23
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8, ModelMatrix9, ModelMatrix10, ModelMatrix11, ModelMatrix12, ModelMatrix13, ModelMatrix14, ModelMatrix15, ModelMatrix16, ModelMatrix17, ModelMatrix18, ModelMatrix19, ModelMatrix20, ModelMatrix21, ModelMatrix22
#elif BATCH_COUNT == 24
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8, ModelMatrix9, ModelMatrix10, ModelMatrix11, ModelMatrix12, ModelMatrix13, ModelMatrix14, ModelMatrix15, ModelMatrix16, ModelMatrix17, ModelMatrix18, ModelMatrix19, ModelMatrix20, ModelMatrix21, ModelMatrix22, ModelMatrix23
#elif BATCH_COUNT == 25
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8, ModelMatrix9, ModelMatrix10, ModelMatrix11, ModelMatrix12, ModelMatrix13, ModelMatrix14, ModelMatrix15, ModelMatrix16, ModelMatrix17, ModelMatrix18, ModelMatrix19, ModelMatrix20, ModelMatrix21, ModelMatrix22, ModelMatrix23, ModelMatrix24
#elif BATCH_COUNT == 26
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8, ModelMatrix9, ModelMatrix10, ModelMatrix11, ModelMatrix12, ModelMatrix13, ModelMatrix14, ModelMatrix15, ModelMatrix16, ModelMatrix17, ModelMatrix18, ModelMatrix19, ModelMatrix20, ModelMatrix21, ModelMatrix22, ModelMatrix23, ModelMatrix24, ModelMatrix25
#elif BATCH_COUNT == 27
#define BATCH_MATRICES ModelMatrix0, ModelMatrix1, ModelMatrix2, ModelMatrix3, ModelMatrix4, ModelMatrix5, ModelMatrix6, ModelMatrix7, ModelMatrix8, ModelMatrix9, ModelMatrix10, ModelMatrix11, ModelMatrix12, ModelMatrix13, ModelMatrix14, ModelMatrix15, ModelMatrix16, ModelMatrix17, ModelMatrix18, ModelMatrix19, ModelMatrix20, ModelMatrix21, ModelMatrix22, ModelMatrix23, ModelMatrix24, ModelMatrix25, ModelMatrix26
#endif
mat4 batchMatrix(int i) {
    mat4 all[BATCH_COUNT] = mat4[BATCH_COUNT](BATCH_MATRICES);
    return all[clamp(i, 0, BATCH_COUNT - 1)];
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
