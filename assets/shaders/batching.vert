// Up to 27 objects merged into one mesh: each vertex carries its object's index in the
// tangent's x and is placed by that object's matrix "ModelMatrix<i>". The keyword
// BATCHING_OBJECT_NUMBER_<n> tells how many of the matrices are in use (the geometry only
// holds indices below n).
#include "common.glsl"

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec2 a_uv;

// Element i is what the material calls "ModelMatrix<i>". Indexing a uniform array costs one
// load per vertex; a chain of comparisons or a local copy of the matrices costs far more on a
// software rasteriser.
uniform mat4 ModelMatrix[27];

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

mat4 batchMatrix(int i) { return ModelMatrix[clamp(i, 0, BATCH_COUNT - 1)]; }

out vec2 v_uv;
out vec3 v_light;  // ambient and sun at this vertex; under RV_GRADE_PER_VERTEX the lit colour, graded
out vec3 v_eye;    // eye-space position: the fog distance is taken per pixel

void main() {
    mat4 model = batchMatrix(int(a_tangent.x + 0.5));
    vec4 eye = rv_View * (model * vec4(a_position, 1.0));
    gl_Position = rv_Projection * eye;
#ifdef UNLIT
    vec3 light = vec3(1.0);
#else
    vec3 light = rvLight(normalize(transpose(inverse(mat3(model))) * a_normal));
#endif
#ifdef RV_GRADE_PER_VERTEX
    v_light = rvGrade(rv_Color.rgb * light);
#else
    v_light = light;
#endif
    v_uv = a_uv;
    v_eye = eye.xyz;
}
