/*
 * Draws shadow maps, cameras, the sky and overlay quads with OpenGL, into an offscreen framebuffer
 * or a window. beginFrame resets the grade, the shadow map's readiness and the clear flag, so a
 * frame's grade and its drawShadows call come after it, then the cameras, the overlay and
 * endFrame. Meshes and textures are uploaded on first use, found again by uid, renewed when their
 * version changes and dropped after a long time unused. Programs are picked by shader, keywords
 * and defines, and a serial raised for each pass tells which of them still need that pass's
 * uniforms.
 */
#define GL_GLEXT_PROTOTYPES
#include "engine/render/GlRenderBackend.h"

#include "engine/base/Log.h"
#include "engine/render/EglOffscreenContext.h"
#include "engine/render/Frustum.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SdlWindowContext.h"
#include "engine/render/Texture.h"

#include <GL/glcorearb.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace rv {

namespace {
// Counted in frames, not time. endFrame looks once in 60 frames, so a copy goes between 301 and
// 360 frames after its last use.
constexpr std::int64_t kEvictAfterFrames = 300;
// The sum 3 + 3 + 4 + 2 + 4. The sizes and offsets in gpuMesh() and the slots it fills follow the
// same layout, so a new channel changes them all.
constexpr int kFloatsPerVertex = 16;                  // position 3, normal 3, tangent 4, uv 2, colour 4
// Unit 0 holds the main picture and is the active unit between draws. Code that switches to
// another unit has to switch back, as gpuTexture() binds on whichever unit is active.
constexpr unsigned kShadowUnit = 1, kSecondUnit = 2;  // texture units besides the main picture's
// GL_EXT_texture_filter_anisotropic (core in 4.6), named here as the core header may lack it.
constexpr GLenum kMaxAnisotropy = 0x84FF, kTextureAnisotropy = 0x84FE;
// An upper bound; the driver's own limit is used where it is lower.
constexpr float kAnisotropy = 8.0f;
// A sub-mesh of at least this many triangles spread over at least this size (a whole area's
// roads, verges or containers in one draw) is split by place into a grid of parts, each
// culled on its own; at most this many cells across, none smaller than the least cell.
constexpr std::size_t kPartMinTriangles = 512;
// Compared with the whole width of the mesh's box on its longer ground axis, so half-sizes of 60
// just reach it.
constexpr float kPartMinSize = 120.0f;
// The cell's side is the width over this: 1600 across gives cells of 100, while 320 across would
// give 20 and is raised to the least cell of 40.
constexpr float kPartCellsAcross = 16.0f;
constexpr float kPartMinCell = 40.0f;

// The shaders that place each vertex where its position says (times the model matrix), so
// that a part's box tells where its triangles are drawn; the batching and billboard shaders
// move vertices by other channels.
bool placesByPosition(const std::string& shader) { return shader == "standard"; }

// A program that does not use the uniform reports a negative location and is passed over. The
// value goes to the program in use, so p must be bound first.
void setVec3(GlProgram& p, const char* name, const Vec3& v) {
    if (int loc = p.location(name); loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
}
Vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }
} // namespace

// The constructor uses its context at once, so a failed context ends here with nullptr and the
// reason left in error.
std::unique_ptr<GlRenderBackend> GlRenderBackend::createOffscreen(int width, int height, std::string* error) {
    auto ctx = EglOffscreenContext::create(error);
    if (!ctx) return nullptr;
    return std::make_unique<GlRenderBackend>(std::move(ctx), width, height);
}

// Works as createOffscreen() does, but with a window's context: width and height are then just the
// starting size, since beginFrame() follows the window's drawable.
std::unique_ptr<GlRenderBackend> GlRenderBackend::createWindow(const std::string& title, int width, int height,
                                                               std::string* error) {
    auto ctx = SdlWindowContext::create(title, width, height, error);
    if (!ctx) return nullptr;
    return std::make_unique<GlRenderBackend>(std::move(ctx), width, height);
}

// Makes what lives as long as the backend: the white texture, the overlay's vertex array and the
// sky dome. Then it looks at the driver to choose the cheaper sampling for software rendering, and
// builds the frame target last. Sizes below 1 are raised to 1, as a framebuffer needs an area.
GlRenderBackend::GlRenderBackend(std::unique_ptr<GlContext> context, int width, int height)
    : context_(std::move(context)), width_(std::max(1, width)), height_(std::max(1, height)) {
    context_->makeCurrent();
    if (const auto* r = glGetString(GL_RENDERER)) rendererName_ = reinterpret_cast<const char*>(r);
    // gpuTexture() hands this pixel out for a null texture, so a draw without a picture still
    // samples a valid one. The nearest filter matters: GL's default minifying filter expects mip
    // levels, and without them the texture would count as incomplete.
    const std::uint8_t whitePixel[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    // Eight floats per overlay vertex: position 2, uv 2, colour 4. drawOverlay() fills them in
    // this order and divides by 8 to count vertices.
    const GLsizei uiStride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    // The sky's dome: rings of directions from a little below the horizon to the zenith.
    {
        // 21 rings of 49 directions. The 49th of a ring repeats the first, which closes the dome
        // without the indices having to wrap around.
        constexpr int slices = 48, rings = 20;
        std::vector<float> dirs;
        std::vector<std::uint32_t> idx;
        for (int r = 0; r <= rings; ++r) {
            // Ring 0 lies at -20 degrees and ring 20 at -20 + 110 = 90, the zenith.
            const float elevation = glm::radians(-20.0f + 110.0f * static_cast<float>(r) / rings);
            for (int k = 0; k <= slices; ++k) {
                const float a = 6.2831853f * static_cast<float>(k) / slices;
                dirs.insert(dirs.end(), {std::cos(elevation) * std::cos(a), std::sin(elevation),
                                         std::cos(elevation) * std::sin(a)});
            }
        }
        for (int r = 0; r < rings; ++r)
            for (int k = 0; k < slices; ++k) {
                // b lies straight above a on the next ring. With 49 directions to a ring, r = 1
                // and k = 0 give a = 49 and b = 98.
                const auto a = static_cast<std::uint32_t>(r * (slices + 1) + k), b = a + slices + 1;
                idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
            }
        skyIndices_ = static_cast<int>(idx.size());
        glGenVertexArrays(1, &skyVao_);
        glGenBuffers(1, &skyVbo_);
        glGenBuffers(1, &skyEbo_);
        glBindVertexArray(skyVao_);
        glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dirs.size() * sizeof(float)), dirs.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
        // The vertex array records the index buffer bound while it is bound itself, so this has to
        // come before the vertex array is released.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyEbo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
        glBindVertexArray(0);
    }
    // A software rasteriser pays for every texel read: one mip level and no anisotropy there,
    // and one shadow tap (itself a filtered 2 x 2 comparison).
    for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader"})
        if (rendererName_.find(soft) != std::string::npos) software_ = true;
    // A core context lists its extensions one at a time; the single long string of older GL is an
    // error there.
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i)
        if (const auto* e = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
            e && std::strcmp(reinterpret_cast<const char*>(e), "GL_EXT_texture_filter_anisotropic") == 0) {
            // Stays 1 if the query fails. gpuTexture() sets anisotropy only when the stored value
            // is above 1, so the 0 kept for a software renderer switches it off.
            float most = 1;
            glGetFloatv(kMaxAnisotropy, &most);
            anisotropy_ = software_ ? 0.0f : std::min(most, kAnisotropy);
        }
    // Empties GL's error flags, which are handed out one per call, so that errors from the queries
    // above are not taken for those of a later step.
    while (glGetError() != GL_NO_ERROR) {}
    createTargets();
}

