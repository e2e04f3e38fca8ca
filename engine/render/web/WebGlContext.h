#pragma once
// A WebGL2 context on the page's canvas (Emscripten's HTML5 API). The browser shows the frame
// when the animation-frame callback returns, so there is no swap of our own.
#include "engine/render/GlContext.h"

#include <memory>
#include <string>

namespace rv {

class WebGlContext : public GlContext {
public:
    /// nullptr (with the reason in `error`) when the browser gives no WebGL2 context.
    /// `keepFrame`: the shown frame stays readable after it is shown (screenshots of the page).
    static std::unique_ptr<WebGlContext> create(const std::string& canvasSelector, bool keepFrame,
                                                std::string* error = nullptr);
    ~WebGlContext() override;
    bool makeCurrent() override;
    bool hasWindow() const override { return true; }
    void drawableSize(int& width, int& height) const override;

private:
    WebGlContext() = default;
    std::string canvas_;
    long context_ = 0;
};

} // namespace rv
