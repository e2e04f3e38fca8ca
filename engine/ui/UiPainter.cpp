#include "engine/ui/UiPainter.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/render/GlslVersion.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiFont.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiSprites.h"
#include "engine/ui/UiText.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace rv {

namespace {

// A plain rectangle covering at least 1/kOwnDrawShare of the window is drawn on its own.
constexpr float kOwnDrawShare = 16;
// How much of its colour an image keeps when its picture could not be loaded.
constexpr float kMissingPictureShade = 0.25f;

bool isAtlasPage(const UiTexture* t) {
    if (!t) return false;
    for (const auto& p : UiFont::shared().pages())
        if (p.get() == t) return true;
    return false;
}

std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Glyphs are rasterised at a few sizes only, so a text that scales in an animation does not
// fill the atlas with every size on the way; the quads are scaled to the exact size.
int quantisedPixelSize(float px) {
    if (px <= 24) return std::max(4, static_cast<int>(std::lround(px)));
    if (px <= 64) return static_cast<int>(std::lround(px / 2)) * 2;
    return std::min(256, static_cast<int>(std::lround(px / 4)) * 4);
}

const char* kVertexShader = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScale;
uniform vec2 uUvScale;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv * uUvScale;
    vColor = aColor;
    gl_Position = vec4(aPos * uScale - 1.0, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// Large plain rectangles (a dimmed backdrop, a panel) skip the texture read: on a software
// rasteriser a filtered read per pixel of a full-screen quad costs milliseconds.
const char* kPlainFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    const char* parts[2] = {kGlslHeader, source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetShaderInfoLog(s, sizeof text, nullptr, text);
        log(std::string("UI shader does not compile: ") + text);
    }
    return s;
}

GLuint link(GLuint vs, const char* fragmentSource) {
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(fs);
    return program;
}

} // namespace

struct UiPainter::Gl {
    GLuint program = 0, plainProgram = 0, vao = 0, vbo = 0, ibo = 0, white = 0;
    GLint scaleLoc = -1, plainScaleLoc = -1, uvScaleLoc = -1;
    std::size_t indexQuads = 0;
    struct Tex {
        GLuint name = 0;
        std::uint64_t version = 0;
        std::uint64_t lastUse = 0;
        int width = 0, height = 0, channels = 0;  // of the GL storage
    };
    std::unordered_map<std::uint64_t, Tex> textures;
    std::uint64_t frame = 0;

