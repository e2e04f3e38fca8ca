/*
 * Wraps one Emscripten WebGL2 context tied to a canvas selector. create asks the browser for the
 * context, stores the handle and makes it current; the destructor gives the handle back. The
 * selector is kept because the canvas size is queried by it, not through the context.
 */
#include "engine/render/web/WebGlContext.h"

#include <emscripten/html5.h>

namespace rv {

std::unique_ptr<WebGlContext> WebGlContext::create(const std::string& canvasSelector, bool keepFrame,
                                                   std::string* error) {
    EmscriptenWebGLContextAttributes attrs;
    // Sets the defaults, so it has to run before the overrides below.
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = false;
    attrs.depth = true;
    attrs.stencil = false;
    // The renderer blits its frame into the canvas: a multisampled canvas cannot take a blit.
    attrs.antialias = false;
    attrs.premultipliedAlpha = false;
    attrs.preserveDrawingBuffer = keepFrame;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    attrs.failIfMajorPerformanceCaveat = false;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(canvasSelector.c_str(), &attrs);
    // Emscripten reports failure as zero or a negative code; only a positive handle is a context.
    if (ctx <= 0) {
        if (error) *error = "this browser gives no WebGL2 context (code " + std::to_string(ctx) + ")";
        return nullptr;
    }
    std::unique_ptr<WebGlContext> out(new WebGlContext());
    out->canvas_ = canvasSelector;
    out->context_ = ctx;
    out->makeCurrent();
    return out;
}

WebGlContext::~WebGlContext() {
    if (context_ > 0) emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

bool WebGlContext::makeCurrent() {
    auto ctx = static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_);
    if (emscripten_webgl_get_current_context() == ctx) return true;
    return emscripten_webgl_make_context_current(ctx) == EMSCRIPTEN_RESULT_SUCCESS;
}

void WebGlContext::drawableSize(int& width, int& height) const {
    // Zeroed first so that a failed query, for instance when the selector matches no canvas,
    // reports 0 × 0. The size is that of the canvas's pixel buffer, not its CSS size.
    width = height = 0;
    emscripten_get_canvas_element_size(canvas_.c_str(), &width, &height);
}

} // namespace rv
