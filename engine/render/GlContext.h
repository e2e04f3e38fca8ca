#pragma once
// An OpenGL 3.3 core context the GL backend draws with: offscreen (EGL, no display) or a
// window (SDL2).
namespace rv {

class GlContext {
public:
    virtual ~GlContext() = default;
    virtual bool makeCurrent() = 0;
    /// Whether frames are shown on a screen (then the backend follows drawableSize()).
    virtual bool hasWindow() const = 0;
    /// Size of the window's drawable in pixels (offscreen: 0, 0).
    virtual void drawableSize(int& width, int& height) const {
        width = 0;
        height = 0;
    }
    /// Shows the default framebuffer (window only).
    virtual void swapBuffers() {}
    /// Vertical sync: 0 off, 1 every blank (window only).
    virtual void setSwapInterval(int interval) { (void)interval; }
};

} // namespace rv