    Gl() {
        GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
        program = link(vs, kFragmentShader);
        plainProgram = link(vs, kPlainFragmentShader);
        glDeleteShader(vs);
        scaleLoc = glGetUniformLocation(program, "uScale");
        plainScaleLoc = glGetUniformLocation(plainProgram, "uScale");
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
        uvScaleLoc = glGetUniformLocation(program, "uUvScale");
        glUniform2f(uvScaleLoc, 1, 1);
        glUseProgram(plainProgram);
        glUniform2f(glGetUniformLocation(plainProgram, "uUvScale"), 1, 1);
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
        glBindVertexArray(0);
        const std::uint8_t px[4] = {255, 255, 255, 255};
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    ~Gl() {
        for (auto& [id, t] : textures) glDeleteTextures(1, &t.name);
        glDeleteTextures(1, &white);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
        glDeleteProgram(plainProgram);
    }

    void ensureIndices(std::size_t quads) {
        if (quads <= indexQuads) return;
        std::size_t n = std::max<std::size_t>(quads, indexQuads * 2);
        n = std::max<std::size_t>(n, 1024);
        std::vector<std::uint32_t> idx(n * 6);
        for (std::size_t q = 0; q < n; ++q) {
            auto b = static_cast<std::uint32_t>(q * 4);
            std::uint32_t* o = &idx[q * 6];
            o[0] = b;
            o[1] = b + 1;
            o[2] = b + 2;
            o[3] = b;
            o[4] = b + 2;
            o[5] = b + 3;
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
        indexQuads = n;
    }

    // The GL storage of a texture: a page that holds only its top rows gets a texture as high
    // as the next power of two above them (grown as it fills), drawn with its texture
    // coordinates scaled by that power of two, so every sample lands where it did.
    static int storageHeight(const UiTexture& t) {
        if (t.rows < 0 || t.rows >= t.height) return t.height;
        int h = 1;
        while (h < t.rows) h *= 2;
        return std::min(h, t.height);
    }

    /// Binds the texture (uploading what changed); vScale: its texture coordinates' scale.
    GLuint bind(const UiTexture* t, float& vScale) {
        vScale = 1;
        if (!t) return white;
        Tex& tex = textures[t->id];
        tex.lastUse = frame;
        if (!tex.name) {
            glGenTextures(1, &tex.name);
            glBindTexture(GL_TEXTURE_2D, tex.name);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
#ifndef __EMSCRIPTEN__
            if (t->channels == 1) {
                // Coverage in red, drawn as white with that alpha.
                const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
                glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
            }
#endif
        } else {
            glBindTexture(GL_TEXTURE_2D, tex.name);
        }
        if (tex.version != t->version) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            GLint internal = GL_RGBA8;
            GLenum format = GL_RGBA;
            const std::uint8_t* data = t->pixels.data();
#ifdef __EMSCRIPTEN__
            // WebGL2 has no texture swizzle: white with the coverage as alpha, spelt out.
            std::vector<std::uint8_t> rgba;
            if (t->channels == 1) {
                rgba.assign(t->pixels.size() * 4, 255);
                for (std::size_t i = 0; i < t->pixels.size(); ++i) rgba[i * 4 + 3] = t->pixels[i];
                data = rgba.data();
            }
#else
            if (t->channels == 1) {
                internal = GL_R8;
                format = GL_RED;
            }
#endif
            const int high = storageHeight(*t);
            const int rows = std::clamp(t->rowsHeld(), 0, high);
            const bool fresh = tex.width != t->width || tex.height != high || tex.channels != t->channels;
            if (fresh)
                glTexImage2D(GL_TEXTURE_2D, 0, internal, t->width, high, 0, format, GL_UNSIGNED_BYTE, rows == high ? data : nullptr);
            // Else the same storage is refilled: no second copy while the old one may still be in use.
            if ((!fresh || rows < high) && rows > 0)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, rows, format, GL_UNSIGNED_BYTE, data);
            tex.version = t->version;
            tex.width = t->width;
            tex.height = high;
            tex.channels = t->channels;
        }
        vScale = static_cast<float>(t->height) / static_cast<float>(std::max(1, tex.height));
        return tex.name;
    }

