#pragma once
// A window with an OpenGL 3.3 core context through SDL2. The host loop polls SDL's events
// itself (sdlWindow() gives the window); the backend draws and swaps.
#include "engine/render/GlContext.h"

#include <memory>
#include <string>

namespace rv {

class SdlWindowContext : public GlContext {
public:
    /// nullptr (with the reason in `error`) when no window can be opened.
    static std::unique_ptr<SdlWindowContext> create(const std::string& title, int width, int height,
                                                    std::string* error = nullptr);
    ~SdlWindowContext() override;

    bool makeCurrent() override;
    bool hasWindow() const override { return true; }
    void drawableSize(int& width, int& height) const override;
    void swapBuffers() override;
    void setSwapInterval(int interval) override;

    /// The SDL_Window, for the host's event handling.
    void* sdlWindow() const { return window_; }

private:
    SdlWindowContext() = default;
    void* window_ = nullptr;
    // Unused in the browser build, whose stand-in of this class makes no window.
    [[maybe_unused]] void* context_ = nullptr;
    [[maybe_unused]] int interval_ = -2;
};

} // namespace rv
