/*
 * Forwards calls to a wrapped GL context and slips the UI drawing into the buffer swap, so the
 * renderer needs no step of its own for it.
 */
#include "app/UiOverlayContext.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <utility>

namespace rv::app {

UiOverlayContext::UiOverlayContext(std::unique_ptr<GlContext> inner, std::function<void(int, int)> drawUi)
    : inner_(std::move(inner)), drawUi_(std::move(drawUi)) {}

bool UiOverlayContext::makeCurrent() { return inner_->makeCurrent(); }

void UiOverlayContext::drawableSize(int& width, int& height) const { inner_->drawableSize(width, height); }

void UiOverlayContext::swapBuffers() {
    int w = 0, h = 0;
    inner_->drawableSize(w, h);
    // Another framebuffer may still be bound here, and drawUi_ draws into whichever is bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    drawUi_(w, h);
    inner_->swapBuffers();
    shown = true;
}

void UiOverlayContext::setSwapInterval(int interval) { inner_->setSwapInterval(uncapped ? 0 : interval); }

} // namespace rv::app
