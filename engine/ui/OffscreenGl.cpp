#include "engine/ui/OffscreenGl.h"

#include "engine/render/EglOffscreenContext.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace rv {

// The renderer's EGL context: it counts the contexts on the shared display, which must not be
// terminated while one of ours still draws.
struct OffscreenGl::Egl {
    std::unique_ptr<EglOffscreenContext> context;
};

std::unique_ptr<OffscreenGl> OffscreenGl::create(int width, int height, std::string* error) {
    // One context lives as long as the process, so the display is never terminated: Mesa
    // leaves a little memory behind at each termination (LeakSanitizer reports it), and a
    // display set up once is cheaper for the next context anyway.
    static EglOffscreenContext* anchor = EglOffscreenContext::create().release();
    (void)anchor;
    auto context = EglOffscreenContext::create(error);
    if (!context) return nullptr;
    std::unique_ptr<OffscreenGl> gl(new OffscreenGl());
    gl->egl_ = std::make_unique<Egl>();
    gl->egl_->context = std::move(context);
    if (!gl->makeCurrent()) {
        if (error) *error = "the offscreen context cannot be made current";
        return nullptr;
    }
    gl->width_ = std::max(1, width);
    gl->height_ = std::max(1, height);
    gl->makeTargets();
    return gl;
}

OffscreenGl::~OffscreenGl() {
    if (!egl_) return;
    makeCurrent();
    freeTargets();
}

bool OffscreenGl::makeCurrent() { return egl_->context->makeCurrent(); }

void OffscreenGl::makeTargets() {
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    glViewport(0, 0, width_, height_);
}

void OffscreenGl::freeTargets() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (colour_) glDeleteRenderbuffers(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    fbo_ = colour_ = depth_ = 0;
}

void OffscreenGl::bind() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

void OffscreenGl::resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == width_ && height == height_) return;
    freeTargets();
    width_ = width;
    height_ = height;
    makeTargets();
}

void OffscreenGl::clear(Color c) {
    bind();
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

Image OffscreenGl::readPixels() {
    Image img;
    img.width = width_;
    img.height = height_;
    img.rgba.resize(static_cast<std::size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> rows(img.rgba.size());
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL reads bottom up.
    std::size_t stride = static_cast<std::size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y)
        std::memcpy(&img.rgba[static_cast<std::size_t>(y) * stride], &rows[static_cast<std::size_t>(height_ - 1 - y) * stride], stride);
    return img;
}

} // namespace rv