    // Textures unused for a while (a sprite replaced or dropped) are freed.
    void collect() {
        for (auto it = textures.begin(); it != textures.end();) {
            if (frame - it->second.lastUse > 600) {
                glDeleteTextures(1, &it->second.name);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }
};

UiPainter::UiPainter() = default;
UiPainter::~UiPainter() { releaseGl(); }

void UiPainter::releaseGl() { gl_.reset(); }

void UiPainter::addQuad(const UiTexture* texture, const Vec2 c[4], Vec4 uv, Color color) {
    std::uint8_t r = toByte(color.r), g = toByte(color.g), b = toByte(color.b), a = toByte(color.a);
    if (a == 0) return;  // blends to what is there
    if (batches_.empty() || batches_.back().texture != texture || batches_.back().plain)
        batches_.push_back({texture, vertices_.size() / 4, 0});
    ++batches_.back().quadCount;
    // Lower-left, lower-right, upper-right, upper-left; v0 is the top of the picture.
    vertices_.push_back({c[0].x, c[0].y, uv.x, uv.w, r, g, b, a});
    vertices_.push_back({c[1].x, c[1].y, uv.z, uv.w, r, g, b, a});
    vertices_.push_back({c[2].x, c[2].y, uv.z, uv.y, r, g, b, a});
    vertices_.push_back({c[3].x, c[3].y, uv.x, uv.y, r, g, b, a});
}

void UiPainter::addPlainQuad(const Vec2 c[4], Color color) {
    std::uint8_t r = toByte(color.r), g = toByte(color.g), b = toByte(color.b), a = toByte(color.a);
    if (a == 0) return;
    const bool opaque = a == 255;
    if (batches_.empty() || !batches_.back().plain || batches_.back().opaque != opaque)
        batches_.push_back({nullptr, vertices_.size() / 4, 0, true, opaque});
    ++batches_.back().quadCount;
    for (int i = 0; i < 4; ++i) vertices_.push_back({c[i].x, c[i].y, 0, 0, r, g, b, a});
}

void UiPainter::paintImage(const UiElement& e, const Affine2& toWindow, Color tint) {
    auto* img = e.node->getComponent<UiImage>();
    if (!img || !img->enabled()) return;
    Color col{img->color.r * tint.r, img->color.g * tint.g, img->color.b * tint.b, img->drawnAlpha() * tint.a};
    if (col.a <= 0) return;
    UiSpriteView sprite = UiSprites::find(img->activeSprite());
    if (!sprite && !img->activeSprite().empty()) {
        // Its picture could not be loaded: a dark plate in place of the picture (usually a
        // white one), so a white label on it stays readable; the host says which file failed.
        col = {col.r * kMissingPictureShade, col.g * kMissingPictureShade, col.b * kMissingPictureShade, col.a};
    }
    Rect r = e.rect;
    if (sprite && img->preserveAspect && sprite.size.x > 0 && sprite.size.y > 0 && r.w > 0 && r.h > 0) {
        float aspect = sprite.size.x / sprite.size.y;
        if (r.w / r.h > aspect) {
            float w = r.h * aspect;
            r.x += (r.w - w) / 2;
            r.w = w;
        } else {
            float h = r.w / aspect;
            r.y += (r.h - h) / 2;
            r.h = h;
        }
    }
    Vec4 uv = sprite ? sprite.uv : Vec4(0, 0, 1, 1);
    if (img->filled) {
        float f = std::clamp(img->fillAmount, 0.0f, 1.0f);
        if (f <= 0) return;
        r.w *= f;
        uv.z = uv.x + (uv.z - uv.x) * f;
    }
    Affine2 full = toWindow * e.toCanvas;
    const UiTexture* own = sprite.texture.get();
    const UiTexture* tex = own;
    // A small sprite is drawn from its copy in the atlas pages (shared with the text), so
    // it does not break the batch; the picture's texture coordinates map into the page.
    Vec4 place{0, 0, 1, 1};
    int page = -1;
    if (own && UiFont::shared().placeSprite(*own, page, place)) tex = UiFont::shared().pages()[static_cast<std::size_t>(page)].get();
    else if (own) frameSprites_.push_back(sprite.texture);
    auto mapUv = [&](Vec4 q) {
        return Vec4{place.x + q.x * (place.z - place.x), place.y + q.y * (place.w - place.y), place.x + q.z * (place.z - place.x),
                    place.y + q.w * (place.w - place.y)};
    };
    Vec4 b = sprite.border;
    bool sliced = own && !img->filled && !img->preserveAspect && (b.x > 0 || b.y > 0 || b.z > 0 || b.w > 0);
    if (!sliced) {
        Vec2 c[4] = {full.apply({r.x, r.y}), full.apply({r.x + r.w, r.y}), full.apply({r.x + r.w, r.y + r.h}),
                     full.apply({r.x, r.y + r.h})};
        if (!tex) {
            // A large plain rectangle gets a draw of its own, which pays less per pixel than
            // the extra draw call costs; a small one takes the white square of the page in use
            // (any page has one), so it joins the batch of the text and small sprites around it.
            const Vec2 u = c[1] - c[0], v = c[3] - c[0];
            if (std::fabs(u.x * v.y - u.y * v.x) * kOwnDrawShare >= static_cast<float>(width_) * static_cast<float>(height_)) {
                addPlainQuad(c, col);
                return;
            }
            Vec2 w = UiFont::whiteUv();
            tex = !batches_.empty() && isAtlasPage(batches_.back().texture) ? batches_.back().texture
                                                                             : UiFont::shared().whitePage();
            addQuad(tex, c, {w.x, w.y, w.x, w.y}, col);
            return;
        }
        addQuad(tex, c, own ? mapUv(uv) : uv, col);
        return;
    }
    // Nine slices: the corners keep their size (border pixels are element units), the edges
    // stretch one way, the middle both; borders shrink when the rectangle is smaller than they are.
    float sx = b.x + b.z > r.w ? r.w / (b.x + b.z) : 1.0f;
    float sy = b.y + b.w > r.h ? r.h / (b.y + b.w) : 1.0f;
    float xs[4] = {r.x, r.x + b.x * sx, r.x + r.w - b.z * sx, r.x + r.w};
    float ys[4] = {r.y, r.y + b.y * sy, r.y + r.h - b.w * sy, r.y + r.h};
    float tw = static_cast<float>(own->width), th = static_cast<float>(own->height);
    float us[4] = {uv.x, uv.x + b.x / tw, uv.z - b.z / tw, uv.z};
    float vs[4] = {uv.w, uv.w - b.y / th, uv.y + b.w / th, uv.y};  // bottom to top, v counted from the top
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            Vec2 c[4] = {full.apply({xs[i], ys[j]}), full.apply({xs[i + 1], ys[j]}), full.apply({xs[i + 1], ys[j + 1]}),
                         full.apply({xs[i], ys[j + 1]})};
            addQuad(tex, c, mapUv({us[i], vs[j + 1], us[i + 1], vs[j]}), col);
        }
}

void UiPainter::paintText(const UiElement& e, const Affine2& toWindow, bool caret) {
    auto* text = e.node->getComponent<UiText>();
    if (!text || !text->enabled()) return;
    float alpha = text->drawnAlpha();
    if (alpha <= 0 || (text->text.empty() && !caret) || text->fontSize <= 0) return;
    Affine2 full = toWindow * e.toCanvas;
    float k = full.scale();
    if (k <= 0) return;
    int q = quantisedPixelSize(static_cast<float>(text->fontSize) * k);
    float toLocal = static_cast<float>(text->fontSize) / static_cast<float>(q);  // raster pixel → element unit
    UiFont& font = UiFont::shared();
    static thread_local UiFont::Layout lay;
    font.layout(text->text, text->bold, q, e.rect.w / toLocal, e.rect.h / toLocal, textAlignFromName(text->alignment), lay);
    Color col{text->color.r, text->color.g, text->color.b, alpha};
    auto place = [&](Vec2 rasterPoint) { return full.apply({e.rect.x + rasterPoint.x * toLocal, e.rect.y + rasterPoint.y * toLocal}); };
    const auto& pages = font.pages();
    for (const auto& g : lay.glyphs) {
        Vec2 c[4] = {place(g.min), place({g.max.x, g.min.y}), place(g.max), place({g.min.x, g.max.y})};
        addQuad(pages[static_cast<std::size_t>(g.page)].get(), c, g.uv, col);
    }
    if (caret && std::fmod(now_, kCaretBlinkPeriod) < kCaretBlinkPeriod / 2) {
        float w = std::max(2.0f, static_cast<float>(q) / 16.0f);
        Vec2 a = lay.caret + Vec2(1, 0), b = a + Vec2(w, lay.caretHeight);
        Vec2 c[4] = {place(a), place({b.x, a.y}), place(b), place({a.x, b.y})};
        Vec2 wuv = UiFont::whiteUv();
        const UiTexture* tex = !batches_.empty() && isAtlasPage(batches_.back().texture) ? batches_.back().texture
                                                                                        : UiFont::shared().whitePage();
        addQuad(tex, c, {wuv.x, wuv.y, wuv.x, wuv.y}, col);
    }
}

void UiPainter::build(const Engine& engine, int width, int height, const Scene* extra) {
    width_ = width;
    height_ = height;
    now_ = engine.time.unscaledTime;
    vertices_.clear();
    batches_.clear();
    frameSprites_.clear();
    UiFont::shared().trim();
    layout_.build(engine, extra, width, height);
    stats_ = {};
    stats_.canvases = layout_.canvases().size();

    // Looks that come from another node's component: a button tints its target image, a
    // focused input field puts the caret after its label.
    std::unordered_map<const UiImage*, Color> tints;
    std::unordered_set<const UiText*> caretLabels;
    for (const UiElement& e : layout_.elements()) {
        if (auto* b = e.node->getComponent<UiButton>(); b && b->enabled())
            if (UiImage* img = b->targetImage()) {
                if (!b->interactable) tints[img] = kDisabledTint;
                else if (b->pressed) tints[img] = kPressedTint;
            }
        if (auto* f = e.node->getComponent<UiInputField>(); f && f->enabled()) {
            if (!f->interactable)
                if (auto* img = e.node->getComponent<UiImage>()) tints[img] = kDisabledTint;
            if (f->focused && f->interactable)
                if (UiText* label = f->textComponent.get()) caretLabels.insert(label);
        }
    }

    for (const UiCanvasEntry& ce : layout_.canvases()) {
        Affine2 toWindow = UiLayout::canvasToWindow(*ce.canvas, width, height);
        std::size_t batchesBefore = batches_.size();
        batches_.push_back({nullptr, vertices_.size() / 4, 0});  // a canvas starts its own batch
        for (std::size_t i = ce.firstElement; i < ce.firstElement + ce.elementCount; ++i) {
            const UiElement& e = layout_.elements()[i];
            Color tint{1, 1, 1, 1};
            if (auto* img = e.node->getComponent<UiImage>())
                if (auto it = tints.find(img); it != tints.end()) tint = it->second;
            paintImage(e, toWindow, tint);
            auto* text = e.node->getComponent<UiText>();
            paintText(e, toWindow, text && caretLabels.count(text));
        }
        std::erase_if(batches_, [](const Batch& b) { return b.quadCount == 0; });
        stats_.drawCallsPerCanvas.push_back(batches_.size() - std::min(batchesBefore, batches_.size()));
    }
    stats_.quads = vertices_.size() / 4;
    stats_.drawCalls = batches_.size();
}

void UiPainter::draw() {
    if (width_ <= 0 || height_ <= 0) return;
    if (!gl_) gl_ = std::make_unique<Gl>();
    Gl& g = *gl_;
    ++g.frame;
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (!batches_.empty()) {
        const float sx = 2.0f / static_cast<float>(width_), sy = 2.0f / static_cast<float>(height_);
        glUseProgram(g.plainProgram);
        glUniform2f(g.plainScaleLoc, sx, sy);
        glUseProgram(g.program);
        glUniform2f(g.scaleLoc, sx, sy);
        glUniform2f(g.uvScaleLoc, 1, 1);
        glBindVertexArray(g.vao);
        g.ensureIndices(vertices_.size() / 4);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                     GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        bool plain = false, blend = true;
        float uvScale = 1;  // the textured program's uUvScale
        for (const Batch& b : batches_) {
            if (b.plain != plain) glUseProgram((plain = b.plain) ? g.plainProgram : g.program);
            if (b.opaque == blend) (blend = !b.opaque) ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
            if (!b.plain) {
                float vScale = 1;
                glBindTexture(GL_TEXTURE_2D, g.bind(b.texture, vScale));
                if (vScale != uvScale) glUniform2f(g.uvScaleLoc, 1, uvScale = vScale);
            }
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(b.firstQuad * 6 * sizeof(std::uint32_t)));
        }
        if (!blend) glEnable(GL_BLEND);
        glBindVertexArray(0);
    }
    if (g.frame % 120 == 0) g.collect();
    frameSprites_.clear();
}

} // namespace rv
