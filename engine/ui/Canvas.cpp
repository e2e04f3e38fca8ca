#include "engine/ui/Canvas.h"

namespace rv {

Rect Canvas::rect() const {
    const float w = referenceWidth > 0 ? referenceWidth : 1280;
    const float h = referenceHeight > 0 ? referenceHeight : 720;
    if (fittedAspect_ <= 0) return {0, 0, w, h};
    // The scale keeps the whole reference size on screen; the spare room goes to the long side.
    if (fittedAspect_ > w / h) return {0, 0, h * fittedAspect_, h};
    return {0, 0, w, w / fittedAspect_};
}

void Canvas::fitTo(int windowWidth, int windowHeight) {
    if (windowWidth > 0 && windowHeight > 0) fittedAspect_ = static_cast<float>(windowWidth) / static_cast<float>(windowHeight);
}

} // namespace rv
