#pragma once
// An offscreen OpenGL 3.3 core context through EGL on Mesa's surfaceless platform: no display
// server needed. The backend draws into its own framebuffer object.
#include "engine/render/GlContext.h"

#include <memory>
#include <string>

namespace rv {

class EglOffscreenContext : public GlContext {
public:
    /// nullptr (with the reason in `error`) when no such context can be made here.
    static std::unique_ptr<EglOffscreenContext> create(std::string* error = nullptr);
    ~EglOffscreenContext() override;

    bool makeCurrent() override;
    bool hasWindow() const override { return false; }

private:
    EglOffscreenContext() = default;
    // Unused in the browser build, whose stand-in of this class makes no context.
    [[maybe_unused]] void* display_ = nullptr;
    [[maybe_unused]] void* context_ = nullptr;
};

} // namespace rv