// GL deletes names in the current context, so the context is made current first, and the programs
// are cleared here while it still exists rather than when the members are destroyed. Deleting the
// name 0 is ignored by GL.
GlRenderBackend::~GlRenderBackend() {
    context_->makeCurrent();
    shaders_.clear();
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        unsigned buffers[3] = {m.vbo, m.ebo, m.instanceVbo};
        glDeleteBuffers(3, buffers);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
    destroyTargets();
    glDeleteTextures(1, &white_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteBuffers(1, &uiVbo_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteBuffers(1, &skyVbo_);
    glDeleteBuffers(1, &skyEbo_);
    destroyShadowTarget();
}

// Remembers the size it builds for, which beginFrame() compares with the wanted one. With a window
// that is all it does. The old target must have been destroyed before, or its names would be
// overwritten and lost.
void GlRenderBackend::createTargets() {
    targetW_ = width_;
    targetH_ = height_;
    if (context_->hasWindow()) return;  // the window's framebuffer has its own colour and depth
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &colour_);
    glGenRenderbuffers(1, &depth_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    // The null pointer reserves storage without filling it; clearFrameOnce() or a camera's clear
    // gives the pixels their first values.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    // One buffer holds both depth and stencil and is attached to both points at once below.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // An incomplete target is logged and kept, so the backend goes on running though draws into it
    // fail.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        log("GL backend: frame target " + std::to_string(width_) + " x " + std::to_string(height_) + " is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Setting the names to 0 makes a second call harmless, and also a call with a window, where none
// of the three was ever made.
void GlRenderBackend::destroyTargets() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = colour_ = depth_ = 0;
}

// Just notes the size; the target is rebuilt at the next beginFrame(), so a resize in the middle
// of a frame does not throw away the picture being drawn.
void GlRenderBackend::resize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

// Starts a frame: follows the window's size, rebuilds the target if the size changed, and resets
// the state that belongs to one frame. The frame number raised here is what gpuMesh() and
// gpuTexture() stamp on the copies they use.
void GlRenderBackend::beginFrame() {
    context_->makeCurrent();
    ++frame_;
    if (context_->hasWindow()) {
        int w = 0, h = 0;
        context_->drawableSize(w, h);
        // A window may report no area, for example while minimised; the last usable size is then
        // kept.
        if (w > 0 && h > 0) resize(w, h);
    }
    if (targetW_ != width_ || targetH_ != height_) {
        destroyTargets();
        createTargets();
    }
    // The grade goes back to its default, so a grade set before this call is lost.
    grade_ = {};
    shadowReady_ = false;
    frameCleared_ = false;  // the first camera's clear usually covers the frame; else clearFrameOnce
    glBindFramebuffer(GL_FRAMEBUFFER, target());
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
}

// Clears the whole target at most once a frame. drawCamera(), drawOverlay() and endFrame() call
// it, so pixels outside the cameras' viewports, or a frame without a camera, do not show the
// previous picture.
void GlRenderBackend::clearFrameOnce() {
    if (frameCleared_) return;
    frameCleared_ = true;
    // No later step grades cleared pixels, so the grade is worked into the clear colour itself.
    const Color black = grade_.apply({0, 0, 0, 1});
    glBindFramebuffer(GL_FRAMEBUFFER, target());
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    // glClear obeys the depth mask: with depth writes off, the old depth would survive and hide
    // new draws.
    glDepthMask(GL_TRUE);
    glClearColor(black.r, black.g, black.b, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Gives the mesh's GPU copy, uploading it when the mesh is new or its version changed. The
// buffers' names are kept on a new version and just their contents replaced. Marking the copy as
// used in this frame keeps evictUnused() from dropping it.
GlRenderBackend::GpuMesh* GlRenderBackend::gpuMesh(const Mesh& mesh) {
    GpuMesh& g = meshes_[mesh.uid()];
    g.lastUsed = frame_;
    if (g.vao && g.version == mesh.version()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
        glGenBuffers(1, &g.instanceVbo);
    }
    g.version = mesh.version();
    const std::size_t n = mesh.vertexCount();
    // Interleaved; a channel that does not match the vertex count is drawn with a default.
    const bool hasN = mesh.normals().size() == n, hasT = mesh.tangents().size() == n, hasUv = mesh.uv().size() == n,
               hasC = mesh.colors().size() == n;
    // The defaults for a missing channel: normal straight up, tangent along +x with w = 1, uv at 0
    // and white. A channel with too few or too many entries counts as missing as a whole.
    std::vector<float> data(n * kFloatsPerVertex);
    for (std::size_t i = 0; i < n; ++i) {
        float* d = &data[i * kFloatsPerVertex];
        const Vec3& p = mesh.vertices()[i];
        const Vec3 nn = hasN ? mesh.normals()[i] : Vec3(0, 1, 0);
        const Vec4 t = hasT ? mesh.tangents()[i] : Vec4(1, 0, 0, 1);
        const Vec2 uv = hasUv ? mesh.uv()[i] : Vec2(0.0f);
        const Color c = hasC ? mesh.colors()[i] : Color{1, 1, 1, 1};
        d[12] = c.r, d[13] = c.g, d[14] = c.b, d[15] = c.a;
        d[0] = p.x, d[1] = p.y, d[2] = p.z;
        d[3] = nn.x, d[4] = nn.y, d[5] = nn.z;
        d[6] = t.x, d[7] = t.y, d[8] = t.z, d[9] = t.w;
        d[10] = uv.x, d[11] = uv.y;
    }
    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.indexCount());
    g.ranges.clear();
    g.parts.assign(mesh.subMeshCount(), {});
    for (std::size_t s = 0; s < mesh.subMeshCount(); ++s) {
        // Start and length in indices, not triangles or bytes: sub-meshes of 300 and 600 indices
        // get (0, 300) and (300, 600) in the one shared index buffer.
        g.ranges.emplace_back(indices.size(), mesh.triangles(s).size());
        indices.insert(indices.end(), mesh.triangles(s).begin(), mesh.triangles(s).end());
        // Has to run before the upload below, as it reorders the indices. It moves them within
        // this sub-mesh's range, so the ranges noted stay right.
        splitIntoParts(mesh, indices, g.ranges.back().first, g.ranges.back().second, g.parts[s]);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    // The colour sits at location 8 because 4 to 7 are taken by the instance matrix. The shaders'
    // inputs must use the same numbers.
    const int sizes[5] = {3, 3, 4, 2, 4}, offsets[5] = {0, 3, 6, 10, 12}, locations[5] = {0, 1, 2, 3, 8};
    for (int a = 0; a < 5; ++a) {
        glEnableVertexAttribArray(locations[a]);
        glVertexAttribPointer(locations[a], sizes[a], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(offsets[a] * sizeof(float))));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    // Per-instance model matrices: four vec4 columns at locations 4..7.
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    // An attribute holds at most four floats, so the matrix is spread over four. The divisor of 1
    // moves them on once per instance instead of once per vertex.
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(4 + c);
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(c * sizeof(Vec4))));
        glVertexAttribDivisor(4 + c, 1);
    }
    glBindVertexArray(0);
    return &g;
}

// Sorts a sub-mesh's triangles by ground cell with a counting sort, so that the triangles of one
// cell form one stretch of the index buffer and can be drawn or skipped together. Leaving parts
// empty means the sub-mesh is drawn whole.
void GlRenderBackend::splitIntoParts(const Mesh& mesh, std::vector<std::uint32_t>& indices, std::size_t first,
                                     std::size_t count, std::vector<GpuMesh::Part>& parts) {
    parts.clear();
    const Bounds& box = mesh.bounds();
    // The full width of the box on the longer of x and z. Height plays no part, as the grid lies
    // on the ground plane.
    const float reach = 2.0f * std::max(box.extents.x, box.extents.z);
    if (count / 3 < kPartMinTriangles || reach < kPartMinSize) return;
    const auto& v = mesh.vertices();
    // Checked before any index is used to look up a vertex or moved, so a mesh refused here keeps
    // its order.
    for (std::size_t i = first; i < first + count; ++i)
        if (indices[i] >= v.size()) return;  // a faulty mesh is drawn whole, as it is
    // A grid across the ground plane; each triangle goes to the cell of its centre.
    const float cell = std::max(kPartMinCell, reach / kPartCellsAcross);
    const Vec3 lo = box.min();
    // The extra cell takes a centre lying exactly on the far edge: a box 800 wide with cells of 50
    // has edges at 0 to 16 cells, so index 16 has to exist and there are 17.
    const int across = static_cast<int>(std::ceil(2.0f * box.extents.x / cell)) + 1;
    const int down = static_cast<int>(std::ceil(2.0f * box.extents.z / cell)) + 1;
    const std::size_t triangles = count / 3;
    std::vector<std::uint32_t> cellOf(triangles);
    // One slot longer than the grid. The count of cell c goes into slot c + 1, so that the running
    // sum turns slot c into the start of cell c and slot c + 1 into its end.
    std::vector<std::uint32_t> filled(static_cast<std::size_t>(across * down) + 1, 0);
    for (std::size_t t = 0; t < triangles; ++t) {
        const std::uint32_t* tri = &indices[first + t * 3];
        const Vec3 centre = (v[tri[0]] + v[tri[1]] + v[tri[2]]) / 3.0f;
        // The clamp puts a centre that rounding, or a box not matching the vertices, places
        // outside the grid into the nearest border cell.
        const int cx = std::clamp(static_cast<int>((centre.x - lo.x) / cell), 0, across - 1);
        const int cz = std::clamp(static_cast<int>((centre.z - lo.z) / cell), 0, down - 1);
        cellOf[t] = static_cast<std::uint32_t>(cz * across + cx);
        ++filled[cellOf[t] + 1];
    }
    // Cells holding 2, 0 and 3 triangles stand as 0, 2, 0, 3 and become 0, 2, 2, 5: cell 0 covers
    // triangles 0 to 1, cell 1 none and cell 2 triangles 2 to 4.
    for (std::size_t c = 1; c < filled.size(); ++c) filled[c] += filled[c - 1];  // each cell's first triangle
    std::vector<std::uint32_t> sorted(count);
    // A moving write position for each cell, kept apart because the starts in filled are needed
    // again below for the parts.
    std::vector<std::uint32_t> next(filled.begin(), filled.end() - 1);
    // Triangles are taken in their given order, so those of one cell keep their order among
    // themselves.
    for (std::size_t t = 0; t < triangles; ++t) {
        std::uint32_t at = next[cellOf[t]]++;
        std::copy_n(&indices[first + t * 3], 3, &sorted[at * 3]);
    }
    std::copy(sorted.begin(), sorted.end(), indices.begin() + static_cast<std::ptrdiff_t>(first));
    for (std::size_t c = 0; c + 1 < filled.size(); ++c) {
        // Equal start and end: an empty cell makes no part.
        if (filled[c] == filled[c + 1]) continue;
        // Turns triangles into indices of the shared buffer. For a sub-mesh starting at 300, a
        // cell covering triangles 2 to 4 gets first 306 and count 9.
        GpuMesh::Part part{{}, static_cast<std::uint32_t>(first + filled[c] * 3), (filled[c + 1] - filled[c]) * 3};
        // The box comes from the vertices, not from the cell: a triangle is filed by its centre
        // and may reach over the cell's edge, where a cell-sized box would cull it too early. The
        // start values are reversed so that the first vertex sets both ends.
        Vec3 pmin(std::numeric_limits<float>::max()), pmax(std::numeric_limits<float>::lowest());
        for (std::uint32_t i = part.first; i < part.first + part.count; ++i) {
            pmin = glm::min(pmin, v[indices[i]]);
            pmax = glm::max(pmax, v[indices[i]]);
        }
        part.box.setMinMax(pmin, pmax);
        parts.push_back(part);
    }
}

// Gives the texture's GL name, uploading or refreshing it first, and leaves a real texture bound
// on the active unit. For null it returns the white pixel without binding it, so callers bind the
// result themselves.
unsigned GlRenderBackend::gpuTexture(const Texture* texture) {
    if (!texture) return white_;
    GpuTexture& g = textures_[texture->uid()];
    g.lastUsed = frame_;
    if (!g.id) glGenTextures(1, &g.id);
    // Bound even when nothing changed, since the wrap and filter calls below act on the bound
    // texture.
    glBindTexture(GL_TEXTURE_2D, g.id);
    if (g.version != texture->version()) {
        g.version = texture->version();
        const Image& img = texture->image();
        // Pictures are stored top row first; GL wants the bottom row first (v = 0 at the bottom).
        std::vector<std::uint8_t> flipped(img.rgba.size());
        const std::size_t row = static_cast<std::size_t>(img.width) * 4;
        for (int y = 0; y < img.height; ++y)
            std::memcpy(&flipped[(img.height - 1 - y) * row], &img.rgba[y * row], row);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        // No real filter has this value, so the filter settings are applied again after an upload.
        g.filter = -1;
    }
    // Wrap and filter are plain fields that can change without a new version, so they are compared
    // with what GL was last told at each use.
    const int wrap = texture->wrapMode == TextureWrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    if (g.wrap != wrap) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        g.wrap = wrap;
    }
    const int filter = texture->filterMode == TextureFilter::Point ? 0 : 1;
    if (g.filter != filter) {
        // Linear between mip levels reads two levels per sample; the software renderer takes the
        // nearest level alone to save half the reads.
        const int minify = software_ ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter ? minify : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter ? GL_LINEAR : GL_NEAREST);
        // Point filtering goes back to 1, since the texture may have been linear before and GL
        // keeps its last setting.
        if (anisotropy_ > 1) glTexParameterf(GL_TEXTURE_2D, kTextureAnisotropy, filter ? anisotropy_ : 1.0f);
        g.filter = filter;
    }
    return g.id;
}

