#pragma once
// An OpenGL 3.3 core context with no window (the renderer's EGL offscreen context) drawing into
// a framebuffer of its own: screenshots from the headless harness, and tests that check pixels.
#include "engine/base/Math.h"
#include "engine/render/ImageCodec.h"

#include <memory>
#include <string>

namespace rv {

class OffscreenGl {
public:
    /// A context with a width × height colour and depth target, made current; nullptr and the
    /// reason in `error` when the system has no such GL.
    static std::unique_ptr<OffscreenGl> create(int width, int height, std::string* error = nullptr);
    ~OffscreenGl();
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    bool makeCurrent();
    /// Binds the target for drawing and sets the viewport.
    void bind();
    /// Resizes the target (contents lost).
    void resize(int width, int height);
    void clear(Color color);
    /// The target's pixels, rows top to bottom.
    Image readPixels();
    int width() const { return width_; }
    int height() const { return height_; }

private:
    OffscreenGl() = default;
    void makeTargets();
    void freeTargets();
    struct Egl;
    std::unique_ptr<Egl> egl_;
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

} // namespace rv
