// The page has one canvas and no EGL or SDL: the desktop contexts report that they cannot be
// made, so the offscreen paths (harness pictures of the UI alone) fail with a message.
#include "engine/render/EglOffscreenContext.h"
#include "engine/render/SdlWindowContext.h"

namespace rv {

std::unique_ptr<EglOffscreenContext> EglOffscreenContext::create(std::string* error) {
    if (error) *error = "no offscreen GL context in the browser (the page draws into its canvas)";
    return nullptr;
}
EglOffscreenContext::~EglOffscreenContext() = default;
bool EglOffscreenContext::makeCurrent() { return false; }

std::unique_ptr<SdlWindowContext> SdlWindowContext::create(const std::string&, int, int, std::string* error) {
    if (error) *error = "no SDL window in the browser";
    return nullptr;
}
SdlWindowContext::~SdlWindowContext() = default;
bool SdlWindowContext::makeCurrent() { return false; }
void SdlWindowContext::drawableSize(int& width, int& height) const { width = height = 0; }
void SdlWindowContext::swapBuffers() {}
void SdlWindowContext::setSwapInterval(int) {}

} // namespace rv