// Sets what is the same for all draws of a pass. A program keeps its uniforms when another is
// bound, so once per program and pass is enough; the serial stored in the program tells whether it
// was done. The program must be in use already.
void GlRenderBackend::setCameraUniforms(GlProgram& p, const CameraView& view, const Environment& env) {
    if (p.cameraSerial == cameraSerial_) return;
    p.cameraSerial = cameraSerial_;
    if (int loc = p.location("rv_View"); loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(view.view));
    if (int loc = p.location("rv_Projection"); loc >= 0)
        glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(view.projection));
    setVec3(p, "rv_AmbientSky", rgb(env.ambientSky) * env.ambientIntensity);
    setVec3(p, "rv_AmbientEquator", rgb(env.ambientEquator) * env.ambientIntensity);
    setVec3(p, "rv_AmbientGround", rgb(env.ambientGround) * env.ambientIntensity);
    setVec3(p, "rv_SunDirection", glm::normalize(env.sunDirection));
    setVec3(p, "rv_SunColor", rgb(env.sunColor));
    if (int loc = p.location("rv_FogColor"); loc >= 0)
        glUniform4f(loc, env.fogColor.r, env.fogColor.g, env.fogColor.b, env.fogColor.a);
    setVec3(p, "rv_FogParams", {env.fogDensity, env.fogStart, env.fogEnd});
    // Linear fog, (end - distance) / (end - start), as one multiply-add per pixel.
    const float span = std::max(env.fogEnd - env.fogStart, 1e-4f);
    // With fog from 50 to 250 the pair is -0.005 and 1.25, so a distance of 150 gives -0.75 + 1.25
    // = 0.5. The least span above keeps equal start and end from dividing by zero.
    if (int loc = p.location("rv_FogLinear"); loc >= 0) glUniform2f(loc, -1.0f / span, env.fogEnd / span);
    if (int loc = p.location("rv_MainTex"); loc >= 0) glUniform1i(loc, 0);
    // Exposure is in stops, each a doubling: 1 becomes a factor of 2 and -1 a factor of 0.5.
    if (int loc = p.location("rv_GradeParams"); loc >= 0)
        glUniform3f(loc, grade_.saturation, grade_.contrast, std::exp2(grade_.exposure));
    setVec3(p, "rv_GradeTint", rgb(grade_.tint));
    // A variant that grades per vertex mixes the fog in graded colours.
    setVec3(p, "rv_FogColorGraded", rgb(grade_.apply(env.fogColor)));
    setVec3(p, "rv_CameraPos", view.position);
    setVec3(p, "rv_SkyZenith", rgb(env.sky.zenith));
    setVec3(p, "rv_SkyHorizon", rgb(env.sky.horizon));
    if (int loc = p.location("rv_SecondTex"); loc >= 0) glUniform1i(loc, static_cast<int>(kSecondUnit));
    // The same test by which drawCamera() picks RV_SHADOWS, so programs built for shadows get
    // these values. During the shadow pass itself the flag is false and this is passed over.
    if (shadowReady_ && env.shadows.enabled) {
        if (int loc = p.location("rv_ShadowMatrix"); loc >= 0)
            glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(shadowMatrix_));
        if (int loc = p.location("rv_ShadowMap"); loc >= 0) glUniform1i(loc, static_cast<int>(kShadowUnit));
        if (int loc = p.location("rv_ShadowParams"); loc >= 0) {
            // The shadows' last quarter is given over to the fade: a distance of 100 gives a start
            // of 75 and a factor of 1 / 25 = 0.04. The first value is three quarters of a shadow
            // texel, in texture units.
            const float fadeFrom = shadowDistance_ * 0.75f;
            glUniform4f(loc, 0.75f / static_cast<float>(shadowResolution_), fadeFrom,
                        1.0f / std::max(shadowDistance_ - fadeFrom, 1e-3f), env.shadows.strength);
        }
    }
    if (!env.lights.empty()) {
        // Room for four lights, and four are uploaded whatever the number in use, the rest as
        // zeros. Environment::kMaxLights must therefore not exceed four.
        float pos[16] = {}, dir[16] = {}, col[12] = {};
        const std::size_t n = std::min(env.lights.size(), Environment::kMaxLights);
        for (std::size_t i = 0; i < n; ++i) {
            const PointLight& l = env.lights[i];
            // A zero vector cannot be normalised, so such a light points along +z.
            const Vec3 d = glm::length(l.direction) > 0 ? glm::normalize(l.direction) : Vec3(0, 0, 1);
            // The cosine of half the cone: an angle of 60 gives cos 30, about 0.866. A light
            // without a cone gets -2, below any cosine, so no direction can fall outside it.
            const float edge = l.spotAngle > 0 ? std::cos(glm::radians(std::min(l.spotAngle, 179.0f) * 0.5f)) : -2.0f;
            // The least range keeps the inverse square finite. A range of 10 is passed on as 0.01,
            // which spares the shader a division.
            const float range = std::max(l.range, 0.01f);
            pos[i * 4] = l.position.x, pos[i * 4 + 1] = l.position.y, pos[i * 4 + 2] = l.position.z;
            pos[i * 4 + 3] = 1.0f / (range * range);
            dir[i * 4] = d.x, dir[i * 4 + 1] = d.y, dir[i * 4 + 2] = d.z, dir[i * 4 + 3] = edge;
            col[i * 3] = l.color.r, col[i * 3 + 1] = l.color.g, col[i * 3 + 2] = l.color.b;
        }
        if (int loc = p.location("rv_LightPos"); loc >= 0) glUniform4fv(loc, 4, pos);
        if (int loc = p.location("rv_LightDir"); loc >= 0) glUniform4fv(loc, 4, dir);
        if (int loc = p.location("rv_LightColor"); loc >= 0) glUniform3fv(loc, 4, col);
    }
}

