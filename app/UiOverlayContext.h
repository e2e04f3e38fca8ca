#pragma once
// A window's GL context with the user interface drawn into every shown frame: the renderer
// blits its 3D frame to the window's framebuffer, then the UI goes on top, then the frame is
// shown. The desktop window and the browser page share it.
#include "engine/render/GlContext.h"

#include <functional>
#include <memory>

namespace rv::app {

class UiOverlayContext : public GlContext {
public:
    /// drawUi(width, height) draws the UI into the bound window framebuffer.
    UiOverlayContext(std::unique_ptr<GlContext> inner, std::function<void(int, int)> drawUi);
    bool makeCurrent() override;
    bool hasWindow() const override { return true; }
    void drawableSize(int& width, int& height) const override;
    void swapBuffers() override;
    void setSwapInterval(int interval) override;

    bool shown = false;     // a frame was shown since the host last cleared this
    bool uncapped = false;  // vertical sync stays off whatever the game asks

private:
    std::unique_ptr<GlContext> inner_;
    std::function<void(int, int)> drawUi_;
};

} // namespace rv::app