// A world box around all instances of a draw, for sorting. An item that has no mesh or points past
// the models gives an empty box at the origin instead of being left out, so that boxes and items
// keep the same indices.
Bounds GlRenderBackend::drawBox(const DrawItem& item, std::span<const Mat4> models) {
    if (!item.mesh || item.modelCount == 0 || item.firstModel + item.modelCount > models.size()) return {};
    const Bounds local = item.mesh->bounds();
    // The first instance starts the box; growing a default box would pull the origin into it.
    Bounds box = local.transformed(models[item.firstModel]);
    for (std::size_t m = 1; m < item.modelCount; ++m) box.encapsulate(local.transformed(models[item.firstModel + m]));
    return box;
}

namespace {

/// The model matrices of an instanced draw into the mesh's instance buffer, grown when too small.
template <class GpuMeshT> void uploadInstances(GpuMeshT& g, const Mat4* models, std::size_t count) {
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    const auto bytes = static_cast<GLsizeiptr>(count * sizeof(Mat4));
    // Capacity counts matrices. A larger set gets new storage, while a smaller one overwrites the
    // front and leaves old matrices behind it, which the draw's instance count does not reach. The
    // buffer's name stays the same, so the vertex array needs no new setup.
    if (count > g.instanceCapacity) {
        glBufferData(GL_ARRAY_BUFFER, bytes, models, GL_STREAM_DRAW);
        g.instanceCapacity = count;
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, models);
    }
}

}  // namespace

// Draws one camera's picture: clear, opaque items, then the sky. Returns the number of items
// drawn, plus one for a sky; an item drawn in several parts counts once. The grade and the shadow
// map must be settled before, as both decide which programs are used.
std::size_t GlRenderBackend::drawCamera(const CameraView& view, const Environment& env, std::span<const DrawItem> items,
                                        std::span<const Mat4> models) {
    // Makes the serial held by every program out of date, so each gets this camera's uniforms on
    // its first draw.
    ++cameraSerial_;
    // A first camera that clears the whole target is the frame's clear.
    if (!frameCleared_ && view.clear == CameraClear::Color && view.x <= 0 && view.y <= 0 &&
        view.x + view.width >= width_ && view.y + view.height >= height_)
        frameCleared_ = true;
    clearFrameOnce();
    glBindFramebuffer(GL_FRAMEBUFFER, target());
    glViewport(view.x, view.y, view.width, view.height);
    // The viewport does not limit glClear but the scissor does; without it, a small camera would
    // wipe the whole target.
    glScissor(view.x, view.y, view.width, view.height);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (view.clear == CameraClear::Color) {
        const Color bg = grade_.apply(view.background);
        glClearColor(bg.r, bg.g, bg.b, bg.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (view.clear == CameraClear::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    // Nearest first under a strict depth test draws the picture the given order draws under
    // "less or equal" (see DrawOrder). A camera that keeps the depth of the one before it
    // draws in the given order, so that it still wins where it meets that one's pixels.
    const bool arranged = view.clear != CameraClear::Nothing;
    glDepthFunc(arranged ? GL_LESS : GL_LEQUAL);
    order_.resize(items.size());
    if (arranged) {
        boxes_.resize(items.size());
        // A box per item, including those skipped below, since arrange() returns positions in this
        // list as positions in items.
        for (std::size_t i = 0; i < items.size(); ++i) boxes_[i] = drawBox(items[i], models);
        drawOrder_.arrange(boxes_, view.position, order_);
    } else {
        std::iota(order_.begin(), order_.end(), 0u);
    }
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // meshes wind clockwise as seen from their front
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);

    // Internal defines by [no texture][instanced], with the fog's mode and the grade of this
    // camera (a program per setting: the pixels test neither).
    const char* fog = !env.fog                                     ? nullptr
                      : env.fogMode == FogMode::Linear             ? "RV_FOG_LINEAR"
                      : env.fogMode == FogMode::Exponential        ? "RV_FOG_EXP"
                                                                   : "RV_FOG_EXP2";
    const bool shadowed = shadowReady_ && env.shadows.enabled;
    // The number becomes part of a define, so there is a separate program for each count of
    // lights.
    const std::size_t lights = std::min(env.lights.size(), Environment::kMaxLights);
    for (int untextured = 0; untextured < 2; ++untextured)
        for (int instanced = 0; instanced < 2; ++instanced) {
            // The four lists are members refilled for each camera, so their memory is used again.
            std::vector<std::string>& d = defines_[untextured][instanced];
            d.clear();
            if (untextured) d.emplace_back("RV_NO_TEXTURE");
            if (instanced) d.emplace_back("INSTANCING_ON");
            if (fog) d.emplace_back(fog);
            if (grade_.enabled) d.emplace_back("RV_GRADE");
            if (shadowed) d.emplace_back("RV_SHADOWS");
            if (shadowed && env.shadows.soft && !software_) d.emplace_back("RV_SHADOW_SOFT");
            if (lights) d.emplace_back("RV_LIGHTS_" + std::to_string(lights));
        }
    if (shadowed) {
        // Unit 0 is made active again at once because gpuTexture() and the draws below bind on the
        // active unit.
        glActiveTexture(GL_TEXTURE0 + kShadowUnit);
        glBindTexture(GL_TEXTURE_2D, shadowDepth_);
        glActiveTexture(GL_TEXTURE0);
    }
    std::size_t calls = 0;
    GlProgram* bound = nullptr;
    // Walks the indices instead of moving the items, so instance ranges and the caller's list stay
    // untouched.
    for (const std::uint32_t index : order_) {
        const DrawItem& item = items[index];
        if (!item.mesh || !item.material || item.subMesh >= item.mesh->subMeshCount()) continue;
        const Material& mat = *item.material;
        const bool instanced = item.modelCount > 1;
        // The first index is 1 for a material without a main picture, the second 1 for more than
        // one model, matching how the lists were filled.
        std::vector<std::string>* defines = &defines_[!mat.mainTexture][instanced];
        // Gloss is added to a copy, since the shared list also serves the materials without gloss
        // that follow.
        if (mat.gloss > 0) {
            glossDefines_ = *defines;
            glossDefines_.emplace_back("RV_GLOSS");
            defines = &glossDefines_;
        }
        // A program that cannot be had leaves this item out and the rest of the picture goes on.
        GlProgram* p = shaders_.get(mat.shader, mat.variantKey(), mat.shaderKeywords(), *defines);
        if (!p) continue;
        if (p != bound) {
            glUseProgram(p->id());
            bound = p;
        }
        // After glUseProgram, as uniforms go to the program in use.
        setCameraUniforms(*p, view, env);
        const Mat4& model = models[item.firstModel];
        // An instanced draw reads its matrices from attributes 4 to 7 instead.
        if (!instanced) {
            if (int loc = p->location("rv_Model"); loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(model));
            if (int loc = p->location("rv_NormalMatrix"); loc >= 0) {
                // The inverse transpose keeps normals at right angles to a surface under uneven
                // scaling: a model stretched by 2 along x has the x part of its normals halved. A
                // plain model matrix would tilt them.
                const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
                glUniformMatrix3fv(loc, 1, GL_FALSE, glm::value_ptr(nm));
            }
        }
        if (int loc = p->location("rv_Color"); loc >= 0) glUniform4f(loc, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
        if (int loc = p->location("rv_Cutoff"); loc >= 0) glUniform1f(loc, mat.getFloat("_Cutoff", 0.5f));
        if (int loc = p->location("rv_Emissive"); loc >= 0)
            glUniform3f(loc, mat.emissive.r, mat.emissive.g, mat.emissive.b);
        if (int loc = p->location("rv_Gloss"); loc >= 0) glUniform1f(loc, mat.gloss);
        if (mat.secondTexture) {
            glActiveTexture(GL_TEXTURE0 + kSecondUnit);
            glBindTexture(GL_TEXTURE_2D, gpuTexture(mat.secondTexture.get()));
            glActiveTexture(GL_TEXTURE0);
        }
        // The material's own values come after the fixed ones, so an entry carrying the name of a
        // uniform set above replaces it.
        for (auto& [name, m] : mat.matrices())
            if (int loc = p->location(name); loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m));
        for (auto& [name, f] : mat.floats())
            if (int loc = p->location(name); loc >= 0) glUniform1f(loc, f);
        for (auto& [name, v] : mat.vectors())
            if (int loc = p->location(name); loc >= 0) glUniform4f(loc, v.x, v.y, v.z, v.w);
        glBindTexture(GL_TEXTURE_2D, gpuTexture(mat.mainTexture.get()));

        GpuMesh* g = gpuMesh(*item.mesh);
        const auto [first, count] = g->ranges[item.subMesh];
        if (count == 0) continue;
        glBindVertexArray(g->vao);
        // With an index buffer bound, GL takes this pointer as a byte offset into it, hence the
        // factor of four bytes per index.
        const void* offset = reinterpret_cast<const void*>(first * sizeof(std::uint32_t));
        if (instanced) {
            uploadInstances(*g, &models[item.firstModel], item.modelCount);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, offset,
                                    static_cast<GLsizei>(item.modelCount));
        } else if (const auto& parts = g->parts[item.subMesh]; !parts.empty() && placesByPosition(mat.shader)) {
            // Only the parts in view, neighbours in the index list joined into one range. (The
            // triangles of a draw share its material: where two meet at equal depth, the one
            // that wins does not change the colour.)
            const Frustum frustum(view.projection * view.view * model);
            // With the model matrix included, the frustum's planes lie in the mesh's own space,
            // where the part boxes are stored, so no box has to be transformed.
            partRanges_.clear();
            for (const GpuMesh::Part& part : parts) {
                if (!frustum.intersects(part.box)) continue;
                // Parts (0, 300), (300, 150) and (600, 90), all in view, give two draws: (0, 450)
                // and (600, 90). A part culled between two others breaks the run in the same way.
                if (!partRanges_.empty() && partRanges_.back().first + partRanges_.back().second == part.first)
                    partRanges_.back().second += part.count;
                else
                    partRanges_.emplace_back(part.first, part.count);
            }
            for (const auto& [from, n] : partRanges_)
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n), GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(static_cast<std::uintptr_t>(from) * sizeof(std::uint32_t)));
            // Nothing was drawn, so the item is not counted.
            if (partRanges_.empty()) continue;
        } else {
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, offset);
        }
        ++calls;
    }
    // A camera that keeps the earlier picture gets no sky, which would cover that picture wherever
    // the depth is at its far value.
    if (env.sky.enabled && view.clear == CameraClear::Color) calls += drawSky(view, env);
    glBindVertexArray(0);
    return calls;
}

// Fills the pixels left at the far depth with the dome and returns the number of draws, 0 when
// there is no program for it. Expects to come after the camera's items.
std::size_t GlRenderBackend::drawSky(const CameraView& view, const Environment& env) {
    std::vector<std::string> defines;
    if (grade_.enabled) defines.emplace_back("RV_GRADE");
    if (env.sky.stars > 0) defines.emplace_back("RV_SKY_STARS");
    GlProgram* p = shaders_.get("sky", "", {}, defines);
    if (!p) return 0;
    // Last, at the far plane: only the pixels nothing else covered pay for it.
    glDepthFunc(GL_LEQUAL);
    // The cleared depth is 1, the same as the far plane, so the test has to accept equal values.
    // Depth writes are off, since the sky adds nothing that could hide a later draw.
    glDepthMask(GL_FALSE);
    // The dome is seen from inside, so culling by winding could drop it.
    glDisable(GL_CULL_FACE);
    glUseProgram(p->id());
    p->cameraSerial = 0;  // its camera uniforms are set here, not by setCameraUniforms
    if (int loc = p->location("rv_View"); loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(view.view));
    if (int loc = p->location("rv_Projection"); loc >= 0)
        glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(view.projection));
    setVec3(*p, "rv_CameraPos", view.position);
    setVec3(*p, "rv_SunDirection", glm::normalize(env.sunDirection));
    setVec3(*p, "rv_SunColor", rgb(env.sunColor));
    setVec3(*p, "rv_SkyZenith", rgb(env.sky.zenith));
    setVec3(*p, "rv_SkyHorizon", rgb(env.sky.horizon));
    setVec3(*p, "rv_SkyGround", rgb(env.sky.ground));
    setVec3(*p, "rv_CloudColor", rgb(env.sky.clouds));
    if (int loc = p->location("rv_SkyParams"); loc >= 0)
        glUniform4f(loc, env.sky.cloudCover, env.sky.stars, env.sky.drift, env.sky.sunSize);
    if (int loc = p->location("rv_GradeParams"); loc >= 0)
        glUniform3f(loc, grade_.saturation, grade_.contrast, std::exp2(grade_.exposure));
    setVec3(*p, "rv_GradeTint", rgb(grade_.tint));
    if (int loc = p->location("rv_MainTex"); loc >= 0) glUniform1i(loc, 0);
    glBindTexture(GL_TEXTURE_2D, gpuTexture(env.sky.noise));
    glBindVertexArray(skyVao_);
    glDrawElements(GL_TRIANGLES, skyIndices_, GL_UNSIGNED_INT, nullptr);
    // Hands back the writing depth mask and the strict test that the camera's items were drawn
    // with.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    return 1;
}

// Draws the items once through drawCamera() so that building programs and uploading copies does
// not stall a later frame. The programs depend on the grade, the shadow state and the environment,
// so just the variants for the settings in force now get built.
void GlRenderBackend::warmUp(const CameraView& view, const Environment& env, std::span<const DrawItem> items,
                             std::span<const Mat4> models) {
    // Every program built, every copy uploaded and each state drawn once by the rasteriser,
    // into a corner the frame's clear covers again.
    CameraView corner = view;
    corner.x = corner.y = 0;
    corner.width = corner.height = 4;
    corner.clear = CameraClear::Color;
    const bool cleared = frameCleared_;
    // Pretends the frame is cleared so that drawCamera() clears the 4 by 4 corner alone. The real
    // value is put back afterwards, or the frame's own clear could be left out and the corner stay
    // visible.
    frameCleared_ = true;
    drawCamera(corner, env, items, models);
    frameCleared_ = cleared;
}

// A size of 0 makes the next drawShadows() build a new map, as the sizes it asks for start at 64.
void GlRenderBackend::destroyShadowTarget() {
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowDepth_) glDeleteTextures(1, &shadowDepth_);
    shadowFbo_ = shadowDepth_ = 0;
    shadowSize_ = 0;
}

// Draws the items' depth as seen from the light into the shadow map and keeps the matrix to look
// it up. Has to run after beginFrame(), which drops the map's readiness, and before the cameras
// that are to show shadows.
void GlRenderBackend::drawShadows(const ShadowView& view, std::span<const DrawItem> items,
                                  std::span<const Mat4> models) {
    // Stays false until the map is finished, so a failure on the way leaves the cameras drawing
    // without shadows.
    shadowReady_ = false;
    const int size = std::clamp(view.resolution, 64, 4096);
    if (size != shadowSize_) {
        destroyShadowTarget();
        glGenTextures(1, &shadowDepth_);
        glBindTexture(GL_TEXTURE_2D, shadowDepth_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        // Together with the comparison mode below, linear filtering blends the results of
        // neighbouring comparisons instead of their depths, which softens the edge by a texel.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A lookup returns whether the point's depth is at most the stored one, that is, whether
        // it is lit, and not the depth itself. The shader has to use a shadow sampler for it.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth_, 0);
        // The map has no colour attachment, so drawing and reading colour are switched off; GL 3.3
        // would otherwise call the framebuffer incomplete.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        // Noted before the check because the failing path resets it to 0 through
        // destroyShadowTarget(), so the next call tries again.
        shadowSize_ = size;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log("GL backend: the shadow map's target is incomplete; drawing without shadows");
            destroyShadowTarget();
            glBindFramebuffer(GL_FRAMEBUFFER, target());
            return;
        }
    }
    // Programs take the light's matrices on their first draw of this pass; the next drawCamera()
    // raises the serial again.
    ++cameraSerial_;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both sides: much of the world is single quads (bands, billboards). The slope-scaled
    // offset keeps a lit face from shadowing itself.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.6f, 4.0f);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    // The light's matrices dressed as a camera, with a default environment, so that
    // setCameraUniforms() serves this pass too.
    CameraView cv;
    cv.view = view.view;
    cv.projection = view.projection;
    Environment none;
    for (int untextured = 0; untextured < 2; ++untextured)
        for (int instanced = 0; instanced < 2; ++instanced) {
            std::vector<std::string>& d = shadowDefines_[untextured][instanced];
            d.assign({"RV_SHADOW_PASS"});
            if (untextured) d.emplace_back("RV_NO_TEXTURE");
            if (instanced) d.emplace_back("INSTANCING_ON");
        }
    const Frustum frustum(view.projection * view.view);
    // Taken in the given order: the pass keeps just the nearest depth, which comes out the same in
    // any order.
    for (const DrawItem& item : items) {
        if (!item.mesh || !item.material || item.subMesh >= item.mesh->subMeshCount()) continue;
        const Material& mat = *item.material;
        const bool instanced = item.modelCount > 1;
        // Only a cut-out needs its picture in the depth pass.
        const bool textured = mat.mainTexture && mat.isKeywordEnabled("ALPHA_TEST");
        // A billboard takes the textured variant whatever its keywords.
        const bool billboard = mat.shader == "billboard";
        GlProgram* p = shaders_.get(mat.shader, mat.variantKey(), mat.shaderKeywords(),
                                    shadowDefines_[!(textured || billboard)][instanced]);
        if (!p) continue;
        glUseProgram(p->id());
        setCameraUniforms(*p, cv, none);
        const Mat4& model = models[item.firstModel];
        if (!instanced)
            if (int loc = p->location("rv_Model"); loc >= 0)
                glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(model));
        if (int loc = p->location("rv_Color"); loc >= 0)
            glUniform4f(loc, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
        if (int loc = p->location("rv_Cutoff"); loc >= 0) glUniform1f(loc, mat.getFloat("_Cutoff", 0.5f));
        for (auto& [name, m] : mat.matrices())
            if (int loc = p->location(name); loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m));
        glBindTexture(GL_TEXTURE_2D, gpuTexture(mat.mainTexture.get()));
        // Shares the copies with the camera pass, so a mesh uploaded here is ready for the cameras
        // of the same frame.
        GpuMesh* g = gpuMesh(*item.mesh);
        const auto [first, count] = g->ranges[item.subMesh];
        if (count == 0) continue;
        glBindVertexArray(g->vao);
        if (instanced) {
            uploadInstances(*g, &models[item.firstModel], item.modelCount);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                                    reinterpret_cast<const void*>(first * sizeof(std::uint32_t)),
                                    static_cast<GLsizei>(item.modelCount));
            continue;
        }
        const auto& parts = g->parts[item.subMesh];
        // A shader that moves vertices by other means could draw outside the part boxes, so its
        // sub-meshes are drawn whole.
        if (parts.empty() || !placesByPosition(mat.shader)) {
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
            continue;
        }
        // The light's frustum in the mesh's own space, to match the part boxes. It is the light's
        // view that counts: something outside the camera's view can still throw a shadow into it.
        const Frustum local(view.projection * view.view * model);
        for (const GpuMesh::Part& part : parts)
            if (local.intersects(part.box))
                glDrawElements(
                    GL_TRIANGLES, static_cast<GLsizei>(part.count), GL_UNSIGNED_INT,
                    reinterpret_cast<const void*>(static_cast<std::uintptr_t>(part.first) * sizeof(std::uint32_t)));
    }
    (void)frustum;
    // Left on, the offset would shift the depth of the cameras' draws. Culling stays off here, as
    // drawCamera() switches it on itself.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    // Clip space to texture space: [-1, 1] to [0, 1].
    const Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    // Applied from right to left: world to light space, to clip space, to the map's 0 to 1 range,
    // so a clip value of -1 becomes 0 and 0 becomes 0.5.
    shadowMatrix_ = bias * view.projection * view.view;
    shadowResolution_ = size;
    shadowDistance_ = view.distance;
    shadowReady_ = true;
    glBindFramebuffer(GL_FRAMEBUFFER, target());
    glViewport(0, 0, width_, height_);
}

// Draws quads over the picture in list order, later ones on top, with blending and without depth.
// Belongs after the cameras, which would draw over it. Returns the number of draws.
std::size_t GlRenderBackend::drawOverlay(std::span<const OverlayQuad> quads) {
    if (quads.empty()) return 0;
    GlProgram* p = shaders_.get("ui", "", {});
    if (!p) return 0;
    clearFrameOnce();
    glBindFramebuffer(GL_FRAMEBUFFER, target());
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: a quad of alpha 0.5 over 1
    // gives 0.5 + 0.5 * 1 = 1, where the colour's factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(p->id());
    if (int loc = p->location("rv_TargetSize"); loc >= 0) glUniform2f(loc, float(width_), float(height_));
    if (int loc = p->location("rv_MainTex"); loc >= 0) glUniform1i(loc, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    std::size_t calls = 0;
    // Runs of quads with the same texture go out in one draw.
    for (std::size_t start = 0; start < quads.size();) {
        const Texture* tex = quads[start].texture;
        // Just neighbours are joined, since gathering equal textures from further on would change
        // what lies on top. Textures A, A, B, A make three draws.
        std::size_t end = start;
        uiVertices_.clear();
        while (end < quads.size() && quads[end].texture == tex) {
            const OverlayQuad& q = quads[end++];
            // Two triangles sharing the diagonal from min to max. The quad's least y takes uv.w
            // and its greatest y takes uv.y.
            const float corners[6][4] = {{q.min.x, q.min.y, q.uv.x, q.uv.w}, {q.max.x, q.min.y, q.uv.z, q.uv.w},
                                         {q.max.x, q.max.y, q.uv.z, q.uv.y}, {q.min.x, q.min.y, q.uv.x, q.uv.w},
                                         {q.max.x, q.max.y, q.uv.z, q.uv.y}, {q.min.x, q.max.y, q.uv.x, q.uv.y}};
            for (auto& c : corners)
                uiVertices_.insert(uiVertices_.end(), {c[0], c[1], c[2], c[3], q.color.r, q.color.g, q.color.b, q.color.a});
        }
        glBindTexture(GL_TEXTURE_2D, gpuTexture(tex));
        // Replaces the whole store for each run, so GL can give fresh memory while an earlier draw
        // still reads the old one.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(float)), uiVertices_.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(uiVertices_.size() / 8));
        ++calls;
        start = end;
    }
    glBindVertexArray(0);
    // The depth test stays off; drawCamera() and drawShadows() switch it on themselves.
    glDisable(GL_BLEND);
    return calls;
}

// Frees the GPU copies of meshes and textures that have long not been drawn. Dropping one that is
// needed later costs an upload: the next use finds no record and makes a new one.
void GlRenderBackend::evictUnused() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            unsigned buffers[3] = {it->second.vbo, it->second.ebo, it->second.instanceVbo};
            glDeleteBuffers(3, buffers);
            // Erasing ends the validity of the iterator, so the loop goes on from the one erase
            // returns.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    // The white pixel is kept outside this map and is therefore not dropped.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// The clear here serves frames in which neither a camera nor the overlay drew. A window then shows
// the finished picture, while an offscreen target keeps it for readPixels().
void GlRenderBackend::endFrame() {
    clearFrameOnce();
    if (context_->hasWindow()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        context_->swapBuffers();
    }
    if (frame_ % 60 == 0) evictUnused();
}

// Waits until GL has carried out all commands given so far.
void GlRenderBackend::finish() { glFinish(); }

// Copies the frame into an image with its top row first, the way textures are stored too. It waits
// for the drawing to finish, so it is costly in the middle of a running game.
std::optional<Image> GlRenderBackend::readPixels() {
    context_->makeCurrent();
    Image img;
    img.width = width_;
    img.height = height_;
    // Widened before multiplying, so that a large frame is not computed in int.
    img.rgba.resize(static_cast<std::size_t>(width_) * height_ * 4);
    std::vector<std::uint8_t> raw(img.rgba.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target());
    // A window's last finished frame has been swapped to the front.
    if (context_->hasWindow()) glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    // GL delivers the bottom row first: in a frame of height 3, image row 0 comes from raw row 2.
    for (int y = 0; y < height_; ++y) std::memcpy(&img.rgba[y * row], &raw[(height_ - 1 - y) * row], row);
    return img;
}

} // namespace rv
